# Seconds (best of 3) and peak memory of the studies whose cost grows with the
# categories in use, both methods and "auto" side by side, each case in a
# fresh R process (its own peak resident memory). Also the default thread
# count against one thread, while `BUSY` other processes keep the cores busy.
# Run from the package root: Rscript bench/scaling.R [case ...]
library(tessary)

source("bench/measure.R")

# Two coders rating `units` units on a continuous scale: about `units`
# distinct values.
continuous <- function(units) {
  function() {
    truth <- stats::rnorm(units)
    data.frame(unit = rep(seq_len(units), 2), coder = rep(1:2, each = units),
               value = round(c(truth, truth + stats::rnorm(units, sd = 0.3)), 6))
  }
}
# Three coders rating units on a continuous scale, about `values` distinct
# values in all; a share `pairs` of the cells hold two values instead of one.
continuous_sets <- function(values, pairs = 0) {
  function() {
    units <- round(values / (3 * (1 + pairs)))
    cells <- 3 * units
    size <- 1L + (stats::runif(cells) < pairs)
    data.frame(unit = rep(rep(seq_len(units), each = 3), size),
               coder = rep(rep(1:3, units), size),
               value = round(stats::rnorm(sum(size)), 6))
  }
}
# Two coders, single categories out of `categories` ordered ones.
ordered_ratings <- function(categories, units = 3000) {
  function() {
    truth <- sample.int(categories, units, TRUE)
    noisy <- pmin(categories, pmax(1L, truth + sample(-3:3, units, TRUE)))
    data.frame(unit = rep(seq_len(units), 2), coder = rep(1:2, each = units),
               value = c(truth, noisy))
  }
}
# `units` x `coders`, each a set of `size` out of `categories` categories.
big_sets <- function(units, coders, size, categories) {
  function() {
    cells <- units * coders
    data.frame(unit = rep(rep(seq_len(units), each = coders), each = size),
               coder = rep(rep(seq_len(coders), units), each = size),
               value = c(replicate(cells, sample.int(categories, size))))
  }
}
fit_with <- function(metric, ...) {
  arguments <- list(...)
  function(data) do.call(set_alpha, c(list(data, metric = metric, progress = FALSE), arguments))
}

cases <- list(
  interval_4000 = list(continuous(4000), "interval"),
  interval_22000 = list(continuous(22000), "interval", skip = "enumerate"),
  # Continuous ratings of three coders, sets of one value and of one or two:
  # the time should grow in proportion to the distinct values.
  continuous_20k = list(continuous_sets(2e4), "interval", only = "auto"),
  continuous_44k = list(continuous_sets(4.4e4), "interval", only = "auto"),
  continuous_60k = list(continuous_sets(6e4), "interval", only = "auto"),
  continuous_100k = list(continuous_sets(1e5), "interval", only = "auto"),
  continuous_120k = list(continuous_sets(1.2e5), "interval", only = "auto"),
  continuous_pairs_20k = list(continuous_sets(2e4, 0.1), "interval", only = "auto"),
  continuous_pairs_44k = list(continuous_sets(4.4e4, 0.1), "interval", only = "auto"),
  continuous_pairs_60k = list(continuous_sets(6e4, 0.1), "interval", only = "auto"),
  continuous_pairs_100k = list(continuous_sets(1e5, 0.1), "interval", only = "auto"),
  continuous_pairs_100k_boot = list(continuous_sets(1e5, 0.1), "interval", only = "auto",
                                    boot = 20),
  ordinal_500 = list(ordered_ratings(500), "ordinal"),
  ordinal_500_boot = list(ordered_ratings(500), "ordinal", only = "auto", boot = 100),
  nominal_sets_200 = list(big_sets(400, 5, 200, 1000), "nominal", only = "auto"),
  interval_sets_200 = list(big_sets(400, 5, 200, 1000), "interval", only = "auto"),
  ordinal_sets_200 = list(big_sets(400, 5, 200, 1000), "ordinal", only = "auto"),
  ordinal_sets_100_boot = list(big_sets(200, 5, 100, 300), "ordinal", only = "auto", boot = 20)
)
wanted <- commandArgs(trailingOnly = TRUE)
if (length(wanted)) cases <- cases[wanted]

cat(sprintf("%-18s %-10s %10s %10s\n", "study", "method", "seconds", "peak MB"))
for (name in names(cases)) {
  case <- cases[[name]]
  methods <- c("enumerate", "polynomial", "auto")
  if (!is.null(case$only)) methods <- case$only
  methods <- setdiff(methods, case$skip)
  extra <- case[setdiff(names(case), c("", "only", "skip"))]
  for (method in methods) {
    code <- do.call(fit_with, c(list(case[[2]], method = method), extra))
    figures <- measure(case[[1]], code, timeout = 300)
    cat(sprintf("%-18s %-10s %10.2f %10.0f\n", name, method, figures[["seconds"]],
                figures[["peak_mb"]]))
  }
}
