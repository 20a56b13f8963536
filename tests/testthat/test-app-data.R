# The Data module: the source, the guess shown in the controls, and the
# study that the controls make.

test_that("an upload is read, its layout guessed, and the controls make the study", {
  skip_if_not_installed("shiny")
  directory <- new_directory()
  emotions <- emotion_codings(60L)
  utils::write.csv(emotions, file.path(directory, "emotions.csv"), row.names = FALSE)
  shiny::testServer(app("data_server"), {
    # The first screen has no data until the example is asked for.
    expect_null(source()$data)
    session$setInputs(example = 1)
    expect_identical(source()$name, "news_topics")
    session$setInputs(file = data.frame(name = "emotions.csv", size = 1, type = "text/csv",
                                        datapath = file.path(directory, "emotions.csv")))
    expect_identical(source()$data, emotions)
    # A column of sets named for what it holds is the categories' column once
    # the units and coders are named.
    guess <- app("guess_layout")(source()$data)
    expect_identical(guess[c("form", "unit", "coder", "value")],
                     list(form = "long", unit = "post", coder = "coder", value = "emotions"))
    # The controls, as the browser sets them after the guess.
    session$setInputs(form = "long", unit = "post", coder = "coder", value = "emotions",
                      sep = ";", empty = "none", metric = "nominal", wide_unit = "post",
                      coders = c("coder", "emotions"), by = NULL)
    page <- app("fit_study")(source()$data, study(), NULL)$fit
    expect_identical(page$alpha, set_alpha(emotions, unit = "post", value = "emotions",
                                           empty = "none", progress = FALSE)$alpha)
    # Controls that name a column the data lack (the previous file's) make
    # no study until the guess reaches them.
    session$setInputs(unit = "article")
    expect_error(study(), class = "shiny.silent.error")
    session$setInputs(unit = "post", metric = "ordinal")
    expect_identical(study()$arguments$levels, categories())
    session$setInputs(levels = "sadness\njoy", apply_levels = 1)
    expect_identical(study()$arguments$levels, c("sadness", "joy"))
    session$setInputs(reset_levels = 1)
    expect_identical(study()$arguments$levels, categories())
  })
})

test_that("a file over the limit or of an unread kind is a message, not a study", {
  skip_if_not_installed("shiny")
  directory <- new_directory()
  writeLines("x", file.path(directory, "notes.pdf"))
  shiny::testServer(app("data_server"), {
    session$setInputs(upload_refused = list(name = "big.csv", size = 1e9))
    expect_match(source()$error, "'big.csv' is larger than the upload limit")
    session$setInputs(file = data.frame(name = "notes.pdf", size = 2, type = "",
                                        datapath = file.path(directory, "notes.pdf")))
    expect_match(source()$error, "not a file the app reads")
    expect_error(study(), class = "shiny.silent.error")
  })
})

test_that("in the wide form a column that splits the rows is no coder's", {
  skip_if_not_installed("shiny")
  directory <- new_directory()
  wide <- data.frame(id = 1:8, batch = rep(c("b1", "b2"), each = 4),
                     ann = c("a", "b", "a;b", "c", "a", "a", "b", "c"),
                     bob = c("a", "b", "b", "c", "b", "a", "b", "a"))
  utils::write.csv(wide, file.path(directory, "wide.csv"), row.names = FALSE)
  shiny::testServer(app("data_server"), {
    session$setInputs(file = data.frame(name = "wide.csv", size = 1, type = "text/csv",
                                        datapath = file.path(directory, "wide.csv")))
    session$setInputs(form = "wide", wide_unit = "id", coders = c("batch", "ann", "bob"),
                      by = "batch", sep = ";", empty = "", metric = "nominal")
    # Every column is kept, the batch as the groups.
    expect_null(study()$select)
    expect_identical(study()$arguments$by, "batch")
    # The row numbers label the units of a table without a unit column.
    session$setInputs(wide_unit = app("row_numbers"), coders = c("ann", "bob"), by = NULL)
    expect_identical(study()$select, c("ann", "bob"))
    expect_null(study()$arguments$unit)
  })
})
