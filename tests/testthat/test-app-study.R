# The agreement app's parts that need no browser: reading files, guessing the
# layout, and the R code that reproduces the page's numbers.

app <- function(name) get(name, envir = asNamespace("tessary"))

new_directory <- function() {
  directory <- tempfile("app-files")
  dir.create(directory)
  directory
}

wide_codings <- data.frame(id = c("u1", "u2", "u3", "u4", "u5"),
                           ann = c("a;b", "c", "none", "b", "a"),
                           bob = c("a;b", "c", "none", "c", NA),
                           cem = c("a", "b;c", "none", "b", "a"))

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

# Runs the code of the R code panel up to the fit where the data file is,
# and returns the fit; the diagnostics after it only print.
fit_of_code <- function(code, directory) {
  expressions <- parse(text = code)
  fitting <- which(vapply(expressions, function(e) {
    is.call(e) && identical(e[[1]], as.name("<-")) && identical(e[[2]], quote(fit))
  }, NA))
  environment <- new.env()
  home <- setwd(directory)
  on.exit(setwd(home))
  for (expression in expressions[seq_len(fitting)]) eval(expression, environment)
  environment$fit
}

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

test_that("unreadable files are messages, not errors", {
  read_coding_file <- app("read_coding_file")
  directory <- new_directory()
  path <- function(name) file.path(directory, name)
  file.create(path("empty.csv"))
  writeBin(as.raw(c(0x89, 0x50, 0x4e, 0x47, 0, 0, 1)), path("picture.csv"))
  writeLines("just one line of prose", path("prose.csv"))
  writeLines("a,b\n1,2", path("data.json"))
  writeLines("a,b\n1,2", path("data.parquet"))
  messages <- c(empty.csv = "is empty", picture.csv = "not a text table",
                prose.csv = "holds no table", data.parquet = "not a file the app reads",
                data.json = "'data.json' could not be read: 'data.json' is not valid JSON")
  for (name in names(messages)) {
    expect_match(read_coding_file(path(name), name)$error, messages[[name]], fixed = TRUE)
  }
  skip_if_not_installed("readxl")
  excel <- read_coding_file(readxl::readxl_example("datasets.xlsx"), "datasets.xlsx")
  expect_s3_class(excel$data, "data.frame")
  expect_equal(excel$code,
               "as.data.frame(readxl::read_excel(\"datasets.xlsx\", sheet = \"iris\"))")
  expect_identical(excel$sheets, readxl::excel_sheets(readxl::readxl_example("datasets.xlsx")))
  second <- read_coding_file(readxl::readxl_example("datasets.xlsx"), "datasets.xlsx",
                             list(sheet = "mtcars"))
  expect_identical(second$data, as.data.frame(readxl::read_excel(
    readxl::readxl_example("datasets.xlsx"), sheet = "mtcars")))
})

test_that("text tables: encodings and delimiters found or chosen, ragged lines named", {
  read_coding_file <- app("read_coding_file")
  directory <- new_directory()
  path <- function(name) file.path(directory, name)
  codings <- data.frame(unit = c("a", "a", "b", "b"), coder = c("x", "y", "x", "y"),
                        value = c("caf\u00e9", "caf\u00e9", "th\u00e9", "caf\u00e9"))
  utils::write.csv(codings, path("utf8.csv"), row.names = FALSE)
  utils::write.table(codings, path("latin1.csv"), sep = ";", row.names = FALSE,
                     fileEncoding = "latin1")
  utils::write.csv(codings, path("utf16.csv"), row.names = FALSE, fileEncoding = "UTF-16")
  writeLines(c("unit,coder,value", "a,x,1", "a,y,1,2", "b,x,2"), path("ragged.csv"))
  for (name in c("utf8.csv", "latin1.csv", "utf16.csv")) {
    read <- read_coding_file(path(name), name)
    expect_identical(read$data, codings, info = name)
  }
  expect_identical(read_coding_file(path("latin1.csv"), "latin1.csv")$settings,
                   list(encoding = "latin1", delimiter = ";"))
  expect_match(read_coding_file(path("latin1.csv"), "latin1.csv")$code,
               "fileEncoding = \"latin1\",\\s+sep = \";\"")
  # Chosen otherwise, the file is a message that says which box to change.
  expect_match(read_coding_file(path("latin1.csv"), "latin1.csv",
                                list(encoding = "UTF-8", delimiter = ";"))$error,
               "not valid UTF-8 text; choose", fixed = TRUE)
  expect_match(read_coding_file(path("latin1.csv"), "latin1.csv",
                                list(delimiter = ","))$error, "Delimiter box", fixed = TRUE)
  expect_match(read_coding_file(path("ragged.csv"), "ragged.csv")$error,
               "line 3 has 4 fields where the header line has 3", fixed = TRUE)
})

