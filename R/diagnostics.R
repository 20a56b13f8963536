# What the diagnostics share: they all work on the study that a fit keeps.

# `fit` must be a result of set_alpha(): the diagnostics recompute from the
# study and the settings it keeps.
check_fit <- function(fit) {
  if (!inherits(fit, "set_alpha")) {
    abort("`fit` must be a result of set_alpha(), not an object of class %s",
          quote_all(class(fit)))
  }
}

# The expected disagreements of count vectors (see sums_alphas()) over the
# values of `paired`, each computed as for the fit itself: by its method, with
# its choice of threads, without progress lines.
fit_expected <- function(fit, paired) {
  study_expected(fit$metric, paired$values, fit$method, fit$threads)
}

# The sums of weighted_sums() as dense matrices, for few studies.
dense_sums <- function(sums) {
  lapply(sums, as.matrix)
}
