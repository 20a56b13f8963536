test_that("the shares, print, tidy and the plot follow `thresholds`", {
  default <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                         boot = 200, seed = 3)
  fit <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                     boot = 200, seed = 3, thresholds = c(0.9, 0.5, 0.9))
  replicates <- fit$bootstrap$replicates
  # The thresholds change the report only, not the resampling.
  expect_identical(replicates, default$bootstrap$replicates)
  expect_identical(fit$thresholds, c(0.5, 0.9))
  expect_identical(fit$bootstrap$below, c(`0.5` = mean(replicates < 0.5),
                                          `0.9` = mean(replicates < 0.9)))
  expect_identical(fit$bootstrap$std_error, stats::sd(replicates))
  expect_output(print(fit), "standard error: 0[.][0-9]+\n  replicates below 0.5: .*below 0.9:")
  expect_output(print(summary(fit)), "replicates below 0.5: .*below 0.9:")
  tidied <- tidy(fit)
  expect_identical(tidied$std.error, stats::sd(replicates))
  expect_identical(unlist(tidied[c("below.0.5", "below.0.9")], use.names = FALSE),
                   unname(fit$bootstrap$below))
  expect_identical(names(tidy(quiet_alpha(textbook_ratings, thresholds = 0.7))),
                   c("metric", "distance", "estimate", "std.error", "conf.low", "conf.high",
                     "conf.level", "below.0.7"))
  file <- tempfile(fileext = ".pdf")
  grDevices::pdf(file)
  expect_identical(plot(fit), fit)
  expect_identical(plot(fit, type = "categories"), fit)
  grDevices::dev.off()
  unlink(file)
})

test_that("`thresholds` must be finite numbers", {
  expect_snapshot(error = TRUE, {
    quiet_alpha(textbook_ratings, thresholds = NULL)
    quiet_alpha(textbook_ratings, thresholds = numeric(0))
    quiet_alpha(textbook_ratings, thresholds = NA)
    quiet_alpha(textbook_ratings, thresholds = c(0.8, Inf))
    quiet_alpha(textbook_ratings, thresholds = "0.8")
  })
})
