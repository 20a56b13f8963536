# The differences between single values under each metric, for the value
# pairs (cells) that a study's set distances read.

# The scalar parameters of the value differences, for the weight frequencies
# of values 1..n of one study (a vector) or of many (a matrix, one row each;
# then every parameter has one entry per row): the interval range covers the
# values whose weight frequency is above 0; the ordinal normaliser reads
# `ordinal_frequencies`, the frequencies that the ordinal differences read
# (the same counts in a study; expected_disagreement() may be given two).
metric_parameters <- function(n_values, frequencies, values, ordinal_frequencies = frequencies) {
  rows <- if (is.matrix(frequencies)) nrow(frequencies) else 1L
  by_row <- function(f) matrix(f, rows, n_values)
  ordinal <- by_row(ordinal_frequencies)
  used <- by_row(frequencies) > 0
  used <- !is.na(used) & used
  # The smallest and largest value in use in each row, NA where none is: the
  # first and last column in use once the columns are in ascending order of
  # their values.
  ascending <- order(values[seq_len(n_values)])
  used <- used[, ascending, drop = FALSE]
  sorted <- values[ascending]
  none <- rowSums(used) == 0
  in_use <- function(which_end) {
    replace(sorted[max.col(used, ties.method = which_end)], none, NA_real_)
  }
  list(ordinal_total = rowSums(ordinal),
       ordinal_first = if (n_values > 0) ordinal[, 1] else rep(0, rows),
       ordinal_last = if (n_values > 0) ordinal[, n_values] else rep(0, rows),
       interval_min = in_use("first"), interval_max = in_use("last"))
}

# The values that can take part in a pair: those that some set holds, and the
# first and last value, whose frequencies normalise the ordinal difference.
# Values between them that no set holds add 0 to every ordinal frequency sum,
# so leaving them out changes no difference and keeps the work in proportion
# to the categories in use rather than those declared.
active_values <- function(frequencies) {
  n <- length(frequencies)
  which(frequencies > 0 | seq_len(n) == 1L | seq_len(n) == n)
}

# The ordinal difference of values x[i] and y[i] for every i, under each row
# of `frequencies` (one row per study or resample, one column per value): a
# matrix with one row per row of `frequencies` and one column per i, over the
# squared `scale` of the metric parameters (one entry per row). It performs
# the native engine's operations in the engine's order, so both give the same
# numbers to the last bit. The differences of every metric are those of its
# object (R/metrics.R), used by the observed disagreement, the bootstrap and
# the polynomial method.
ordinal_differences <- function(scale) {
  function(x, y, frequencies, values, parameters) {
    lo <- pmin(x, y)
    hi <- pmax(x, y)
    q <- (ordinal_range_sums(frequencies, lo, hi) -
            (frequencies[, lo, drop = FALSE] + frequencies[, hi, drop = FALSE]) * 0.5) /
      matrix(scale(parameters), nrow(frequencies), length(x))
    q * q
  }
}

# f[lo] + f[lo + 1] + ... + f[hi] for each range (lo[i], hi[i]) and each row
# of f, added from lo upwards as the engine adds them. For whole-number
# frequencies (counts, as in every study) a difference of prefix sums gives
# exactly these numbers, every partial sum being exact; other frequencies are
# added up one value at a time, over all ranges at once.
ordinal_range_sums <- function(f, lo, hi) {
  if (all(is.finite(f) & f == round(f)) && sum(f) < 2^53) {
    through <- row_cumsums(cbind(0, f))
    return(through[, hi + 1L, drop = FALSE] - through[, lo, drop = FALSE])
  }
  sums <- f[, lo, drop = FALSE]
  for (step in seq_len(max(0L, hi - lo))) {
    going <- which(lo + step <= hi)
    sums[, going] <- sums[, going, drop = FALSE] + f[, lo[going] + step, drop = FALSE]
  }
  sums
}

# The position of each value among the ordered codings of each study (rows
# of `frequencies`): the frequencies of the values before it and half its
# own. The ordinal difference of two values is the squared difference of
# their positions over the squared scale (see ordinal_metric()).
ordinal_positions <- function(frequencies) {
  row_cumsums(frequencies) - frequencies * 0.5
}

# Cumulative sums along each row of a matrix, each added from the first
# column onwards.
row_cumsums <- function(m) {
  for (column in seq_len(ncol(m))[-1L]) m[, column] <- m[, column - 1L] + m[, column]
  m
}

# The differences at the cells lo + (hi - 1) * n_values (lo <= hi) of the
# n x n difference matrix, under each row of `frequencies` (counts of the
# sets that hold each value, n columns), with the parameters these counts
# give.
cell_differences <- function(metric, cells, frequencies, values) {
  n <- ncol(frequencies)
  metric$differences((cells - 1L) %% n + 1L, (cells - 1L) %/% n + 1L, frequencies,
                     values, metric_parameters(n, frequencies, values))
}
