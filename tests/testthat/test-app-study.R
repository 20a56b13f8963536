# The study of the agreement app: the page's choices as set_alpha()
# arguments, the fit, and the R code that reproduces the page's numbers.

test_that("the R code panel reproduces the page's fit, whatever the labels hold", {
  study_arguments <- app("study_arguments")
  directory <- new_directory()
  # Labels with quotes, a backslash and a comma-free empty label that needs
  # escaping in R code.
  tricky <- wide_codings
  names(tricky) <- c("the \"id\"", "ann's", "b\\ob", "cem")
  tricky[[2]] <- gsub("a", "a\"x", tricky[[2]], fixed = TRUE)
  file_name <- "codes \"v1\".csv"
  utils::write.csv(tricky, file.path(directory, file_name), row.names = FALSE)
  read <- app("read_coding_file")(file.path(directory, file_name), file_name)
  expect_identical(names(read$data), names(tricky))
  cases <- list(
    list(form = "wide", wide_unit = "the \"id\"", coders = c("ann's", "b\\ob", "cem"),
         sep = ";", empty = "none", metric = "nominal", levels = NULL),
    list(form = "wide", wide_unit = "the \"id\"", coders = c("ann's", "cem"), sep = "",
         empty = "none", metric = "ordinal", levels = NULL))
  bootstraps <- list(NULL, list(boot = 100, conf_level = 0.9, seed = 7))
  for (i in seq_along(cases)) {
    categories <- app("study_categories")(read$data, study_arguments(cases[[i]], read$data))
    study <- study_arguments(app("ordinal_levels")(cases[[i]], categories), read$data)
    page <- app("fit_study")(read$data, study, bootstraps[[i]])$fit
    code <- app("study_code")(read$code, study, bootstraps[[i]])
    reproduced <- fit_of_code(code, directory)
    expect_identical(reproduced$alpha, page$alpha)
    expect_identical(reproduced$bootstrap$interval, page$bootstrap$interval)
  }
})

test_that("split by a column, the code panel reproduces every group's fit", {
  directory <- new_directory()
  # Two variables coded by three coders, and a third coded by one coder
  # only, which cannot be fitted; the wide file has a batch column.
  long <- data.frame(item = rep(sprintf("i%d", 1:6), each = 3),
                     rater = rep(c("A", "B", "C"), 6),
                     label = c("x", "x", "y", "y", "y", "y", "x", "none", "x",
                               "z", "z", "z", "x", "y", "y", "z", "z", "x"))
  long <- rbind(transform(long, variable = "topic"),
                transform(long, variable = "tone \"v\"", label = rev(label)),
                data.frame(item = "i1", rater = "A", label = "x", variable = "frame"))
  utils::write.csv(long, file.path(directory, "long.csv"), row.names = FALSE)
  wide <- data.frame(id = 1:8, batch = rep(c("b1", "b2"), each = 4),
                     ann = c("a", "b", "a;b", "c", "a", "a", "b", "c"),
                     bob = c("a", "b", "b", "c", "b", "a", "b", "a"))
  utils::write.csv(wide, file.path(directory, "wide.csv"), row.names = FALSE)
  cases <- list(
    list(file = "long.csv",
         choices = list(form = "long", unit = "item", coder = "rater", value = "label",
                        empty = "none", metric = "ordinal", levels = NULL,
                        by = c("variable", "item")),
         expected = function(data) set_alpha(data, unit = "item", coder = "rater",
                                             value = "label", empty = "none",
                                             metric = "ordinal", levels = c("x", "y", "z"),
                                             by = "variable", boot = 50, seed = 3,
                                             progress = FALSE)),
    # In the wide form, the column that splits the rows is no coder's.
    list(file = "wide.csv",
         choices = list(form = "wide", wide_unit = "id", coders = c("batch", "ann", "bob"),
                        sep = ";", empty = "", metric = "nominal", levels = NULL,
                        by = "batch"),
         expected = function(data) set_alpha(data, unit = "id", coders_in = "columns",
                                             by = "batch", boot = 50, seed = 3,
                                             progress = FALSE)))
  bootstrap <- list(boot = 50, conf_level = 0.95, seed = 3)
  for (case in cases) {
    read <- app("read_coding_file")(file.path(directory, case$file), case$file)
    choices <- case$choices
    study <- app("study_arguments")(choices, read$data)
    # The unit column cannot split the rows.
    expect_identical(study$arguments$by, setdiff(choices$by, "item"))
    categories <- app("study_categories")(read$data, study)
    study <- app("study_arguments")(app("ordinal_levels")(choices, categories), read$data)
    page <- app("fit_study")(read$data, study, bootstrap)$fit
    expect_s3_class(page, "set_alpha_by")
    code <- app("study_code")(read$code, study, bootstrap)
    expect_match(code, "by = \"", fixed = TRUE)
    reproduced <- fit_of_code(code, directory)
    expected <- case$expected(read$data)
    for (fits in list(reproduced, expected)) {
      expect_identical(as.data.frame(fits), as.data.frame(page))
      expect_identical(lapply(fits$fits, function(fit) fit$bootstrap$interval),
                       lapply(page$fits, function(fit) fit$bootstrap$interval))
    }
  }
  # The group without a fit is a row with its note; the page shows the note.
  page <- app("fit_study")(long, list(arguments = list(unit = "item", coder = "rater",
                                                        value = "label", by = "variable")),
                           NULL)$fit
  table <- app("groups_table")(page)
  expect_match(table$note[table$variable == "frame"], "coder")
  expect_identical(table$alpha[table$variable == "frame"], "")
  shown <- app("shown_fit")(page, "frame")
  expect_null(shown$fit)
  expect_identical(shown$note, table$note[table$variable == "frame"])
  expect_identical(app("shown_fit")(page, "no such group")$fit, page[["tone \"v\""]])
})

