# Every condition of the package carries "tessary_error" or
# "tessary_warning" and the class of its kind, with the fields its kind
# promises, so that callers can catch by class.

caught <- function(code) {
  tryCatch(code, error = identity, warning = identity)
}

test_that("errors carry tessary_error and the class of their kind, with their fields", {
  expect_s3_class(caught(set_alpha(news_topics, metric = "nominl")),
                  c("tessary_input_error", "tessary_error", "error", "condition"), exact = TRUE)
  expect_s3_class(caught(set_distance(1, NA)), "tessary_input_error")
  expect_s3_class(caught(read_annotations(tempfile(fileext = ".json"))), "tessary_input_error")
  # tessary_too_large: see test-size-limits.R.

  check_installed <- getFromNamespace("check_installed", "tessary")
  missing <- caught(check_installed(c("stats", "tessary.no.such.package"), "this test"))
  expect_s3_class(missing, c("tessary_missing_package", "tessary_error"))
  expect_identical(missing$packages, "tessary.no.such.package")
  expect_snapshot(error = TRUE, {
    check_installed("tessary.no.such.package", "the report")
    check_installed(c("tessary.none.a", "tessary.none.b"), "the agreement app")
  })
})

test_that("warnings carry tessary_warning and the class of their kind", {
  same <- data.frame(unit = c(1, 1, 2, 2), coder = c(1, 2, 1, 2), value = "a")
  expect_s3_class(caught(set_alpha(same)),
                  c("tessary_undefined_alpha", "tessary_warning", "warning", "condition"),
                  exact = TRUE)
  varied <- data.frame(unit = rep(1:3, each = 2), coder = 1:2, value = c("a", "a", "b", "b",
                                                                        "a", "b"))
  expect_s3_class(caught(set_alpha(varied, boot = 5, seed = 1, progress = FALSE)),
                  c("tessary_few_replicates_warning", "tessary_warning"))
  slips <- data.frame(unit = rep(1:2, each = 2), coder = 1:2, value = c("a", "A", "a", "b"))
  expect_s3_class(caught(set_alpha(slips)), c("tessary_label_warning", "tessary_warning"))
  joined <- data.frame(unit = rep(1:2, each = 2), coder = 1:2,
                       value = c("a,b", "a", "b", "a,b"))
  separator <- caught(set_alpha(joined))
  expect_s3_class(separator, c("tessary_separator_warning", "tessary_warning"))
  expect_identical(separator$separator, ",")
})
