# The sentences in which the app reads a result.

test_that("the reading sentence follows the thresholds and the interval", {
  reading_sentence <- app("reading_sentence")
  fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                   boot = 200, seed = 1, progress = FALSE)
  sentence <- reading_sentence(fit)
  expect_match(sentence, sprintf("Alpha = %.3f reaches 0.667 but not 0.8", fit$alpha),
               fixed = TRUE)
  interval <- fit$bootstrap$interval
  expect_match(sentence, sprintf("interval, %.3f to %.3f, spans 0.667 and lies wholly below 0.8",
                                 interval[1], interval[2]), fixed = TRUE)
  # Each fact once: below 0.667 says below 0.8, above 0.8 says above 0.667.
  sentence_of <- function(low, high) {
    fit$bootstrap$interval <- c(low, high)
    sub(".*interval, [^,]*, (.*)\\.$", "\\1", reading_sentence(fit))
  }
  expect_identical(
    mapply(sentence_of, c(0.5, 0.6, 0.7, 0.7, 0.85), c(0.6, 0.7, 0.75, 0.9, 0.9)),
    c("lies wholly below 0.667", "spans 0.667 and lies wholly below 0.8",
      "lies wholly above 0.667 and lies wholly below 0.8", "lies wholly above 0.667 and spans 0.8",
      "lies wholly above 0.8"))
  fit$alpha <- 0.9
  fit$bootstrap <- NULL
  expect_match(reading_sentence(fit), "reaches 0.8, the common threshold for reliable")
  fit$alpha <- 0.2
  expect_match(reading_sentence(fit), "is below 0.667")
})
