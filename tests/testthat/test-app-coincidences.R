# The Coincidences module: the table, its heat map and the pairs of
# categories confused most.

test_that("the confused pairs are confused_pairs() of the fit shown, the most confused first", {
  skip_if_not_installed("shiny")
  local_null_device()
  emotions <- emotion_codings(300L)
  fit <- set_alpha(emotions, unit = "post", value = "emotions", empty = "none",
                   progress = FALSE)
  shiny::testServer(app("coincidences_server"), args = list(group = group_of(fit)), {
    pairs <- utils::read.csv(output$pairs_csv, stringsAsFactors = FALSE)
    expect_equal(pairs, confused_pairs(fit, n = 10), ignore_attr = TRUE)
    # The fixture's coders confuse anger with disgust and joy with love.
    expect_setequal(apply(pairs[1:2, c("category.1", "category.2")], 1, function(pair) {
      paste(sort(pair), collapse = "-")
    }), c("anger-disgust", "joy-love"))
    expect_match(output$pairs_table, "> confused with </th>", fixed = TRUE)
    table <- utils::read.csv(output$csv, row.names = 1, check.names = FALSE)
    expect_equal(as.matrix(table), coincidences(fit), ignore_attr = TRUE)
    expect_no_error(output$plot)
  })
})
