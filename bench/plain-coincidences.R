# The classical (single-valued) alpha of a coders x units matrix, computed in
# plain vectorised R from the coincidence matrix: the yardstick that the data
# path of set_alpha() is held to on single-valued data (bench/peers.R).
plain_alpha <- function(m, metric = "nominal") {
  values <- sort(unique(m[!is.na(m)]))
  k <- length(values)
  x <- match(m, values)
  dim(x) <- dim(m)
  # How often each value is given to each unit, for the units with two codings
  # or more.
  counts <- matrix(tabulate(x + (col(x) - 1L) * k, k * ncol(x)), k, ncol(x))
  coded <- colSums(counts)
  counts <- counts[, coded >= 2, drop = FALSE]
  coded <- coded[coded >= 2]
  # Coincidences: each ordered pair of a unit's codings, weighted 1 / (m_u - 1).
  coincidences <- tcrossprod(sweep(counts, 2, sqrt(coded - 1), "/"))
  diag(coincidences) <- diag(coincidences) - rowSums(sweep(counts, 2, coded - 1, "/"))
  n_value <- rowSums(coincidences)
  n <- sum(n_value)
  differences <- switch(metric,
    nominal = 1 - diag(k),
    interval = outer(values, values, "-")^2,
    ordinal = {
      below <- cumsum(n_value) - n_value / 2
      outer(below, below, "-")^2
    })
  1 - (n - 1) * sum(coincidences * differences) / sum(outer(n_value, n_value) * differences)
}
