#' Read the annotations that a labelling tool exports as JSON
#'
#' Reads the multi-label annotations of a labelling tool's JSON export into
#' a long data frame that [set_alpha()] takes as it is:
#' `set_alpha(read_annotations(path), by = "variable")` gives the alpha of
#' each variable (each control or label field) of the export.
#'
#' @section Formats:
#' \describe{
#'   \item{`"label_studio"`}{A Label Studio JSON export: an array of tasks,
#'     each with its `id`, `data` and `annotations` (and `predictions`). The
#'     task id is the unit and the annotator the coder: `completed_by`, a
#'     user id, or where it is an object the user's `email` when it holds
#'     one, else the `id`. Each control (the `from_name` of a region) is a
#'     variable. Choices are a set of labels (an empty choice list is the
#'     empty set), a taxonomy a set of paths written as labels joined by "/"
#'     ("Animals/Cats"), a rating or number a single number. Regions of
#'     other controls (spans, boxes, free text) are left out with a warning.
#'     A cancelled (skipped) annotation codes nothing. Two annotations of one
#'     task by one annotator, most likely drafts or repeated submissions
#'     exported together, are an error that names the task and the
#'     annotator, rather than a silent choice of one; so is a control
#'     answered twice in one annotation (a classification per region). With
#'     `predictions = TRUE`, each model's predictions are a coder too, named
#'     by their `model_version` ("prediction" where there is none), so that
#'     a model can be compared with the annotators.}
#'   \item{`"jsonl"`}{JSON lines: one object per line, one annotation each,
#'     with a unit, a coder and one or more label fields. The file is read in
#'     pages of 10,000 lines, so files of any size that the data frame fits in
#'     can be read.}
#'   \item{`"json"`}{A JSON array of such objects (records).}
#'   \item{`"per_annotator"`}{A folder or a .zip archive of JSON lines files,
#'     one per annotator, as tools write when each user's annotations are
#'     exported separately: the coder is the file's name without its
#'     extension, and each line holds a unit and one or more label fields.
#'     Files of other kinds, hidden files and `__MACOSX` folders are left
#'     out; files in subfolders are read too. An archive is extracted to a
#'     temporary folder that is removed afterwards; an archive whose entries
#'     lead outside that folder (absolute paths, "..") is refused.}
#' }
#' `format = "auto"` (the default) reads a folder or a .zip archive as one
#' file per annotator, a .jsonl or .ndjson file as JSON lines, and a .json
#' file as a Label Studio export when its array holds tasks (objects with
#' `annotations`, or `data` and `id`), else as records.
#'
#' In a record, the label field holds the set: a JSON array of labels (`[]`
#' is the empty set), a string of labels separated by `sep`, or a single
#' number (one numeric category) or boolean ("true" or "false"). A field that
#' is `null` or missing was not coded (with `unanswered = "empty"`, it is the
#' empty set), as is a blank string or an array of nulls alone. Fields that
#' are not named are ignored. When `unit`, `coder` or `value` is `NULL`, the
#' field is looked up among the names such fields usually have (ignoring
#' case): for the unit "unit", "id", "item", "item_id", "text_id", "post_id",
#' "document" and the like, for the coder "coder", "annotator", "rater",
#' "user", "worker" and the like, for the labels "labels", "label", "value",
#' "choices", "categories" and the like. None or several of them is an error
#' that lists the fields of the file and the names looked for: then name
#' the fields.
#'
#' A unit that a coder coded twice for one variable (two records, or two
#' annotations) is an error: each coder gives each unit one set per
#' variable. Files that nest JSON more than 100 levels deep, which no export
#' does, are refused before they are parsed (a parser that follows such
#' nesting can exhaust the stack and end the R session).
#'
#' @param path The file, folder or .zip archive to read.
#' @param format One of "auto" (default), "label_studio", "json", "jsonl"
#'   or "per_annotator"; see Formats.
#' @param unit,coder The fields of the records that hold the unit and the
#'   coder, or `NULL` (default) to look them up by their usual names. Not
#'   for Label Studio exports, whose units and coders are the tasks and
#'   annotators; for one file per annotator, the coder is the file's name
#'   and `coder` stays `NULL`.
#' @param value The label fields of the records, each one variable, or
#'   `NULL` (default) to look up the one field. For a Label Studio export,
#'   the controls to read (`NULL`: all). Names, where given, become the
#'   variables' names, as in `value = c(emotion = "labels")`; otherwise a
#'   variable is named by its field or control.
#' @param sep The separator of the labels in a string field of a record;
#'   spaces around labels are dropped. `NULL` keeps each string whole as one
#'   label.
#' @param predictions For a Label Studio export: whether the models'
#'   predictions are read as coders (default `FALSE`).
#' @param unanswered What it means that an annotation does not answer a
#'   control that others answer (Label Studio), or that a record lacks a
#'   label field or holds `null` there: "missing" (default), not coded, or
#'   "empty", the empty set (no label applies). The controls of a model are
#'   those its own predictions answer.
#' @return A data frame with one row per unit, coder and variable that was
#'   coded, sorted by variable, unit and coder: `unit`, `coder` (numbers
#'   where all of them are numbers, else strings), `variable` and `value`, a
#'   list column of sets, each a vector of labels (`character(0)` for the
#'   empty set) or a single number for a rating or number control.
#' @seealso [set_alpha()], whose `by = "variable"` fits each variable.
#' @export
#' @examples
#' export <- system.file("extdata", "label-studio.json", package = "tessary")
#' codings <- read_annotations(export)
#' codings
#' set_alpha(codings, by = "variable", metric = c(quality = "interval", "nominal"))
#'
#' # One JSON record per annotation, with fields named as tools name them.
#' records <- tempfile(fileext = ".jsonl")
#' writeLines(c('{"item_id": 1, "annotator": "ann", "labels": ["joy", "trust"]}',
#'              '{"item_id": 1, "annotator": "bob", "labels": ["joy"]}',
#'              '{"item_id": 2, "annotator": "ann", "labels": []}',
#'              '{"item_id": 2, "annotator": "bob", "labels": ["anger"]}',
#'              '{"item_id": 3, "annotator": "ann", "labels": "fear; anger"}',
#'              '{"item_id": 3, "annotator": "bob", "labels": ["fear"]}'), records)
#' read_annotations(records)
read_annotations <- function(path,
                             format = c("auto", "label_studio", "json", "jsonl", "per_annotator"),
                             unit = NULL, coder = NULL, value = NULL, sep = ";",
                             predictions = FALSE, unanswered = c("missing", "empty")) {
  check_annotation_path(path)
  # The defaults, the vectors of all choices, are their first choices.
  format <- if (identical(format, annotation_formats)) {
    "auto"
  } else {
    match_choice(format, annotation_formats, "format")
  }
  unanswered <- if (identical(unanswered, c("missing", "empty"))) {
    "missing"
  } else {
    match_choice(unanswered, c("missing", "empty"), "unanswered")
  }
  absent_empty <- unanswered == "empty"
  check_field_name(unit, "unit")
  check_field_name(coder, "coder")
  check_value_fields(value)
  check_sep(sep)
  check_flag(predictions, "predictions")
  value <- variable_fields(value)
  given <- list(unit = unit, coder = coder, value = value)
  kind <- if (format == "auto") path_format(path) else format
  if (kind %in% c("json", "label_studio")) {
    parsed <- read_json_file(path, path)
    kind <- json_format(parsed, path, format)
  }
  check_annotation_arguments(kind, given, predictions)
  codings <- switch(kind,
    label_studio = label_studio_codings(parsed, path, value, predictions, absent_empty),
    json = read_records(path, function(on_page) array_pages(parsed, path, on_page), given,
                        NULL, sep, absent_empty)$codings,
    jsonl = read_records(path, function(on_page) json_lines_pages(path, path, on_page), given,
                         NULL, sep, absent_empty)$codings,
    per_annotator = per_annotator_codings(path, given, sep, absent_empty))
  annotation_frame(codings, path)
}

