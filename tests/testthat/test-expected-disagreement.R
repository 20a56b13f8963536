test_that("the derived parameters match explicit ones", {
  # Value 3 is unused: the interval range is that of values 1 and 2.
  base <- list(n_values = 3L, c_sizes = c(1L, 1L, 2L), k_sizes = c(1L, 2L, 2L),
               frequencies = c(3, 2, 0), c_size_weights = c(0.5, 0.5, 0.25),
               k_size_weights = c(0.4, 0.3, 0.2), values = c(1, 2.5, 10))
  explicit <- list(ordinal = list(ordinal_total = 5, ordinal_first = 3, ordinal_last = 0),
                   interval = list(interval_min = 1, interval_max = 2.5))
  for (metric in names(explicit)) {
    derived <- do.call(expected_disagreement, c(base, metric = metric, progress = FALSE))
    oracle <- do.call(oracle_expected_disagreement, c(base, explicit[[metric]], type = metric))
    expect_identical(derived, oracle, info = metric)
  }
  # Given parameters win over derived ones.
  expect_identical(
    do.call(expected_disagreement, c(base, metric = "interval", interval_max = 10,
                                     threads = 1, progress = FALSE)),
    do.call(oracle_expected_disagreement, c(base, type = "interval", interval_min = 1,
                                            interval_max = 10)))
})

test_that("progress lines are printed only on request", {
  call_it <- function(progress) {
    expected_disagreement(3, 1, 1, c(2, 2, 2), 1, 1, progress = progress)
  }
  expect_silent(expect_equal(call_it(FALSE), 24 / 30))
  expect_output(call_it(TRUE), "C-K pairs to evaluate = 9\n\nTotal combinations: 9")
})

test_that("auto enumerates up to 1e7 C-K pairs", {
  expect_identical(resolve_method("auto", 1e7, 0L, 1L), "enumerate")
  expect_identical(resolve_method("auto", 1e7, c(0L, 0L), c(1L, 0L)), "polynomial")
  expect_identical(resolve_method("auto", 30, 6L, 6L), "polynomial")
  expect_identical(resolve_method("auto", 10, 11L, 11L), "enumerate")
  expect_identical(resolve_method("polynomial", 3, 1L, 1L), "polynomial")
})

test_that("the polynomial method agrees with enumeration", {
  arguments <- list(n_values = 6L, c_sizes = c(0L, 1L, 2L), k_sizes = c(2L, 3L, 2L),
                    frequencies = c(4, 1, 0, 7, 2, 3), c_size_weights = c(0.2, 0.3, 0.1),
                    k_size_weights = c(0.5, 0.4, 0.6), values = c(0, 1, 2, 4, 8, 16),
                    progress = FALSE)
  for (metric in c("nominal", "ordinal", "interval", "ratio")) {
    expect_equal(do.call(expected_disagreement, c(arguments, metric = metric,
                                                  method = "polynomial")),
                 do.call(expected_disagreement, c(arguments, metric = metric,
                                                  method = "enumerate")),
                 tolerance = 1e-12, info = metric)
  }
})

test_that("bad arguments are rejected before any work", {
  cases <- list(
    list(list(metric = "nominal "), "`metric` must be one of"),
    list(list(method = "fast"), "should be one of"),
    list(list(threads = -1), "`threads` must be a whole number >= 0"),
    list(list(progress = "no"), "`progress` must be TRUE or FALSE"),
    list(list(frequencies = c("2", "2", "2")), "`frequencies` must be numeric")
  )
  base <- list(n_values = 3, c_sizes = 1, k_sizes = 1, frequencies = c(2, 2, 2),
               c_size_weights = 1, k_size_weights = 1)
  for (case in cases) {
    expect_error(do.call(expected_disagreement, utils::modifyList(base, case[[1]])), case[[2]],
                 info = case[[2]])
  }
  # What only the engine checks still reaches the user as an error.
  expect_error(expected_disagreement(3, -1, 1, c(2, 2, 2), 1, 1, progress = FALSE))
})
