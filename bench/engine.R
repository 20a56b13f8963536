# Pairs per second of the native engine for every metric, n_values = 20 and
# the size pair (5, 5), on one and on two threads. Each figure is the best of
# `repeats` runs, since other work on a shared machine only ever slows a run.
library(tessary)

n_values <- 20L
set.seed(1)
frequencies <- runif(n_values, 2, 30)
values <- sort(runif(n_values, 1, 100))
pairs <- choose(n_values, 5)^2

repeats <- 3L

run_engine <- function(type, threads) {
  elapsed <- min(replicate(repeats, run_once(type, threads)))
  pairs / elapsed
}

run_once <- function(type, threads) {
  system.time(utils::capture.output(
    .Call("_tessary_calc_svDe_cpp", n_values, 5L, 5L, frequencies, 0L, 1, 1, type,
          sum(frequencies), frequencies[1], frequencies[n_values], min(values),
          max(values), values, threads, PACKAGE = "tessary")
  ))[["elapsed"]]
}

cat(sprintf("engine: n_values = %d, size pair (5, 5), %s C-K pairs per run\n", n_values,
            format(pairs, big.mark = ",")))
cat(sprintf("%-9s %18s %18s %8s\n", "metric", "1 thread (M/s)", "2 threads (M/s)", "speedup"))
for (type in c("nominal", "ordinal", "interval", "ratio")) {
  one <- run_engine(type, 1L)
  two <- run_engine(type, 2L)
  cat(sprintf("%-9s %18.1f %18.1f %8.2f\n", type, one / 1e6, two / 1e6, two / one))
}
