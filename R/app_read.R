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
# `settings` are those of text_settings() for a text table (the encoding and
# the delimiter) and the `sheet` of an Excel file. Returns NULL for an
# extension that is none of the supported ones.
file_reader <- function(file_name, settings = list()) {
  extension <- file_extension(file_name)
  text_table <- list(header = TRUE, check.names = FALSE, stringsAsFactors = FALSE,
                     strip.white = TRUE, encoding = "UTF-8")
  if (!is.null(settings$encoding) && settings$encoding != "UTF-8") {
    text_table$fileEncoding <- settings$encoding
  }
  reader <- switch(extension,
    csv = list(reader = "utils::read.csv", read = utils::read.csv, arguments = text_table,
               delimiter = ","),
    tsv = , tab = , txt = list(reader = "utils::read.delim", read = utils::read.delim,
                               arguments = text_table, delimiter = "\t"),
    xlsx = , xls = list(reader = "readxl::read_excel",
                        read = function(...) as.data.frame(readxl::read_excel(...)),
                        arguments = list(sheet = if (is.null(settings$sheet)) 1L else settings$sheet)),
    json = , jsonl = , ndjson = , zip = list(reader = "read_annotations",
                                             read = read_annotations, arguments = list()))
  if (is.null(reader)) return(NULL)
  if (!is.null(reader$delimiter) && !is.null(settings$delimiter) &&
      settings$delimiter != reader$delimiter) {
    reader$arguments$sep <- settings$delimiter
  }
  reader$excel <- extension %in% c("xlsx", "xls")
  reader$annotations <- extension %in% c("json", "jsonl", "ndjson", "zip")
  reader$code <- call_code(reader$reader, c(list(file_name), reader$arguments))
  if (reader$excel) reader$code <- sprintf("as.data.frame(%s)", reader$code)
  reader
}

# Reads the file at `path` (the server's copy of an upload) as `file_name`
# says, with the page's `settings`: `encoding` and `delimiter` of a text table
# ("auto" finds them, see text_settings()) and the `sheet` of an Excel file
# (its first when NULL or not one of the file's). Returns list(data, code),
# with the `settings` used and, for an Excel file, its `sheets`, or
# list(error) with a message for the page; a file that is not a table never
# gets as far as the study.
read_coding_file <- function(path, file_name, settings = list()) {
  extension <- file_extension(file_name)
  if (is.null(file_reader(file_name))) {
    return(list(error = sprintf(paste("'%s' is not a file the app reads: upload a CSV (.csv),",
                                      "a tab-separated (.tsv, .txt) or an Excel (.xlsx, .xls)",
                                      "file, or a labelling tool's JSON export (.json, .jsonl,",
                                      "or a .zip of .jsonl files, one per annotator)."),
                                file_name)))
  }
  if (is.na(file.size(path)) || file.size(path) == 0) {
    return(list(error = sprintf("The file '%s' is empty.", file_name)))
  }
  excel <- extension %in% c("xlsx", "xls")
  if (excel && !requireNamespace("readxl", quietly = TRUE)) {
    return(list(error = paste("Reading Excel files needs the R package readxl, which is not",
                              "installed; save the sheet as CSV, or install readxl.")))
  }
  sheets <- NULL
  if (excel) {
    sheets <- tryCatch(readxl::excel_sheets(path), error = function(e) character())
    settings$sheet <- if (length(settings$sheet) && settings$sheet %in% sheets) {
      settings$sheet
    } else if (length(sheets)) {
      sheets[1L]
    }
  } else if (!extension %in% c("json", "jsonl", "ndjson", "zip")) {
    settings <- text_settings(path, extension, settings$encoding, settings$delimiter)
    if (settings$encoding != "UTF-16" && has_nul_bytes(path)) {
      return(list(error = sprintf(paste("The file '%s' is not a text table (it holds binary",
                                        "data). If it is UTF-16 text, choose UTF-16 in the File",
                                        "encoding box."), file_name)))
    }
  }
  if (identical(settings$encoding, "UTF-8") && !starts_as_utf8(path)) {
    return(list(error = encoding_error(file_name, "UTF-8")))
  }
  reader <- file_reader(file_name, settings)
  if (reader$annotations) return(read_annotation_file(path, file_name, reader$code))
  data <- tryCatch(
    suppressWarnings(do.call(reader$read, c(list(path), reader$arguments))),
    error = function(e) structure(conditionMessage(e), class = "reading_error"))
  ragged <- if (!excel && (inherits(data, "reading_error") || .row_names_info(data) > 0L)) {
    ragged_line(path, settings)
  }
  if (!is.null(ragged)) {
    return(list(error = sprintf(paste("The file '%s' is ragged: line %d has %d fields where the",
                                      "header line has %d. A field that holds the delimiter",
                                      "must be in double quotes; if the fields are separated",
                                      "by another character, choose it in the Delimiter box."),
                                file_name, ragged$line, ragged$fields, ragged$header)))
  }
  if (inherits(data, "reading_error")) {
    return(list(error = sprintf("The file '%s' could not be read as a table: %s", file_name,
                                data)))
  }
  unreadable <- invalid_text_cell(data)
  if (!is.null(unreadable)) {
    return(list(error = encoding_error(file_name, settings$encoding,
                                       sprintf(" (row %d, column '%s')", unreadable$row,
                                               unreadable$column))))
  }
  if (!nrow(data) || ncol(data) < 2L) {
    delimiter_hint <- if (!excel) {
      " If its fields are separated by another character, choose it in the Delimiter box."
    } else {
      ""
    }
    return(list(error = sprintf(paste0("The file '%s' holds no table of codings: it has %d ",
                                       "row(s) and %d column(s); the app needs a header line ",
                                       "and at least two columns.%s"),
                                file_name, nrow(data), ncol(data), delimiter_hint)))
  }
  list(data = data, code = reader$code, settings = settings, sheets = sheets)
}

