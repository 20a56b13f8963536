# Where annotations come from: the format of a path, the parsed JSON file
# and what it holds, and the files of a folder or zip archive with one JSON
# lines file per annotator.

annotation_formats <- c("auto", "label_studio", "json", "jsonl", "per_annotator")

# The format of `path` from what it is: a folder or a .zip archive holds one
# file per annotator, a .jsonl or .ndjson file JSON lines; a .json file is
# "json" here, and what its array holds decides between Label Studio tasks
# and records (see json_format()).
path_format <- function(path) {
  if (dir.exists(path)) return("per_annotator")
  extension <- file_extension(path)
  format <- switch(extension, zip = "per_annotator", jsonl = , ndjson = "jsonl", json = "json")
  check_known_extension(format, extension, path)
  format
}

# The extension of a file name, in lower case ("" for none).
file_extension <- function(name) {
  name <- basename(name)
  if (grepl(".", name, fixed = TRUE)) tolower(sub(".*[.]", "", name)) else ""
}

# "label_studio" or "json" (records) for the parsed content of a .json
# file: an array whose first element has annotations, or data and an id, is
# a Label Studio export. `asked` is the format the user gave ("auto",
# "label_studio" or "json"); content of neither kind is an error that names
# the fields found and those looked for.
json_format <- function(parsed, label, asked) {
  first <- if (is.list(parsed) && is.null(names(parsed)) && length(parsed)) parsed[[1L]]
  fields <- if (is.list(first)) names(first)
  tasks <- "annotations" %in% fields || all(c("data", "id") %in% fields)
  if (asked == "json" && !is.null(fields)) return("json")
  if (tasks) return("label_studio")
  if (asked == "auto" && !is.null(fields)) return("json")
  refuse_json_content(parsed, fields, label, asked)
}

# The JSON lines files of a folder or a .zip archive, one per annotator:
# `files` (paths to read), `coders` (each file's name without its
# extension) and `labels` (how messages name each file). Files and folders
# whose names start with "." or "__MACOSX" are left out, as are files of
# other kinds. A zip archive is extracted to `directory`.
annotator_files <- function(path, directory) {
  if (dir.exists(path)) {
    names <- list.files(path, recursive = TRUE)
    kept <- names[is_annotator_file(names)]
    files <- file.path(path, kept)
    labels <- files
  } else {
    names <- zip_entry_names(path)
    kept <- names[is_annotator_file(names)]
    check_distinct_files(basename(kept), path)
    failed <- function(e) refuse_unextracted(path, e)
    tryCatch(utils::unzip(path, files = kept, exdir = directory, junkpaths = TRUE),
             warning = failed, error = failed)
    files <- file.path(directory, basename(kept))
    labels <- sprintf("%s (%s)", path, kept)
  }
  check_annotator_files_held(kept, names, path)
  coders <- sub("[.](jsonl|ndjson)$", "", basename(kept), ignore.case = TRUE)
  check_distinct_files(coders, path)
  list(files = files, coders = coders, labels = labels)
}

# Whether each relative path names a JSON lines file that is not hidden and
# not the metadata that archives made on a Mac carry.
is_annotator_file <- function(names) {
  parts <- strsplit(names, "/", fixed = TRUE)
  hidden <- vapply(parts, function(part) any(startsWith(part, ".") | part == "__MACOSX"), NA)
  grepl("[.](jsonl|ndjson)$", names, ignore.case = TRUE) & !hidden
}

# The names of the entries of the zip archive `path`. An entry whose name
# is an absolute path or climbs out with ".." could write outside the
# folder it is extracted to: such an archive is refused whole.
zip_entry_names <- function(path) {
  entries <- tryCatch(utils::unzip(path, list = TRUE), error = function(e) NULL,
                      warning = function(w) NULL)
  check_zip_listed(entries, path)
  check_zip_entries_inside(entries$Name, path)
  entries$Name[!endsWith(entries$Name, "/")]
}
