# plot() of a fit: the bootstrap histogram, the categories and the coders.

test_that("the categories and the coders can be plotted", {
  fit <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none")
  booted <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none", boot = 100, seed = 1)
  for (x in list(fit, booted)) {
    expect_identical(plot_to_file(x, type = "categories", pch = 17), x)
    expect_identical(plot_to_file(x, type = "coders", cex = 0.8), x)
    expect_identical(plot_to_file(x, type = "coincidences", cex = 0.7), x)
  }
  # A table of one category, or without confusions, is drawn too.
  same <- suppressWarnings(quiet_alpha(rbind(c("1", "1"), c("1", "1"))))
  expect_identical(plot_to_file(same, type = "coincidences"), same)
  apart <- quiet_alpha(rbind(c("a", "b"), c("a", "b")))
  expect_identical(plot_to_file(apart, type = "coincidences"), apart)
  expect_identical(plot_to_file(booted, main = "replicates"), booted)

  expect_snapshot(error = TRUE, plot_to_file(fit, type = "units"))
  same <- suppressWarnings(quiet_alpha(rbind(c("1", "1"), c("1", "1"))))
  expect_error(plot_to_file(same, type = "categories"), "no category of `x` varies")
  expect_error(plot_to_file(same, type = "coders"), "no two coders of `x` have an alpha")
})
