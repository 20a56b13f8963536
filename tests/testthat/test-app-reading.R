# The sentences in which the app reads a result.

test_that("the reading sentence follows the thresholds and the interval", {
  reading_sentence <- app("reading_sentence")
  fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                   boot = 200, seed = 1, progress = FALSE)
  sentence <- reading_sentence(fit)
  expect_match(sentence, sprintf("Alpha = %.3f reaches 0.667 but not 0.8", fit$alpha),
               fixed = TRUE)
  expect_match(sentence, sprintf("interval, %.3f to %.3f, spans 0.667 and lies wholly below 0.8",
                                 fit$bootstrap$interval[1], fit$bootstrap$interval[2]),
               fixed = TRUE)
  fit$alpha <- 0.9
  fit$bootstrap <- NULL
  expect_match(reading_sentence(fit), "reaches 0.8, the common threshold for reliable")
  fit$alpha <- 0.2
  expect_match(reading_sentence(fit), "is below 0.667")
})
