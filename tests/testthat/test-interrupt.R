# Ctrl-C sends SIGINT. A long enumeration must stop within about a second,
# whether its progress lines are shown or captured, print nothing more, and
# leave the session able to run the next call.
test_that("an interrupt stops a long enumeration, and the next call works", {
  skip_on_cran()
  skip_on_os("windows")
  skip_if_not_installed("processx")
  child <- start_r_child(c(
    "long_enumeration <- function(progress, threads) {",
    "  cat('started\\n')",
    # 3.4e13 C-K pairs: hours of work.
    "  result <- tryCatch(",
    "    expected_disagreement(30, 8, 8, rep(2, 30), 1, 1, threads = threads,",
    "                          progress = progress, method = 'enumerate'),",
    "    interrupt = function(condition) 'interrupted')",
    "  cat(result, '\\n')",
    "  small <- expected_disagreement(3, 1, 1, c(2, 2, 2), 1, 1, progress = FALSE)",
    "  cat('next call:', small, '\\n')",
    "}",
    "long_enumeration(progress = FALSE, threads = 1)",
    "long_enumeration(progress = TRUE, threads = 2)"
  ))
  on.exit(child$kill())
  lines <- character()
  for (run in 1:2) {
    lines <- read_until(child, lines, "^started", run, timeout = 20)
    Sys.sleep(1)
    child$interrupt()
    interrupted_at <- Sys.time()
    lines <- read_until(child, lines, "^next call", run, timeout = 5)
    expect_lt(as.numeric(Sys.time() - interrupted_at, units = "secs"), 3)
  }
  expect_true(child$wait(5000)$get_exit_status() == 0)
  output <- paste(c(lines, child$read_all_output_lines()), collapse = "\n")
  # Only the size-pair line of the run with progress comes before the interrupt.
  expected <- paste0("^started\n\n?interrupted \nnext call: 0.8 \n",
                     "started\n\\|C\\| = 8, \\|K\\| = 8, [^\n]*\n\n?interrupted \nnext call: 0.8 $")
  expect_match(output, expected)
})
