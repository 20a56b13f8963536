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
#   spread       the weighted sum of the spreads of the pairs (one column), for
#                the interval and ratio metrics, whose spreads keep their
#                value up to the scale;
#   linear       the weighted sums of the cell coefficients of the pairs by
#                cell, for the ordinal metric (see cell_terms());
#   pair_weights the weights of the pairs themselves, for the ordinal metric
#                on sets too large for cell terms (see reweighted_spreads()).
# observed_disagreement() turns them into the studies' observed
# disagreements.
weighted_sums <- function(measured, pair_weights, set_weights) {
  sets <- measured$sets
  n_sets <- length(sets$size)
  spread <- linear <- reweighted_pairs <- NULL
  recomputed <- measured$metric$reweighted == "recomputed"
  if (recomputed && is.null(measured$cell_terms)) {
    reweighted_pairs <- Matrix::t(pair_weights)
  } else if (recomputed) {
    terms <- measured$cell_terms
    linear <- Matrix::crossprod(pair_weights, Matrix::sparseMatrix(
      i = terms$pair, j = terms$cell, x = terms$coefficient,
      dims = c(length(measured$pairs$first), length(terms$cells))))
  } else if (!is.null(measured$parts$spread)) {
    spread <- Matrix::crossprod(pair_weights, pair_part(measured, "spread"))
  }
  new_weighted_sums(
    sets = Matrix::crossprod(set_weights, rep.int(1, n_sets)),
    frequencies = Matrix::crossprod(set_weights, Matrix::sparseMatrix(
      i = rep.int(seq_len(n_sets), sets$size), j = sets$element, x = 1,
      dims = c(n_sets, length(measured$values)))),
    sizes = Matrix::crossprod(set_weights, Matrix::sparseMatrix(
      i = seq_len(n_sets), j = sets$size + 1L, x = 1, dims = c(n_sets, max(sets$size) + 1L))),
    constant = Matrix::crossprod(pair_weights, pair_part(measured, "constant")),
    spread = spread, linear = linear, pair_weights = reweighted_pairs)
}

# The weighted sums of studies (see weighted_sums() for what each holds), one
# row per study in each: the spreads in at most one of their three forms
# (`spread`, `linear` or `pair_weights`, by the metric and the size of the
# sets), none for the nominal metric. Fields left NULL are absent.
new_weighted_sums <- function(sets, frequencies, sizes, constant, spread = NULL, linear = NULL,
                              pair_weights = NULL) {
  forms <- list(spread = spread, linear = linear, pair_weights = pair_weights)
  forms <- forms[!vapply(forms, is.null, NA)]
  studies <- nrow(sets)
  stopifnot(length(forms) <= 1L,
            all(vapply(c(list(frequencies, sizes, constant), forms), nrow, 0L) == studies))
  c(list(sets = sets, frequencies = frequencies, sizes = sizes, constant = constant), forms)
}

# Alpha of the studies whose sums (weighted_sums(), as dense matrices) are
# given; NA for a study with fewer than two sets or whose sets do not vary
# (expected disagreement 0). `expected(frequencies, size_counts)` computes the
# expected disagreements of the studies with two sets or more from their value
# frequencies and set-size counts (one row per study).
sums_alphas <- function(sums, measured, expected) {
  pairable_sets <- sums$sets[, 1L]
  studies <- which(pairable_sets >= 2)
  expected_disagreement <- rep(NA_real_, length(pairable_sets))
  if (length(studies)) {
    expected_disagreement[studies] <- expected(sums$frequencies[studies, , drop = FALSE],
                                               sums$sizes[studies, , drop = FALSE])
  }
  alphas <- 1 - observed_disagreement(sums, measured) / expected_disagreement
  alphas[is.na(expected_disagreement) | expected_disagreement == 0] <- NA_real_
  alphas
}