test_that("a failing study is a message, with the warnings kept", {
  fit_study <- app("fit_study")
  study <- list(select = NULL, arguments = list(metric = "interval", unit = "id",
                                                coders_in = "columns", empty = "none"))
  expect_match(fit_study(wide_codings, study, NULL)$error, "number|numeric")
  one_coder <- list(select = c("id", "ann"), arguments = list(metric = "nominal", unit = "id",
                                                              coders_in = "columns"))
  expect_match(fit_study(wide_codings, one_coder, NULL)$error, "two coders")
  same <- data.frame(id = 1:3, a = "x", b = "x")
  constant <- fit_study(same, list(arguments = list(unit = "id", coders_in = "columns")), NULL)
  expect_true(is.na(constant$fit$alpha))
  expect_match(constant$warning, "undefined")
  # Only the package's own errors are messages: any other is a fault, and
  # propagates as one.
  local_mocked_bindings(set_alpha = function(...) stop("a fault"), .package = "tessary")
  expect_error(fit_study(wide_codings, one_coder, NULL), "a fault")
})

test_that("a long file with several labels in a cell is split at the separator box", {
  long <- data.frame(post = rep(1:4, each = 2), annotator = c("p", "q"),
                     labels = c("joy|love", "joy", "anger", "anger|fear", "none", "none",
                                "fear", "fear|joy"))
  choices <- list(form = "long", unit = "post", coder = "annotator", value = "labels",
                  sep = ";", empty = "none", metric = "nominal", levels = NULL)
  unsplit <- app("fit_study")(long, app("study_arguments")(choices, long), NULL)
  expect_match(unsplit$warning, "type | in the Separator box", fixed = TRUE)
  expect_no_match(unsplit$warning, "sep =|`")
  choices$sep <- "|"
  study <- app("study_arguments")(choices, long)
  expect_identical(study$arguments$sep, "|")
  split <- app("fit_study")(long, study, NULL)
  expect_length(split$warning, 0L)
  expect_identical(split$fit$alpha,
                   set_alpha(long, unit = "post", coder = "annotator", value = "labels",
                             sep = "|", empty = "none")$alpha)
  # An empty-set label that is spelled otherwise in the file says which box to correct.
  choices$empty <- "nothing"
  misspelled <- app("fit_study")(long, app("study_arguments")(choices, long), NULL)
  expect_match(misspelled$warning, "Labels of the empty set box", all = FALSE)
})
