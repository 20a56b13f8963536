# The Coders module: each coder against the others and every two coders.

test_that("the coders' tables are coder_agreement() of the fit, under names that fit", {
  skip_if_not_installed("shiny")
  fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none", boot = 100,
                   seed = 2, progress = FALSE)
  shiny::testServer(app("coders_server"), args = list(group = group_of(fit)), {
    # The page shows short names; the download keeps the package's.
    expect_match(output$table, "> alpha without </th>", fixed = TRUE)
    expect_match(output$table, "> high </th", fixed = TRUE)
    downloaded <- utils::read.csv(output$csv, stringsAsFactors = FALSE)
    expect_equal(downloaded, as.data.frame(coder_agreement(fit)), ignore_attr = TRUE)
    pairs <- utils::read.csv(output$pairs_csv, stringsAsFactors = FALSE)
    expect_equal(pairs, as.data.frame(coder_agreement(fit, pairs = TRUE)), ignore_attr = TRUE)
  })
})
