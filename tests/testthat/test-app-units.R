# The Units module: the most disputed units, as many as asked for.

test_that("the units shown are the first of unit_disagreement(); the download has them all", {
  skip_if_not_installed("shiny")
  fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                   progress = FALSE)
  units <- unit_disagreement(fit)
  rows <- function(html) lengths(regmatches(html, gregexpr("<tr>", html))) - 1L
  shiny::testServer(app("units_server"), args = list(group = group_of(fit)), {
    # 20 while the box is blank or not a count.
    for (case in list(list(NA, 20L), list(5, 5L), list(0, 20L), list(1000, nrow(units)))) {
      session$setInputs(shown = case[[1]])
      expect_identical(rows(output$table), case[[2]])
    }
    expect_identical(utils::read.csv(output$csv, stringsAsFactors = FALSE)$unit, units$unit)
  })
})