# The encoding and delimiter of a text table: the ones given, or with "auto"
# (or NULL) the ones the file shows. A byte order mark of UTF-16 says UTF-16;
# else text that is valid UTF-8 is UTF-8, and other text Latin-1, the
# encoding of older spreadsheet exports. The delimiter is the one of comma,
# semicolon and tab that the header line holds most often outside quotes
# (the extension's own on a tie).
text_settings <- function(path, extension, encoding = "auto", delimiter = "auto") {
  if (is.null(encoding) || encoding == "auto") {
    start <- readBin(path, "raw", n = 2L)
    encoding <- if (identical(start, as.raw(c(0xff, 0xfe))) ||
                    identical(start, as.raw(c(0xfe, 0xff)))) {
      "UTF-16"
    } else if (starts_as_utf8(path)) {
      "UTF-8"
    } else {
      "latin1"
    }
  }
  if (is.null(delimiter) || delimiter == "auto") {
    header <- first_line(path, encoding)
    outside_quotes <- gsub("\"[^\"]*\"", "", header)
    candidates <- c(",", ";", "\t")
    counts <- vapply(candidates, function(candidate) {
      lengths(regmatches(outside_quotes, gregexpr(candidate, outside_quotes, fixed = TRUE)))
    }, 0L)
    own <- if (extension == "csv") "," else "\t"
    delimiter <- if (max(counts) > counts[[own]]) candidates[which.max(counts)] else own
  }
  list(encoding = encoding, delimiter = delimiter)
}

# Whether the first megabyte of a file, up to its last line break (so that
# a character cut at the end does not count), is valid UTF-8. NUL bytes,
# which a string cannot hold, are left out: a file with them is told to be
# binary once its encoding is known.
starts_as_utf8 <- function(path) {
  bytes <- readBin(path, "raw", n = 1048576L)
  breaks <- which(bytes == as.raw(10L))
  if (length(breaks) && length(bytes) == 1048576L) bytes <- bytes[seq_len(max(breaks))]
  validUTF8(rawToChar(bytes[bytes != as.raw(0L)]))
}

# A connection that reads the text file at `path` in `encoding`, without the
# byte order mark of a UTF-8 file.
text_connection <- function(path, encoding) {
  file(path, encoding = if (encoding == "UTF-8") "UTF-8-BOM" else encoding)
}

first_line <- function(path, encoding) {
  connection <- text_connection(path, encoding)
  on.exit(close(connection))
  line <- readLines(connection, n = 1L, warn = FALSE)
  if (length(line)) line else ""
}

# The message for a file that is not valid text in `encoding`, at `where`.
encoding_error <- function(file_name, encoding, where = "") {
  sprintf(paste("The file '%s' is not valid %s text%s; choose the encoding it was saved in",
                "(often Latin-1 for files from older spreadsheet programs) in the File",
                "encoding box."), file_name, encoding, where)
}

# The first line of a text table whose number of fields differs from the
# header's, as list(line, fields, header), or NULL.
ragged_line <- function(path, settings) {
  connection <- text_connection(path, settings$encoding)
  on.exit(close(connection))
  fields <- tryCatch(utils::count.fields(connection, sep = settings$delimiter, quote = "\"",
                                         comment.char = "", blank.lines.skip = TRUE),
                     error = function(e) NULL)
  uneven <- which(fields != fields[1L])
  if (!length(uneven)) return(NULL)
  list(line = uneven[1L], fields = fields[uneven[1L]], header = fields[1L])
}

# The first cell of a data frame's text columns that is not valid text, as
# list(row, column), or NULL.
invalid_text_cell <- function(data) {
  for (column in names(data)[vapply(data, is.character, NA)]) {
    invalid <- which(!validEnc(data[[column]]))
    if (length(invalid)) return(list(row = invalid[1L], column = column))
  }
  NULL
}

# An export read by read_annotations(), which looks up the unit, coder and
# label fields by their usual names: its error about the file, which names
# the server's copy, is shown with the name the file was uploaded with.
read_annotation_file <- function(path, file_name, code) {
  data <- tryCatch(suppressWarnings(read_annotations(path)),
                   tessary_error = function(e) {
                     structure(conditionMessage(e), class = "reading_error")
                   })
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
