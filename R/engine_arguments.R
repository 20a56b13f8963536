# The arguments of the expected disagreement, built from the counts of
# reliability_counts(): for one study, or for many count vectors at once (the
# replicates of a bootstrap), one row per replicate.

# The size pairs (c, k), c <= k, of the expected disagreement, c ascending,
# then k ascending, from the set-size counts N_s (one row per replicate, N_s
# in column s + 1), with each replicate's two weights N_c / N and
# (N_k - [c == k]) / (N - 1). A replicate has a pair when it has a set of
# size c and another set of size k; a pair that it lacks (weights 0, and
# FALSE in `size_pair_used`) would contribute nothing, and a pair that no
# replicate has is left out, so no time is spent on it.
replicate_size_pairs <- function(size_counts) {
  sizes <- seq_len(ncol(size_counts)) - 1L
  c_sizes <- rep(sizes, each = length(sizes))
  k_sizes <- rep(sizes, length(sizes))
  ordered <- c_sizes <= k_sizes
  c_sizes <- c_sizes[ordered]
  k_sizes <- k_sizes[ordered]
  c_counts <- size_counts[, c_sizes + 1L, drop = FALSE]
  k_counts <- size_counts[, k_sizes + 1L, drop = FALSE] -
    rep(c_sizes == k_sizes, each = nrow(size_counts))
  used <- c_counts > 0 & k_counts > 0
  total <- rowSums(size_counts)
  c_size_weights <- replace(c_counts / total, !used, 0)
  k_size_weights <- replace(k_counts / (total - 1), !used, 0)
  listed <- colSums(used) > 0
  list(c_sizes = c_sizes[listed], k_sizes = k_sizes[listed],
       c_size_weights = c_size_weights[, listed, drop = FALSE],
       k_size_weights = k_size_weights[, listed, drop = FALSE],
       size_pair_used = used[, listed, drop = FALSE])
}

# The named arguments of de_polynomial_batch() for many count vectors:
# `frequencies` holds the value frequencies f_v of each replicate (B x n,
# n = length(values)) and `size_counts` its set-size counts N_s (B x
# (s_max + 1)). Returns the size pairs with per-replicate weights, the
# frequencies, and the metric's parameters per replicate (the interval range
# over the values with f_v > 0 in that replicate).
replicate_engine_arguments <- function(frequencies, size_counts, metric, values) {
  n_values <- length(values)
  frequencies <- matrix(as.numeric(frequencies), nrow(frequencies), n_values)
  c(list(n_values = n_values),
    replicate_size_pairs(size_counts),
    list(frequencies = frequencies, metric = metric, values = as.numeric(values)),
    metric_parameters(n_values, frequencies, values))
}

# The named arguments of expected_disagreement() for counts from
# reliability_counts(): the size pairs, the frequencies and the metric's
# parameters. The one-replicate case of replicate_engine_arguments(), as
# vectors; a single replicate has every size pair that is listed.
engine_arguments <- function(counts, metric, values) {
  one_row <- function(x) matrix(x, nrow = 1L)
  arguments <- replicate_engine_arguments(one_row(counts$frequencies),
                                          one_row(counts$size_counts), metric, values)
  arguments$size_pair_used <- NULL
  vectors <- c("frequencies", "c_size_weights", "k_size_weights")
  arguments[vectors] <- lapply(arguments[vectors], as.vector)
  arguments
}
