# The differences between single values under each metric, for the value
# pairs (cells) that a study's set distances read.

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
    matrix(frequencies[cells], rows, n_values)
  }
  ordinal <- read(0L)
  used <- read(frequency_offset) > 0
  used <- !is.na(used) & used
  row_values <- matrix(rep(values[seq_len(n_values)], each = rows), rows, n_values)
  # The smallest or largest value in use in each row (pick = pmin or pmax, with
  # `unused` its neutral element), NA where none is.
  in_use <- function(pick, unused) {
    columns <- split(replace(row_values, !used, unused), col(row_values))
    replace(do.call(pick, c(list(rep(unused, rows)), columns)), rowSums(used) == 0, NA_real_)
  }
  list(ordinal_total = rowSums(ordinal),
       ordinal_first = if (n_values > 0) ordinal[, 1] else rep(0, rows),
       ordinal_last = if (n_values > 0) ordinal[, n_values] else rep(0, rows),
       interval_min = in_use(pmin, Inf), interval_max = in_use(pmax, -Inf))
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

# The difference of the metric for each cell lo + (hi - 1) * n_values (lo <=
# hi) under each row of `frequencies` (one row per resample of the study, n
# columns). Returns a matrix with one row per row of `frequencies` and one
# column per cell. `values` are the numbers of the values (interval, ratio).
# The frequencies are counts of sets, so their sums are exact.
cell_differences <- function(metric, cells, frequencies, values) {
  n <- ncol(frequencies)
  lo <- (cells - 1L) %% n + 1L
  hi <- (cells - 1L) %/% n + 1L
  rows <- nrow(frequencies)
  q <- switch(metric,
    ordinal = {
      # Frequency from lo to hi, less half of each end value, relative to the
      # same from the first to the last value.
      through <- cbind(0, frequencies %*% upper.tri(diag(n), diag = TRUE))
      spread <- through[, hi + 1L, drop = FALSE] - through[, lo, drop = FALSE] -
        (frequencies[, lo, drop = FALSE] + frequencies[, hi, drop = FALSE]) * 0.5
      normaliser <- through[, n + 1L] - (frequencies[, 1] + frequencies[, n]) * 0.5
      spread / normaliser
    },
    interval = {
      used <- frequencies > 0
      range <- values[max.col(used, "last")] - values[max.col(used, "first")]
      matrix(values[lo] - values[hi], rows, length(cells), byrow = TRUE) / range
    },
    ratio = matrix((values[lo] - values[hi]) / (values[lo] + values[hi]), rows,
                   length(cells), byrow = TRUE))
  q * q
}
