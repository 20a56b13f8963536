# Bootstrap intervals for the alphas of studies derived from a fit, such as
# the study without one coder or of two coders alone: each derived study is
# recomputed on the very units that each bootstrap replicate of the fit drew.

# The percentile intervals, at the level of the fit's interval, of the alphas
# of the studies whose pairs and sets weigh as the columns of `pair_weights`
# (pairs x studies) and `set_weights` (sets x studies) of `paired` (from
# measured_study() of the fit's study), over the bootstrap replicates of
# `fit`: a 2 x studies matrix of lower and upper bounds, NA where no replicate
# has a defined alpha. A replicate holds each unit as often as it was drawn,
# so that a study's sums in a replicate are the sums of its units' terms
# times their multiplicities; its expected disagreement is computed by the
# method of the fit's bootstrap, as for the replicates of alpha itself.
replicate_intervals <- function(fit, paired, pair_weights, set_weights) {
  units <- length(paired$sets$units)
  by_unit <- function(weights, unit) {
    Matrix::sparseMatrix(i = seq_along(unit), j = unit, x = as.vector(weights),
                         dims = c(length(unit), units))
  }
  # What each unit adds to the sums of each study (see unit_terms()).
  terms <- lapply(seq_len(ncol(pair_weights)), function(study) {
    weighted_sums(paired, by_unit(pair_weights[, study], paired$pairs$unit),
                  by_unit(set_weights[, study], paired$sets$unit))
  })
  expected <- study_expected(fit$metric, paired$values, fit$bootstrap$method, fit$threads)
  replicates <- do.call(rbind, replay_resamples(fit, function(multiplicity) {
    # The sums of every replicate in every study, one study after the other.
    study_sums <- lapply(terms, function(unit_sums) {
      lapply(unit_sums, replicate_sums, multiplicity = multiplicity)
    })
    sums <- lapply(stats::setNames(nm = names(study_sums[[1L]])), function(part) {
      do.call(rbind, lapply(study_sums, `[[`, part))
    })
    matrix(sums_alphas(sums, paired, fit$metric, expected), ncol(multiplicity))
  }))
  apply(replicates, 2L, percentile_interval, fit$bootstrap$conf_level)
}
