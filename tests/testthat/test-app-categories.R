# The Categories module: the table as the package gives it, its names for
# people, its download, and the plot.

test_that("the categories' table and download are category_agreement() of the fit shown", {
  skip_if_not_installed("shiny")
  local_null_device()
  fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                   progress = FALSE)
  shiny::testServer(app("categories_server"), args = list(group = group_of(fit)), {
    expected <- category_agreement(fit)
    downloaded <- utils::read.csv(output$csv, stringsAsFactors = FALSE)
    expect_identical(downloaded$category, expected$category)
    expect_equal(downloaded$alpha, expected$alpha)
    for (category in expected$category) expect_match(output$table, category, fixed = TRUE)
  })
})
