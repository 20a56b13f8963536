# The Agreement module: the coefficient of the fit shown, its interval and
# reading, and the groups' table.

test_that("the page shows the fit's alpha, interval and reading; a group without one says why", {
  skip_if_not_installed("shiny")
  shown <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none", boot = 200,
                   seed = 1, progress = FALSE)
  shiny::testServer(app("agreement_server"), args = list(group = group_of(shown)), {
    expect_identical(output$alpha_value, sprintf("%.3f", shown$alpha))
    expect_identical(output$title, "Alpha")
    expect_match(output$interval, sprintf("95%% interval %.3f to %.3f from 200 replicates",
                                          shown$bootstrap$interval[1],
                                          shown$bootstrap$interval[2]),
                 fixed = TRUE)
    expect_identical(output$reading, app("reading_sentence")(shown))
  })
  codings <- data.frame(unit = rep(1:4, each = 2), coder = c("a", "b"),
                        value = c("x", "y", "x", "x", "x", "x", "y", "y"),
                        part = rep(c("one", "two"), each = 4))
  # The group "one" has a single coder and no fit.
  codings <- codings[!(codings$part == "one" & codings$coder == "b"), ]
  fits <- suppressWarnings(set_alpha(codings, by = "part", progress = FALSE))
  shiny::testServer(app("agreement_server"), args = list(group = group_of(fits, "one")), {
    expect_identical(output$alpha_value, "none")
    expect_match(output$reading, "The group one has no alpha: .*coder")
    expect_match(output$groups_table, "<td> two </td>")
  })
})
