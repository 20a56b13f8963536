# What the diagnostics share: they all work on the study that a fit keeps.

# `fit` must be a result of set_alpha(): the diagnostics recompute from the
# study and the settings it keeps.
check_fit <- function(fit) {
  if (!inherits(fit, "set_alpha")) {
    abort("`fit` must be a result of set_alpha(), not an object of class %s",
          quote_all(class(fit)))
  }
}

# The expected disagreement of counts (as reliability_counts() gives them)
# over the values of `paired`, computed as for the fit itself: by its method,
# on its number of threads, without progress lines.
fit_expected <- function(fit, paired) {
  function(counts) {
    do.call(expected_disagreement,
            c(engine_arguments(counts, fit$metric, paired$values),
              list(threads = fit$threads, progress = FALSE, method = fit$method)))
  }
}

# The sums of weighted_sums() as dense matrices, for few studies.
dense_sums <- function(sums) {
  lapply(sums, as.matrix)
}
