test_that("the fit's observed disagreement is that of the study with every pair weighed once", {
  # Two ways to the same number: the units' disagreements weighted by their
  # sets, and the weighted sums that the bootstrap and the diagnostics read,
  # with every unit drawn once.
  for (metric in c("nominal", "ordinal", "interval", "ratio")) {
    study <- reliability_data(random_study_cells(11, coders = 4, units = 30), metric)
    measured <- measured_study(study, metric_of(metric), reweighted = TRUE)
    sums <- dense_sums(weighted_sums(measured, matrix(pair_weights(measured), ncol = 1L),
                                     matrix(1, length(measured$sets$size), 1L)))
    disagreements <- measured_disagreements(measured)
    expect_equal(observed_disagreement(sums, measured), disagreements$observed,
                 tolerance = 1e-12, info = metric)
    expect_length(disagreements$units, length(measured$sets$units))
    expect_identical(measured_disagreements(measured_study(study, metric_of(metric))),
                     disagreements)
  }
})

test_that("the constructors refuse parts that do not fit together", {
  study <- reliability_data(random_study_cells(12, coders = 3, units = 10), "interval")
  measured <- measured_study(study, interval_metric())
  expect_error(new_measured_study(measured$metric, measured$sets, measured$active,
                                  measured$values, measured$pairs, measured$kinds,
                                  measured$counts, list(constant = 0)))
  one <- matrix(1, 1L, 1L)
  expect_error(new_weighted_sums(one, one, one, one, spread = one, linear = one))
  expect_named(new_weighted_sums(one, one, one, one, linear = one),
               c("sets", "frequencies", "sizes", "constant", "linear"))
})
