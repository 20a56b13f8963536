# The estimated cost of the two methods of the expected disagreement, and
# the method, threads and progress chosen from it.

test_that("auto takes the method of the smaller estimated cost", {
  auto <- function(n_values, c_sizes, k_sizes, metric = "nominal") {
    resolve_method("auto", method_seconds(n_values, c_sizes, k_sizes, metric_of(metric)))
  }
  # Few pairs: enumeration; a size above n_values has no pair at all.
  expect_identical(auto(10, 1L, 1L), "enumerate")
  expect_identical(auto(10, 11L, 11L), "enumerate")
  # Pairs beyond counting, and continuous ratings (many values, sets of one).
  expect_identical(auto(30, 6L, 6L), "polynomial")
  expect_identical(auto(30, c(0L, 6L), c(1L, 6L), "ratio"), "polynomial")
  expect_identical(auto(4000, 1L, 1L, "interval"), "polynomial")
  expect_identical(resolve_method("enumerate", c(enumerate = 10, polynomial = 1)), "enumerate")
})

test_that("the default threads and progress follow the size of the work", {
  expect_identical(resolve_threads(NULL, 0.001), 1L)
  expect_identical(resolve_threads(NULL, 10), 0L)
  expect_identical(resolve_threads(2L, 0.001), 2L)
  # Tests run without a console: no progress unless forced.
  expect_false(resolve_progress(NULL, 100))
  expect_true(resolve_progress(TRUE, 0))
  expect_error(set_alpha(news_topics, unit = "article", value = "topic", progress = NA),
               "`progress` must be TRUE or FALSE")
})
