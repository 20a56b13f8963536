# agreement_app(): the app, or what it needs.

test_that("agreement_app() returns an app, or names the packages it needs", {
  skip_if_not_installed("shiny")
  skip_if_not_installed("bslib")
  expect_s3_class(agreement_app(), "shiny.appobj")
  # An upload limit that is not a number of megabytes is an error at once.
  for (limit in list("big", -1)) {
    saved <- options(tessary.upload_limit_mb = limit)
    expect_snapshot(error = TRUE, agreement_app())
    options(saved)
  }
})
