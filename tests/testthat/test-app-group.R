# The Group module: which fit the tabs show.

test_that("the tabs show the group asked for, else the first group with a fit", {
  codings <- data.frame(unit = rep(1:4, each = 2), coder = c("a", "b"),
                        value = c("x", "y", "x", "x", "x", "x", "y", "y"),
                        part = rep(c("one", "two"), each = 4))
  # The group "one" has a single coder and no fit.
  codings <- codings[!(codings$part == "one" & codings$coder == "b"), ]
  fits <- suppressWarnings(set_alpha(codings, by = "part", progress = FALSE))
  shown_fit <- app("shown_fit")
  expect_identical(shown_fit(fits, "nothing")$group, "two")
  single <- fits[["two"]]
  expect_identical(shown_fit(single, "two"), list(fit = single))
  skip_if_not_installed("shiny")
  shiny::testServer(app("group_server"), args = list(result = shiny::reactive(list(fit = fits))), {
    expect_true(grouped())
    expect_identical(chosen()$group, "two")
    expect_identical(fit(), fits[["two"]])
    expect_identical(file_name("units", "csv"), "units-two.csv")
    session$setInputs(group = "one")
    expect_null(chosen()$fit)
    expect_identical(chosen()$note, fits$notes[[1]])
    expect_error(fit(), "The group one has no alpha")
  })
})
