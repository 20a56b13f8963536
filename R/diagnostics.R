# What the diagnostics share: they all work on the study that a fit keeps.

# The expected disagreements of count vectors (see sums_alphas()) over the
# values of `paired`, each computed as for the fit itself: by its method, on
# its number of threads, without progress lines.
fit_expected <- function(fit, paired) {
  function(frequencies, size_counts) {
    vapply(seq_len(nrow(frequencies)), function(study) {
      counts <- list(frequencies = frequencies[study, ], size_counts = size_counts[study, ])
      do.call(expected_disagreement,
              c(engine_arguments(counts, fit$metric, paired$values),
                list(threads = fit$threads, progress = FALSE, method = fit$method)))
    }, numeric(1))
  }
}

# The sums of weighted_sums() as dense matrices, for few studies.
dense_sums <- function(sums) {
  lapply(sums, as.matrix)
}
