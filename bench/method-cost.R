# Measured seconds of both methods for the expected disagreement of random
# counts beside the estimates that "auto", the default threads and the
# default progress go by (R/method_cost.R and the metrics' enumeration rates,
# R/metrics.R). Each figure is the best of 3. A line "DRIFT" follows every
# figure that is more than `drift_factor` (2) times off its estimate (either
# way), where the measured time is long enough (above 5 ms) to say so: the
# hand-set rates then no longer describe this machine's work and need
# measuring anew (bench/polynomial-paths.R for the polynomial method's
# paths). The last line says whether any rate drifted.
# Run from the package root: Rscript bench/method-cost.R
library(tessary)
set.seed(1)
drift_factor <- 2
drifts <- 0
report_drift <- function(what, estimate, measured) {
  if (is.na(measured) || measured < 0.005) return(invisible())
  ratio <- measured / estimate
  if (ratio > drift_factor || ratio < 1 / drift_factor) {
    drifts <<- drifts + 1
    cat(sprintf("DRIFT %s: measured %.4f s, estimated %.4f s (%.1f times the estimate)\n",
                what, measured, estimate, ratio))
  }
}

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
  for (metric in c("nominal", "ordinal", "interval", "ratio")) {
    arguments <- case(setting[1], setting[2], metric)
    estimate <- tessary:::method_seconds(setting[1], arguments$c_sizes, arguments$k_sizes,
                                         tessary:::metric_of(metric))
    enumerated <- if (estimate[["enumerate"]] < 20) {
      best(c(arguments, method = "enumerate", threads = 1L))
    } else NA
    polynomial <- if (estimate[["polynomial"]] < 20) best(c(arguments, method = "polynomial")) else NA
    cat(sprintf("%-9s %6d %5d %12.4f %12.4f %12.4f %12.4f %10s\n", metric, setting[1],
                setting[2], estimate[["enumerate"]], enumerated, estimate[["polynomial"]],
                polynomial, names(which.min(estimate))))
    what <- sprintf("%s n = %d size %d", metric, setting[1], setting[2])
    report_drift(paste(what, "enumeration"), estimate[["enumerate"]], enumerated)
    report_drift(paste(what, "polynomial"), estimate[["polynomial"]], polynomial)
  }
}
cat(if (drifts) {
  sprintf(paste("DRIFT: %d figure(s) more than %g times off the estimate; the rates of",
                "R/method_cost.R and R/metrics.R need measuring anew\n"), drifts, drift_factor)
} else {
  sprintf("no drift: every figure within a factor %g of its estimate\n", drift_factor)
})
