# Alpha of studies made by weighing the pairs and sets of one study: the
# bootstrap weighs each unit by how often a replicate draws it, the coder
# diagnostics keep some coders' sets and reweigh the pairs that remain. The
# counts and the observed disagreement are sums over the pairs and sets, linear
# in their weights; only the differences of the metric, which depend on the
# weighted frequencies, are computed anew for each study.

# The sums that alpha is computed from, for studies that weigh the pairs and
# sets of `measured` (from measured_study()) by the columns of `pair_weights`
# (pairs x studies) and `set_weights` (sets x studies). Each is a matrix with
# one row per study:
#   sets         the number of sets (one column);
#   frequencies  how many sets hold each value;
#   sizes        how many sets have each size 0, 1, ...;
#   constant     the weighted sum of the distance constants of the pairs (one
#                column);
#   linear       the weighted sums of the term coefficients of the pairs by
#                cell, for the metrics whose distances read differences.
# A study's observed disagreement is then constant plus the cell sums of
# linear times the differences, divided by sets.
weighted_sums <- function(measured, pair_weights, set_weights) {
  sets <- measured$sets
  terms <- measured$terms
  n_sets <- length(sets$size)
  sums <- list(
    sets = Matrix::crossprod(set_weights, rep.int(1, n_sets)),
    frequencies = Matrix::crossprod(set_weights, Matrix::sparseMatrix(
      i = rep.int(seq_len(n_sets), sets$size), j = sets$element, x = 1,
      dims = c(n_sets, length(measured$values)))),
    sizes = Matrix::crossprod(set_weights, Matrix::sparseMatrix(
      i = seq_len(n_sets), j = sets$size + 1L, x = 1, dims = c(n_sets, max(sets$size) + 1L))),
    constant = Matrix::crossprod(pair_weights, terms$constant))
  if (length(terms$cells)) {
    sums$linear <- Matrix::crossprod(pair_weights, Matrix::sparseMatrix(
      i = terms$pair, j = terms$cell, x = terms$coefficient,
      dims = c(length(terms$constant), length(terms$cells))))
  }
  sums
}

# Alpha of the studies whose sums (weighted_sums(), as dense matrices) are
# given; NA for a study with fewer than two sets or whose sets do not vary
# (expected disagreement 0). `expected(frequencies, size_counts)` computes the
# expected disagreements of the studies with two sets or more from their value
# frequencies and set-size counts (one row per study).
sums_alphas <- function(sums, measured, metric, expected) {
  pairable_sets <- sums$sets[, 1L]
  disagreement <- sums$constant[, 1L]
  if (!is.null(sums$linear)) {
    differences <- cell_differences(metric, measured$terms$cells, sums$frequencies, measured$values)
    # A cell that no pair of a study reads may compare values the study does
    # not use, whose difference can be undefined (an interval range of 0);
    # it adds nothing rather than 0 times NaN.
    weighted <- sums$linear * differences
    weighted[sums$linear == 0] <- 0
    disagreement <- disagreement + rowSums(weighted)
  }
  studies <- which(pairable_sets >= 2)
  expected_disagreement <- rep(NA_real_, length(pairable_sets))
  if (length(studies)) {
    expected_disagreement[studies] <- expected(sums$frequencies[studies, , drop = FALSE],
                                               sums$sizes[studies, , drop = FALSE])
  }
  alphas <- 1 - disagreement / pairable_sets / expected_disagreement
  alphas[is.na(expected_disagreement) | expected_disagreement == 0] <- NA_real_
  alphas
}
