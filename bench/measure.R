# Shared by the benchmarks: runs `code` on the study built by `make` in a
# fresh R process, so that the peak resident memory is its own, and returns
# the best of `repeats` elapsed times (seconds), the best of `repeats`
# processor times (cpu_seconds: on a shared machine the elapsed time also
# counts waiting for a core) and that peak (MB). A run that fails or takes
# longer than `timeout` seconds gives NA, with a message.
measure <- function(make, code, timeout = Inf, repeats = 3) {
  tryCatch(callr::r(function(make, code, repeats) {
    library(tessary)
    set.seed(1)
    data <- make()
    invisible(gc())
    reset <- "/proc/self/clear_refs"
    if (file.exists(reset)) try(writeLines("5", reset), silent = TRUE)
    times <- replicate(repeats, system.time(code(data)))
    status <- readLines("/proc/self/status")
    peak <- as.numeric(gsub("[^0-9]", "", grep("^VmHWM", status, value = TRUE))) / 1024
    c(seconds = min(times["elapsed", ]),
      cpu_seconds = min(times["user.self", ] + times["sys.self", ]), peak_mb = peak)
  }, list(make = make, code = code, repeats = repeats), libpath = .libPaths(), timeout = timeout),
  error = function(e) {
    message("  failed: ", conditionMessage(e))
    c(seconds = NA, cpu_seconds = NA, peak_mb = NA)
  })
}