# The codings of a folder or zip archive of JSON lines files, one per
# annotator; the unit and label fields are resolved from the first file.
per_annotator_codings <- function(path, given, sep, absent_empty) {
  directory <- tempfile("annotations")
  on.exit(unlink(directory, recursive = TRUE))
  files <- annotator_files(path, directory)
  codings <- lapply(seq_along(files$files), function(i) {
    read <- read_records(files$labels[i], function(on_page) {
      json_lines_pages(files$files[i], files$labels[i], on_page)
    }, given, files$coders[i], sep, absent_empty)
    # The fields found in the first file are those of every file.
    given <<- read$fields
    read$codings
  })
  bind_codings(codings)
}

# `value` named by the variables: the names given, else the fields.
variable_fields <- function(value) {
  if (is.null(value)) return(NULL)
  variables <- names(value)
  if (is.null(variables)) variables <- value
  variables[is.na(variables) | !nzchar(variables)] <- value[is.na(variables) |
                                                               !nzchar(variables)]
  stats::setNames(value, variables)
}

# The codings as the data frame read_annotations() returns, sorted by
# variable, unit and coder; a unit coded twice by one coder for one
# variable is an error.
annotation_frame <- function(codings, label) {
  check_codings_held(codings, label)
  keys <- lapply(codings[c("variable", "unit", "coder")], function(x) label_keys(x)$key)
  sorted <- order(keys$variable, keys$unit, keys$coder, method = "radix")
  same <- vapply(keys, function(key) key[sorted][-1L] == key[sorted][-length(sorted)],
                 logical(length(sorted) - 1L))
  check_coded_once(codings, sorted[which(rowSums(matrix(same, ncol = 3L)) == 3L)], label)
  structure(list(unit = codings$unit[sorted], coder = codings$coder[sorted],
                 variable = codings$variable[sorted], value = codings$value[sorted]),
            class = "data.frame", row.names = c(NA_integer_, -length(sorted)))
}
