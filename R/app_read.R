# Reading the coding data of the agreement app: an uploaded CSV, TSV or
# Excel file, a labelling tool's JSON export (read by read_annotations()),
# or the bundled example study. Each source is a reader and its
# arguments, so that the app reads the file with exactly the call that its
# R code panel shows.

# How a file is read, from the extension of the name it was uploaded with:
# `reader` (a function name with its package) and `read`, the function itself
# (an Excel sheet as a data frame), `arguments` (besides the file), whether
# it is an Excel file (`excel`) or an export read by read_annotations()
# (`annotations`: .json, .jsonl, .ndjson, and .zip for one file per
# annotator) and `code`, the expression that reads the file by that name.
# Returns NULL for an extension that is none of the supported ones.
file_reader <- function(file_name) {
  extension <- file_extension(file_name)
  text_table <- list(header = TRUE, check.names = FALSE, stringsAsFactors = FALSE,
                     strip.white = TRUE, encoding = "UTF-8")
  reader <- switch(extension,
    csv = list(reader = "utils::read.csv", read = utils::read.csv, arguments = text_table),
    tsv = , tab = , txt = list(reader = "utils::read.delim", read = utils::read.delim,
                               arguments = text_table),
    xlsx = , xls = list(reader = "readxl::read_excel",
                        read = function(...) as.data.frame(readxl::read_excel(...)),
                        arguments = list(sheet = 1L)),
    json = , jsonl = , ndjson = , zip = list(reader = "read_annotations",
                                             read = read_annotations, arguments = list()))
  if (is.null(reader)) return(NULL)
  reader$excel <- extension %in% c("xlsx", "xls")
  reader$annotations <- extension %in% c("json", "jsonl", "ndjson", "zip")
  reader$code <- call_code(reader$reader, c(list(file_name), reader$arguments))
  if (reader$excel) reader$code <- sprintf("as.data.frame(%s)", reader$code)
  reader
}

# Reads the file at `path` (the server's copy of an upload) as `file_name`
# says. Returns list(data, code) or list(error) with a message for the page;
# a file that is not a table never gets as far as the study.
read_coding_file <- function(path, file_name) {
  reader <- file_reader(file_name)
  if (is.null(reader)) {
    return(list(error = sprintf(paste("'%s' is not a file the app reads: upload a CSV (.csv),",
                                      "a tab-separated (.tsv, .txt) or an Excel (.xlsx, .xls)",
                                      "file, or a labelling tool's JSON export (.json, .jsonl,",
                                      "or a .zip of .jsonl files, one per annotator)."),
                                file_name)))
  }
  if (is.na(file.size(path)) || file.size(path) == 0) {
    return(list(error = sprintf("The file '%s' is empty.", file_name)))
  }
  if (reader$excel && !requireNamespace("readxl", quietly = TRUE)) {
    return(list(error = paste("Reading Excel files needs the R package readxl, which is not",
                              "installed; save the sheet as CSV, or install readxl.")))
  }
  if (reader$annotations) return(read_annotation_file(path, file_name, reader$code))
  if (!reader$excel && has_nul_bytes(path)) {
    return(list(error = sprintf("The file '%s' is not a text table (it holds binary data).",
                                file_name)))
  }
  data <- tryCatch(
    suppressWarnings(do.call(reader$read, c(list(path), reader$arguments))),
    error = function(e) structure(conditionMessage(e), class = "reading_error"))
  if (inherits(data, "reading_error")) {
    return(list(error = sprintf("The file '%s' could not be read as a table: %s", file_name,
                                data)))
  }
  if (!nrow(data) || ncol(data) < 2L) {
    return(list(error = sprintf(paste("The file '%s' holds no table of codings: it has %d",
                                      "row(s) and %d column(s); the app needs a header line and",
                                      "at least two columns."),
                                file_name, nrow(data), ncol(data))))
  }
  list(data = data, code = reader$code)
}

# An export read by read_annotations(), which looks up the unit, coder and
# label fields by their usual names: its error, about the server's copy of
# the file, is shown with the name the file was uploaded with.
read_annotation_file <- function(path, file_name, code) {
  data <- tryCatch(suppressWarnings(read_annotations(path)),
                   error = function(e) structure(conditionMessage(e), class = "reading_error"))
  if (inherits(data, "reading_error")) {
    return(list(error = sprintf("The file '%s' could not be read: %s", file_name,
                                gsub(path, file_name, data, fixed = TRUE))))
  }
  list(data = data, code = code)
}

# A NUL byte among the first 64 kB marks a binary file, which the text
# readers would turn into a garbled table.
has_nul_bytes <- function(path) {
  any(readBin(path, "raw", n = 65536L) == as.raw(0L))
}

# The bundled example study as a source.
example_source <- function() {
  list(data = tessary::news_topics, code = "news_topics", name = "news_topics")
}

# The R code of a call of `fun` (a name) with the arguments `arguments`; the
# values are deparsed, so that any label, quotes and backslashes included, is
# written as a valid R constant.
call_code <- function(fun, arguments) {
  values <- vapply(arguments, value_code, "")
  argument_names <- names(arguments)
  if (is.null(argument_names)) argument_names <- rep("", length(arguments))
  shown <- ifelse(nzchar(argument_names), paste(argument_names, "=", values), values)
  one_line <- sprintf("%s(%s)", fun, paste(shown, collapse = ", "))
  if (nchar(one_line) <= 80L) return(one_line)
  # A long call gets one argument per line.
  sprintf("%s(\n  %s\n)", fun, paste(shown, collapse = ",\n  "))
}

value_code <- function(value) {
  # 15 significant digits write 0.95 as 0.95; numbers that need more to read
  # back exactly get 17.
  exact <- !is.double(value) || all(is.na(value) | as.numeric(sprintf("%.15g", value)) == value)
  control <- c("keepNA", "niceNames", if (!exact) "digits17")
  paste(deparse(value, width.cutoff = 500L, control = control), collapse = " ")
}
