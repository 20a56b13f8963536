# Runs R code in a child Rscript that loads this package from the same
# libraries, for behaviour that only another process can show: signals, and
# settings that a runtime reads once at start-up. Returns the processx
# process, its output (stdout and stderr together) on a pipe.
start_r_child <- function(lines, env = character()) {
  script <- tempfile(fileext = ".R")
  writeLines(c("library(tessary)", lines), script)
  libraries <- paste(.libPaths(), collapse = .Platform$path.sep)
  processx::process$new(file.path(R.home("bin"), "Rscript"), c("--vanilla", script),
                        stdout = "|", stderr = "2>&1",
                        env = c("current", R_LIBS = libraries, env))
}

# Adds the child's output lines to `lines` until `count` of them match
# `pattern` or `timeout` seconds have passed, and returns them all.
read_until <- function(child, lines, pattern, count, timeout) {
  deadline <- Sys.time() + timeout
  while (sum(grepl(pattern, lines)) < count && Sys.time() < deadline) {
    child$poll_io(100)
    lines <- c(lines, child$read_output_lines())
  }
  lines
}
