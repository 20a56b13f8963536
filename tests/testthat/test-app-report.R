# The Report module: the R code of the page, and the HTML report.

test_that("the code panel reproduces the fit shown, and the report holds its alpha", {
  skip_if_not_installed("shiny")
  skip_if_not_installed("rmarkdown")
  skip_if_not(rmarkdown::pandoc_available())
  fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                   progress = FALSE)
  study <- list(arguments = list(unit = "article", value = "topic", empty = "none"))
  shiny::testServer(app("report_server"),
                    args = list(source = shiny::reactive(app("example_source")()),
                                study = shiny::reactive(study), bootstrap = shiny::reactive(NULL),
                                group = group_of(fit)), {
    expect_identical(fit_of_code(output$code, new_directory())$alpha, fit$alpha)
    report <- readLines(output$report, warn = FALSE)
    expect_true(any(grepl(sprintf("alpha = %.3f", fit$alpha), report, fixed = TRUE)))
  })
})

test_that("the report lists groups with an alpha under Notes, and No alpha only for the others", {
  skip_if_not_installed("rmarkdown")
  skip_if_not(rmarkdown::pandoc_available())
  # Three groups: one fitted without a note, one whose sets do not vary
  # (alpha NA, with a note), one coded by a single coder (no fit); and one
  # with an alpha and a note about its labels.
  codings <- data.frame(unit = rep(1:4, each = 2), coder = c("a", "b"),
                        value = c("x", "y", "x", "x", "y", "y", "x", "y"))
  groups <- rbind(transform(codings, part = "fitted"),
                  transform(codings, part = "constant", value = "x"),
                  transform(codings[codings$coder == "a", ], part = "single"),
                  transform(codings, part = "noted", value = c("x", "y", "x", "x", "X", "X",
                                                               "x", "y")))
  fits <- suppressWarnings(set_alpha(groups, by = "part", progress = FALSE))
  notes <- app("group_notes")(fits)
  expect_setequal(names(notes$`No alpha:`), c("constant", "single"))
  expect_identical(names(notes$`Notes:`), "noted")
  expect_output(print(fits), "Notes:\n  noted:")
  file <- tempfile(fileext = ".html")
  app("render_report")(fits[["noted"]], "fit", "groups.csv", file, groups = fits,
                       group = "noted", note = notes$`Notes:`[["noted"]])
  text <- paste(readLines(file, warn = FALSE), collapse = "\n")
  expect_match(text, "<h3>No alpha:</h3>\\s*<ul>\\s*<li>\\s*<strong>constant</strong>")
  expect_match(text, "<h3>Notes:</h3>\\s*<ul>\\s*<li>\\s*<strong>noted</strong>")
  expect_match(text, "Note: ")
  expect_no_match(text, "No alpha: ")
})
