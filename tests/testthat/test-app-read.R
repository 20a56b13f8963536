# Reading an uploaded file: text tables in their encoding and with their
# delimiter, Excel sheets, JSON exports, and messages for what cannot be read.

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
