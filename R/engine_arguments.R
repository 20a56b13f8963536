# The arguments of the expected disagreement, built from the counts of
# reliability_counts().

# The size pairs (c, k), c <= k, of the expected disagreement with their two
# weights N_c / N and (N_k - [c == k]) / (N - 1), c ascending, then k ascending.
# A pair whose second weight is 0 (a size held by a single set, paired with
# itself) contributes nothing and is left out, so no time is spent on it.
size_pairs <- function(size_counts) {
  total <- sum(size_counts)
  sizes <- which(size_counts > 0L) - 1L
  grid <- expand.grid(k = sizes, c = sizes)
  grid <- grid[grid$c <= grid$k, , drop = FALSE]
  c_weight <- size_counts[grid$c + 1L] / total
  k_weight <- (size_counts[grid$k + 1L] - (grid$c == grid$k)) / (total - 1)
  keep <- k_weight > 0
  list(c_sizes = as.integer(grid$c[keep]), k_sizes = as.integer(grid$k[keep]),
       c_size_weights = c_weight[keep], k_size_weights = k_weight[keep])
}

# The named arguments of expected_disagreement() for counts from
# reliability_counts(): the size pairs, the frequencies and the metric's
# parameters.
engine_arguments <- function(counts, metric, values) {
  n_values <- length(values)
  frequencies <- as.numeric(counts$frequencies)
  c(list(n_values = n_values),
    size_pairs(counts$size_counts),
    list(frequencies = frequencies, metric = metric, values = as.numeric(values)),
    metric_parameters(n_values, frequencies, values))
}
