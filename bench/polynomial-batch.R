# Seconds for the expected disagreement of 1000 bootstrap replicates, one
# polynomial-method call per replicate (count_arguments() and
# de_polynomial_batch() in a loop) against one batch (count_arguments()
# and de_polynomial_batch()), best of 3 each, on two studies:
#   (a) 200 units x 5 coders, one of 10 categories each (N = 1000 sets);
#   (b) 20,000 units x 4 coders, sets of 1 to 4 of 30 categories
#       (N = 80,000 sets).
# Replicates resample the units; their counts come from the units' counts.
library(tessary)

set.seed(1)
replicates <- 1000L
repeats <- 3L

# A study of `units` x `coders` sets with sizes drawn from `sizes` and
# categories drawn without replacement, with unequal probabilities. Returns
# the per-unit value frequencies and set-size counts.
simulate_study <- function(units, coders, categories, sizes) {
  sets <- units * coders
  size <- sizes[sample.int(length(sizes), sets, replace = TRUE)]
  # Each set takes the `size` categories of smallest exponential key.
  keys <- -log(runif(sets * categories)) / rep(rgamma(categories, 2), each = sets)
  set <- rep(seq_len(sets), categories)
  category <- rep(seq_len(categories), each = sets)
  ranked <- order(set, keys)
  chosen <- ranked[rep(seq_len(categories), sets) <= size[set[ranked]]]
  unit_of_set <- (seq_len(sets) - 1L) %/% coders + 1L
  list(frequencies = unit_table(unit_of_set[set[chosen]], category[chosen], units, categories),
       size_counts = unit_table(unit_of_set, size + 1L, units, max(sizes) + 1L))
}

# A units x width table of the counts of (unit, column) pairs.
unit_table <- function(unit, column, units, width) {
  matrix(tabulate(unit + (column - 1L) * units, units * width), units, width)
}

# The counts of `replicates` resamples of the units, one row per replicate.
replicate_counts <- function(study) {
  units <- nrow(study$frequencies)
  draws <- sample.int(units, replicates * units, replace = TRUE)
  replicate <- rep(seq_len(replicates), units)
  multiplicity <- matrix(tabulate((draws - 1L) * replicates + replicate, replicates * units),
                         replicates)
  list(frequencies = multiplicity %*% study$frequencies,
       size_counts = multiplicity %*% study$size_counts)
}

per_replicate_loop <- function(counts, metric, values) {
  vapply(seq_len(replicates), function(b) {
    arguments <- tessary:::count_arguments(counts$frequencies[b, , drop = FALSE],
                                           counts$size_counts[b, , drop = FALSE],
                                           tessary:::metric_of(metric), values)
    arguments$size_pair_used <- NULL
    do.call(tessary:::de_polynomial_batch, arguments)
  }, numeric(1))
}

one_batch <- function(counts, metric, values) {
  arguments <- tessary:::count_arguments(counts$frequencies, counts$size_counts,
                                         tessary:::metric_of(metric), values)
  do.call(tessary:::de_polynomial_batch, arguments)
}

best_of <- function(run) {
  elapsed <- numeric(repeats)
  for (i in seq_len(repeats)) elapsed[i] <- system.time(result <- run())[["elapsed"]]
  list(seconds = min(elapsed), result = result)
}

studies <- list(
  list(label = "(a) 10 categories, sets of 1", metrics = c("nominal", "interval"),
       study = simulate_study(200, 5, 10, 1L)),
  list(label = "(b) 30 categories, sets of 1-4",
       metrics = c("nominal", "ordinal", "interval", "ratio"),
       study = simulate_study(20000, 4, 30, 1:4))
)

cat(sprintf("%d replicates, best of %d runs\n", replicates, repeats))
cat(sprintf("%-32s %-9s %10s %10s %8s %13s\n", "study", "metric", "loop s", "batch s",
            "speedup", "max rel diff"))
for (setting in studies) {
  counts <- replicate_counts(setting$study)
  values <- sort(runif(ncol(counts$frequencies), 1, 100))
  for (metric in setting$metrics) {
    loop <- best_of(function() per_replicate_loop(counts, metric, values))
    batch <- best_of(function() one_batch(counts, metric, values))
    cat(sprintf("%-32s %-9s %10.3f %10.3f %8.1f %13.1e\n", setting$label, metric,
                loop$seconds, batch$seconds, loop$seconds / batch$seconds,
                max(abs(batch$result / loop$result - 1))))
  }
}
