# The Preview module: the study's counts and the first rows of the data.

test_that("the preview writes sets out and the counts explain their terms", {
  data <- data.frame(unit = 1:3)
  data$value <- list(c("a", "b"), character(0), 2.5)
  expect_identical(app("preview_table")(data)$value, c("a; b", "(empty set)", "2.5"))
  skip_if_not_installed("shiny")
  fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                   progress = FALSE)
  source <- shiny::reactive(list(data = news_topics))
  shiny::testServer(app("preview_server"), args = list(source = source, group = group_of(fit)), {
    counts <- output$counts$html
    expect_match(counts, sprintf("%d units (%d <span", fit$units, fit$pairable_units),
                 fixed = TRUE)
    expect_match(counts, "data-bs-toggle=\"tooltip\"", fixed = TRUE)
    expect_match(counts, sprintf("%d categories", fit$categories), fixed = TRUE)
    expect_match(output$preview, "a01", fixed = TRUE)
  })
})
