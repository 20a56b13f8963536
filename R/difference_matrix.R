# The differences between single values under each metric, and the distance
# between two value sets that is built from them.

# The scalar parameters of the value differences, for the frequencies of one
# study (a vector) or of many (a matrix, one row each; then every parameter
# has one entry per row): the ordinal normaliser reads the frequencies of
# values 1..n (the ordinal difference reads them with no offset); the
# interval range covers the values whose weight frequency, read at
# `frequency_offset`, is above 0.
metric_parameters <- function(n_values, frequencies, values, frequency_offset = 0L) {
  rows <- if (is.matrix(frequencies)) nrow(frequencies) else 1L
  # Frequencies of values 1..n read after `offset`, one row each; read past
  # the end they are NA, as for a vector.
  read <- function(offset) {
    cells <- seq_len(rows) + rep((offset + seq_len(n_values) - 1L) * rows, each = rows)
    matrix(frequencies[cells], rows)
  }
  ordinal <- read(0L)
  used <- read(frequency_offset) > 0
  used <- !is.na(used) & used
  in_use <- matrix(rep(values[seq_len(n_values)], each = rows), rows)
  columns <- function(x) split(x, col(x))
  none_used <- rowSums(used) == 0
  list(ordinal_total = rowSums(ordinal),
       ordinal_first = if (n_values > 0) ordinal[, 1] else rep(0, rows),
       ordinal_last = if (n_values > 0) ordinal[, n_values] else rep(0, rows),
       interval_min = replace(do.call(pmin, c(list(rep(Inf, rows)),
                                              columns(replace(in_use, !used, Inf)))),
                              none_used, NA_real_),
       interval_max = replace(do.call(pmax, c(list(rep(-Inf, rows)),
                                              columns(replace(in_use, !used, -Inf)))),
                              none_used, NA_real_))
}

# The difference of every pair of values 1..n, as an n x n matrix, computed
# as the engine computes it (value_differences() of the polynomial method).
difference_matrix <- function(metric, values, frequencies, parameters) {
  n <- length(values)
  if (metric == "nominal" || n == 0L) return(1 - diag(n))
  differences <- do.call(value_differences, c(list(metric, seq_len(n), matrix(frequencies, 1L),
                                                 values), parameters))
  matrix(differences, n)
}

# The distance between value sets S and T (integer vectors of distinct values):
# each element of S is compared with every element that T has and S lacks,
# and each element of T with every element that S has and T lacks; the two
# per-element averages are added and divided by |S| + |T|. Two empty sets are
# at distance 0, an empty and a non-empty set at distance 1. No value is
# compared with itself, so the diagonal of `differences` is never read.
set_pair_distance <- function(S, T, differences) {
  if (!length(S) || !length(T)) return(if (length(S) || length(T)) 1 else 0)
  s_side <- sum(differences[S, setdiff(T, S)]) / length(S)
  t_side <- sum(differences[T, setdiff(S, T)]) / length(T)
  (s_side + t_side) / (length(S) + length(T))
}
