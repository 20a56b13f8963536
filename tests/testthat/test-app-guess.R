# How the agreement app guesses the form and the columns of a table.

test_that("the layout is guessed from the column names", {
  guess_layout <- app("guess_layout")
  long <- guess_layout(news_topics)
  expect_equal(long[c("form", "unit", "coder", "value", "empty")],
               list(form = "long", unit = "article", coder = "coder", value = "topic",
                    empty = "none"))
  renamed <- stats::setNames(news_topics, c("Item_ID", "Annotator", "Label"))
  expect_equal(unlist(guess_layout(renamed)[c("form", "unit", "coder", "value")]),
               c(form = "long", unit = "Item_ID", coder = "Annotator", value = "Label"))
  wide <- guess_layout(wide_codings)
  expect_equal(wide[c("form", "unit", "coders")],
               list(form = "wide", unit = "id", coders = c("ann", "bob", "cem")))
  # Without a unit-like name, a first column of distinct strings labels the units.
  expect_equal(guess_layout(stats::setNames(wide_codings, c("x", "p", "q", "r")))$unit, "x")
  expect_true(is.na(guess_layout(wide_codings[c("bob", "cem")])$unit))
})
