# Measured seconds of both methods for the expected disagreement of random
# counts beside the estimates that "auto", the default threads and the
# default progress go by (R/method_cost.R). Each figure is the best of 3.
# Run from the package root: Rscript bench/method-cost.R
library(tessary)
set.seed(1)

case <- function(n_values, size_max, metric) {
  sizes <- expand.grid(c = 0:size_max, k = 0:size_max)
  sizes <- sizes[sizes$c <= sizes$k, ]
  list(n_values = n_values, c_sizes = sizes$c, k_sizes = sizes$k,
       frequencies = as.double(sample(1:50, n_values, replace = TRUE)),
       c_size_weights = rep(1 / nrow(sizes), nrow(sizes)), k_size_weights = rep(1, nrow(sizes)),
       metric = metric, values = sort(runif(n_values, 1, 100)), progress = FALSE)
}
best <- function(arguments) {
  min(replicate(3, system.time(do.call(expected_disagreement, arguments))[["elapsed"]]))
}

cat(sprintf("%-9s %6s %5s %12s %12s %12s %12s %10s\n", "metric", "n", "size", "enum est",
            "enum 1 thr", "poly est", "poly", "auto"))
settings <- list(c(10, 3), c(20, 2), c(40, 2), c(100, 1), c(12, 6), c(300, 1), c(1000, 1),
                 c(3000, 1), c(60, 3), c(200, 2), c(30, 5))
for (setting in settings) {
  for (metric in c("nominal", "interval", "ratio")) {
    arguments <- case(setting[1], setting[2], metric)
    estimate <- tessary:::method_seconds(setting[1], arguments$c_sizes, arguments$k_sizes, metric)
    enumerated <- if (estimate[["enumerate"]] < 20) {
      best(c(arguments, method = "enumerate", threads = 1L))
    } else NA
    polynomial <- if (estimate[["polynomial"]] < 20) best(c(arguments, method = "polynomial")) else NA
    cat(sprintf("%-9s %6d %5d %12.4f %12.4f %12.4f %12.4f %10s\n", metric, setting[1],
                setting[2], estimate[["enumerate"]], enumerated, estimate[["polynomial"]],
                polynomial, names(which.min(estimate))))
  }
}
