test_that("print and summary show the coefficient, the counts and the distributions", {
  fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                   progress = FALSE)
  expect_output(expect_identical(print(fit), fit),
                paste0("Set-valued agreement alpha \\(nominal metric\\)\n\n",
                       "alpha = 0.6874  \\(observed disagreement 0.2721, expected 0.8705\\)\n",
                       "50 units \\(49 pairable\\), 4 coders, 175 pairable sets, 10 categories"))
  report <- summary(fit)
  expect_s3_class(report, "summary.set_alpha")
  expect_identical(report$sizes$sets, as.vector(fit$sizes))
  expect_equal(sum(report$sizes$proportion), 1)
  expect_identical(report$frequencies$category, setdiff(levels(news_topics$topic), "none"))
  expect_output(print(report), "computed by enumeration.*Units: +50, of which 49 pairable.*science +9")
  expect_output(print(report),
                sprintf(paste0("Sets: +%d, of which %d empty \\(no category applies\\)\n",
                               "Not coded: +%d of 200 unit-coder cells"),
                        200 - fit$missing, fit$empty_sets, fit$missing))
})

test_that("print rejects a number of decimals it cannot show", {
  fit <- quiet_alpha(textbook_ratings)
  expect_output(print(fit, digits = 1), "alpha = 0.7  \\(observed disagreement 0.2, expected 0.8\\)")
  report <- summary(fit)
  expect_snapshot(error = TRUE, {
    print(fit, digits = NA)
    print(fit, digits = "a")
    print(fit, digits = 0)
    print(fit, digits = -1)
    print(fit, digits = 2.5)
    print(fit, digits = 16)
    print(fit, digits = c(2, 3))
    print(fit, digits = NULL)
    print(report, digits = NA)
    print(report, digits = 16)
  })
})

test_that("printed output shortens very long labels", {
  long_label <- strrep("x", 1e6)
  study <- data.frame(unit = rep(1:4, each = 2), coder = c("a", "b"),
                      value = c(long_label, long_label, "b", "b", long_label, "b", "b", "b"))
  printed <- capture.output(summary(set_alpha(study)))
  expect_lt(sum(nchar(printed)), 5000)
  expect_match(printed, "xxx...", fixed = TRUE, all = FALSE)
})
