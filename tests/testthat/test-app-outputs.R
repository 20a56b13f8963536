# What the agreement app shows besides the numbers of the package's
# functions: the fit a grouped study shows, the preview of list cells and
# the plots that stand aside for the reason there is none.

test_that("a fit with nothing to plot says why in place of the plot; a fault propagates", {
  plot_or_say <- app("plot_or_say")
  local_null_device()
  fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                   progress = FALSE)
  expect_match(plot_or_say(fit, identity, type = "bootstrap"), "holds no bootstrap replicates")
  expect_null(plot_or_say(fit, identity, type = "categories"))
  expect_error(plot_or_say(fit, identity, type = "categories", col = "no such colour"),
               "invalid color name")
})

test_that("the tabs show the group asked for, else the first group with a fit", {
  shown_fit <- app("shown_fit")
  codings <- data.frame(unit = rep(1:4, each = 2), coder = c("a", "b"),
                        value = c("x", "y", "x", "x", "x", "x", "y", "y"),
                        part = rep(c("one", "two"), each = 4))
  # The group "one" has a single coder and no fit.
  codings <- codings[!(codings$part == "one" & codings$coder == "b"), ]
  fits <- suppressWarnings(set_alpha(codings, by = "part", progress = FALSE))
  expect_identical(shown_fit(fits, "nothing")$group, "two")
  expect_identical(shown_fit(fits, "two")$fit, fits[["two"]])
  none <- shown_fit(fits, "one")
  expect_null(none$fit)
  expect_identical(none$note, fits$notes[[1]])
  single <- fits[["two"]]
  expect_identical(shown_fit(single, "two"), list(fit = single))
})

test_that("the preview writes sets out and names the empty set", {
  data <- data.frame(unit = 1:3)
  data$value <- list(c("a", "b"), character(0), 2.5)
  expect_identical(app("preview_table")(data)$value, c("a; b", "(empty set)", "2.5"))
})