test_that("a JSON export is read by read_annotations(), its variables fitted as groups", {
  directory <- new_directory()
  fixtures <- test_path("fixtures", "annotations")
  file.copy(file.path(fixtures, c("label-studio.json", "records.jsonl")), directory)
  for (file_name in c("label-studio.json", "records.jsonl")) {
    # The server's copy of an upload has another name and the same extension.
    copy <- file.path(directory, paste0("0.", sub(".*[.]", "", file_name)))
    file.copy(file.path(directory, file_name), copy, overwrite = TRUE)
    read <- app("read_coding_file")(copy, file_name)
    expect_identical(read$data, read_annotations(file.path(directory, file_name)))
    expect_identical(read$code, sprintf("read_annotations(\"%s\")", file_name))
    guess <- app("guess_layout")(read$data)
    expect_equal(guess[c("form", "unit", "coder", "value", "by")],
                 list(form = "long", unit = "unit", coder = "coder", value = "value",
                      by = "variable"))
    choices <- c(guess[c("form", "unit", "coder", "value", "by")],
                 list(empty = "", metric = "nominal", levels = NULL))
    study <- app("study_arguments")(choices, read$data)
    page <- app("fit_study")(read$data, study, NULL)$fit
    expect_identical(as.data.frame(page),
                     as.data.frame(set_alpha(read_annotations(file.path(directory, file_name)),
                                             by = "variable", progress = FALSE)))
    code <- app("study_code")(read$code, study, NULL)
    expect_match(code, sprintf("data <- read_annotations(\"%s\")", file_name), fixed = TRUE)
    expect_identical(as.data.frame(fit_of_code(code, directory)), as.data.frame(page))
  }
  # The preview writes each set out.
  preview <- app("preview_table")(read_annotations(file.path(fixtures, "records.jsonl")))
  expect_identical(preview$value[1:4], c("joy; trust", "joy", "joy; trust", "(empty set)"))
  # An error names the file as uploaded, not the server's copy.
  writeLines('{"text": "t", "labels": []}', file.path(directory, "0.jsonl"))
  error <- app("read_coding_file")(file.path(directory, "0.jsonl"), "mine.jsonl")$error
  expect_match(error, "The file 'mine.jsonl' could not be read: 'mine.jsonl': no field",
               fixed = TRUE)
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

test_that("the reading sentence follows the thresholds and the interval", {
  reading_sentence <- app("reading_sentence")
  fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                   boot = 200, seed = 1, progress = FALSE)
  sentence <- reading_sentence(fit)
  expect_match(sentence, sprintf("Alpha = %.3f reaches 0.667 but not 0.8", fit$alpha),
               fixed = TRUE)
  expect_match(sentence, sprintf("interval, %.3f to %.3f, spans 0.667 and lies wholly below 0.8",
                                 fit$bootstrap$interval[1], fit$bootstrap$interval[2]),
               fixed = TRUE)
  fit$alpha <- 0.9
  fit$bootstrap <- NULL
  expect_match(reading_sentence(fit), "reaches 0.8, the common threshold for reliable")
  fit$alpha <- 0.2
  expect_match(reading_sentence(fit), "is below 0.667")
})

test_that("agreement_app() returns an app, or names the packages it needs", {
  skip_if_not_installed("shiny")
  skip_if_not_installed("bslib")
  expect_s3_class(agreement_app(), "shiny.appobj")
  # An upload limit that is not a number of megabytes is an error at once.
  for (limit in list("big", -1)) {
    saved <- options(tessary.upload_limit_mb = limit)
    expect_snapshot(error = TRUE, agreement_app())
    options(saved)
  }
})

test_that("CSV downloads write formulas as text, and numbers as numbers", {
  write_spreadsheet_csv <- app("write_spreadsheet_csv")
  labels <- c("=HYPERLINK(\"http://example.org\",\"see\")", "@SUM(1,2)", "+1", "-x", "\tz",
              "plain", "a=b", "'quoted", NA)
  risky <- c(rep(TRUE, 5), rep(FALSE, 4))
  table <- data.frame(label = labels, group = factor(labels), value = c(-1, -2.5, 3:9))
  file <- tempfile(fileext = ".csv")
  write_spreadsheet_csv(table, file)
  read <- utils::read.csv(file, stringsAsFactors = FALSE)
  neutral <- ifelse(risky, paste0("'", labels), labels)
  expect_identical(read$label, neutral)
  expect_identical(read$group, neutral)
  expect_identical(read$value, table$value)
  # The labelled rows and columns of a matrix, as of the coincidences.
  coincidences <- matrix(c(1, -0.5, 2, 3), 2, dimnames = list(c("=a", "b"), c("=a", "-b")))
  write_spreadsheet_csv(coincidences, file, row_names = TRUE)
  read <- utils::read.csv(file, row.names = 1, check.names = FALSE)
  expect_identical(dimnames(read), list(c("'=a", "b"), c("'=a", "'-b")))
  expect_identical(unname(as.matrix(read)), unname(coincidences))
  # A carriage return starts a formula too.
  expect_identical(app("spreadsheet_text")(c("\rx", "x\r")), c("'\rx", "x\r"))
})

test_that("the page plans a bootstrap: replicates capped, settings checked, long ones refused", {
  bootstrap_plan <- app("bootstrap_plan")
  page_bootstrap <- app("page_bootstrap")
  fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                   progress = FALSE)
  plan <- bootstrap_plan(fit, page_bootstrap(1000, 0.95, NA))
  expect_null(plan$refusal)
  expect_identical(plan$seconds, app("bootstrap_seconds")(fit, 1000))
  expect_gt(bootstrap_plan(fit, page_bootstrap(2000, 0.95, 1))$seconds, plan$seconds)
  # Groups take the time of their fits together.
  groups <- suppressWarnings(set_alpha(transform(news_topics, half = article < "a25"),
                                       unit = "article", value = "topic", empty = "none",
                                       by = "half", progress = FALSE))
  expect_equal(bootstrap_plan(groups, page_bootstrap(1000, 0.95, 1))$seconds,
               sum(vapply(groups$fits, function(group) {
                 bootstrap_plan(group, page_bootstrap(1000, 0.95, 1))$seconds
               }, 0)))
  # Settings from the browser are checked whatever its controls allow; a study
  # of sets of 30 of 1,000 categories would take hours at 100,000 replicates.
  set.seed(1)
  many <- expand.grid(unit = 1:20, coder = c("A", "B", "C"))
  many$value <- replicate(nrow(many), paste(sample(1000, 30), collapse = ";"))
  slow <- set_alpha(many, progress = FALSE)
  refusals <- list(list(fit, 100001, 0.95, 1), list(fit, 0, 0.95, 1), list(fit, 2.5, 0.95, 1),
                   list(fit, NA, 0.95, 1), list(fit, "100", 0.95, 1), list(fit, 100, 95, 1),
                   list(fit, 100, 0.95, 1.5), list(slow, 100000, 0.95, 1))
  expect_snapshot(for (case in refusals) {
    cat(bootstrap_plan(case[[1]], page_bootstrap(case[[2]], case[[3]], case[[4]]))$refusal, "\n")
  })
  durations <- c(0.4, 1, 7.4, 44, 95, 3599, 5400)
  expect_identical(vapply(durations, app("duration_text"), ""),
                   c("under a second", "about 1 second", "about 7 seconds", "about 45 seconds",
                     "about 2 minutes", "about 60 minutes", "about 2 hours"))
})

