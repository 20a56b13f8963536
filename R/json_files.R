# Parsing JSON and JSON lines files with jsonlite, each after the depth
# guard of R/json_depth.R, with errors that name the file (and the line of
# a JSON lines file) instead of jsonlite's bare parse errors. Values are
# read as jsonlite gives them with simplifyVector = FALSE: objects are named
# lists, arrays unnamed lists, null NULL.

# The whole JSON file at `path`, parsed; `label` names it in messages.
read_json_file <- function(path, label) {
  check_json_depth(path, label)
  tryCatch(jsonlite::read_json(path, simplifyVector = FALSE),
           error = function(e) refuse_invalid_json(label, e))
}

# The JSON lines file at `path`, read in chunks of whole lines, each parsed
# as one page: `on_page(records, place)` is called with the records of each
# page and a function that names its i-th record ("line 12 of 'file'"), and
# the list of its results is returned. Blank lines are skipped. A line that
# is not one valid JSON value is an error that names it.
#
# jsonlite::stream_in() would parse the lines one by one and then pass every
# page through jsonlite's simplification, even with simplifyVector = FALSE,
# which takes most of the time of a large file. Here a page is parsed in one
# call, as one JSON array of its lines, each wrapped as the only field of an
# object under a key that the file cannot know: a line that is not one whole
# value would change how many such objects there are or what they hold, so
# a page either parses into exactly its lines or is read again line by line
# (as when it has blank lines), to skip blank lines and find a line at
# fault.
json_lines_pages <- function(path, label, on_page) {
  key <- basename(tempfile("line"))
  pages <- list()
  json_chunks(path, function(bytes, newlines, line) {
    check_line_depth(bytes, newlines, line, label)
    # A byte order mark before the first line is white space to the parser.
    if (line == 0 && length(bytes) >= 3L && identical(bytes[1:3], as.raw(c(0xef, 0xbb, 0xbf)))) {
      bytes[1:3] <- as.raw(0x20)
    }
    ends_line <- bytes[length(bytes)] == as.raw(10L)
    text <- tryCatch(rawToChar(if (ends_line) bytes[-length(bytes)] else bytes),
                     error = function(e) {
                       refuse_binary_file(label, line + sum(newlines < match(TRUE, bytes == as.raw(0L))))
                     })
    separator <- sprintf("},\n{\"%s\":", key)
    records <- parsed_lines(gsub("\n", separator, text, fixed = TRUE, useBytes = TRUE), key,
                            length(newlines) + !ends_line)
    if (!is.null(records)) {
      pages[[length(pages) + 1L]] <<- on_page(records, function(i) {
        sprintf("line %s of '%s'", format(line + i), label)
      })
      return()
    }
    lines <- strsplit(text, "\n", fixed = TRUE)[[1L]]
    Encoding(lines) <- "UTF-8"
    filled <- which(grepl("\\S", lines, perl = TRUE))
    if (!length(filled)) return()
    records <- parsed_lines(paste(lines[filled], collapse = separator), key, length(filled))
    place <- function(i) sprintf("line %s of '%s'", format(line + filled[i]), label)
    if (is.null(records)) refuse_invalid_line(lines[filled], place)
    pages[[length(pages) + 1L]] <<- on_page(records, place)
  })
  pages
}

# The values of `joined`, JSON values joined by the separator of
# json_lines_pages() under `key`, parsed at once; NULL unless they are
# exactly `count` values.
parsed_lines <- function(joined, key, count) {
  Encoding(joined) <- "UTF-8"
  parsed <- tryCatch(jsonlite::parse_json(paste0("[{\"", key, "\":", joined, "}]"),
                                          simplifyVector = FALSE),
                     error = function(e) NULL)
  values <- unlist(parsed, recursive = FALSE)
  if (length(parsed) != count || length(values) != count || !all(names(values) == key)) {
    return(NULL)
  }
  as.list(unname(values))
}

# The first of `lines` that is not one valid JSON value, with jsonlite's
# reason. Only a page that failed to parse comes here, to say where.
invalid_line <- function(lines) {
  for (i in seq_along(lines)) {
    problem <- tryCatch({
      jsonlite::parse_json(lines[i])
      NULL
    }, error = parse_problem)
    if (!is.null(problem)) return(list(line = i, problem = problem))
  }
  list(line = 1L, problem = "the lines do not parse as one value each")
}

# The first line of jsonlite's message: the rest points at the place in a
# copy of the text, which may be long or binary.
parse_problem <- function(e) {
  sub("\\s+$", "", strsplit(conditionMessage(e), "\n", fixed = TRUE)[[1L]][1L])
}
