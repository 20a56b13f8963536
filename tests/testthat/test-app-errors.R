# The package's errors in the words of the page: by class and by the control
# that sets the argument, with the package's message kept as details.

test_that("an error of the package says which control to change", {
  page_error <- app("page_error")
  fit_error <- function(data, ...) {
    tryCatch(set_alpha(data, progress = FALSE, ...), tessary_error = identity)
  }
  long <- list(form = "long", metric = "nominal")
  one_coder <- data.frame(unit = 1:3, coder = "A", value = c("x", "y", "x"))
  text_values <- data.frame(unit = rep(1:3, each = 2), coder = c("A", "B"), value = "x")
  wide_repeated <- data.frame(id = c("u1", "u1", "u2"), A = "x", B = "y")
  cases <- list(
    sep = list(fit_error(news_topics, unit = "article", value = "topic", sep = ""), long),
    by = list(fit_error(news_topics, unit = "article", value = "topic", by = "nothing"), long),
    levels = list(fit_error(news_topics, unit = "article", value = "topic", metric = "ordinal",
                            levels = c("politics", "politics")), long),
    metric = list(fit_error(text_values, metric = "interval"),
                  list(form = "long", metric = "interval")),
    coders = list(fit_error(one_coder), long),
    wide = list(fit_error(wide_repeated, coders_in = "columns", unit = "id"),
                list(form = "wide", metric = "nominal")),
    too_large = list(app("tessary_condition")(c("tessary_too_large", "tessary_error", "error"),
                                       "too large", list(cells = 1, limit = 1)), long),
    missing = list(app("tessary_condition")(c("tessary_missing_package", "tessary_error", "error"),
                                     "needs", list(packages = "readxl")), long))
  expect_snapshot(for (name in names(cases)) {
    case <- cases[[name]]
    # The metric case reads its data under the nominal metric.
    categories <- if (name == "metric") "x"
    shown <- page_error(case[[1]], case[[2]], categories)
    expect_identical(shown$details, conditionMessage(case[[1]]))
    cat(name, ": ", shown$text, "\n", sep = "")
  })
})