test_that("a bootstrap in its own process gives the fit of the page, its progress and a stop", {
  skip_if_not_installed("callr")
  start_bootstrap <- app("start_bootstrap")
  wait <- function(job) {
    job$process$wait(60000)
    app("bootstrap_progress")(job)
  }
  groups <- list(arguments = list(unit = "article", value = "topic", empty = "none",
                                  by = "half"))
  data <- transform(news_topics, half = ifelse(article < "a25", "first", "second"))
  settings <- list(boot = 200, conf_level = 0.9, seed = 4)
  job <- start_bootstrap(data, groups, settings, 1, 2L)
  progress <- wait(job)
  expect_identical(progress$fraction, 1)
  # Halfway through the bars, half of the replicates are done.
  written <- readChar(job$output, file.size(job$output), useBytes = TRUE)
  first_bar <- regexpr("100%", written, fixed = TRUE)
  expect_identical(app("replicates_done")(substr(written, 1, first_bar + 3), 2L), 0.5)
  outcome <- app("finish_bootstrap")(job)
  page <- app("fit_study")(data, groups, settings)
  expect_identical(lapply(outcome$fit$fits, function(fit) fit$bootstrap$replicates),
                   lapply(page$fit$fits, function(fit) fit$bootstrap$replicates))
  expect_false(file.exists(job$output))
  # A stopped job's process ends.
  job <- start_bootstrap(data, groups, list(boot = 100000, conf_level = 0.9, seed = 4), 60, 2L)
  app("stop_bootstrap")(job)
  expect_false(job$process$is_alive())
})
