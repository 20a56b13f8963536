# Annotations as records: one JSON object per annotation, with the unit, the
# coder and one or more label fields, in JSON lines (one object per line) or
# in a JSON array. Records are read page by page, and each page is flattened
# at once into "codings": parallel `unit`, `coder`, `variable` and `value`
# (a list of sets), one element per coded unit, coder and variable.

# The field names that read_annotations() looks for, ignoring case, when the
# unit, coder or value field is not named.
common_field_names <- list(
  unit = c("unit", "unit_id", "id", "item", "item_id", "text_id", "post_id", "document",
           "document_id", "doc_id", "task_id", "example_id", "sample_id"),
  coder = c("coder", "coder_id", "annotator", "annotator_id", "rater", "rater_id", "user",
            "user_id", "worker", "worker_id", "labeler", "labeller"),
  value = c("labels", "label", "value", "values", "choices", "categories", "category", "tags",
            "codes")
)

# Records read per page of JSON lines, and per slice of a JSON array.
record_page_size <- 10000L

# The fields of each role, from the names the user gave (`given`: `unit`,
# `coder` and `value`, each NULL to look it up) and the field names of the
# first records (`found`); `roles` are the roles the format takes from the
# records. `value` comes back named by the variables (see
# variable_fields()). A role not given is looked up among
# common_field_names; none or several matches is an error that names what
# was found and what was looked for.
record_fields <- function(given, found, roles, label) {
  fields <- given[roles]
  for (role in roles[vapply(fields, is.null, NA)]) {
    matched <- found[tolower(found) %in% common_field_names[[role]]]
    check_one_field_found(matched, role, found, label)
    fields[[role]] <- matched
  }
  fields$value <- variable_fields(fields$value)
  fields
}

# The distinct field names of `records`.
field_names_of <- function(records) {
  unique(unlist(lapply(records, names), use.names = FALSE))
}

# The codings of `records` (a page of parsed JSON objects) under `fields`;
# `coder` is the coder of every record when the records name none (one file
# per annotator). `place(i)` names record i in messages.
record_codings <- function(records, fields, coder, sep, absent_empty, place) {
  units <- record_labels(records, fields$unit, place)
  coders <- if (is.null(coder)) {
    record_labels(records, fields$coder, place)
  } else {
    rep(coder, length(records))
  }
  columns <- lapply(fields$value, function(field) {
    field_sets(lapply(records, `[[`, field), sep, absent_empty,
               function(i) sprintf("the field '%s' of %s", field, place(i)))
  })
  records_of <- lapply(columns, `[[`, "record")
  record <- unlist(records_of, use.names = FALSE)
  list(unit = units[record], coder = coders[record],
       variable = rep(names(fields$value), lengths(records_of)),
       value = joined_sets(lapply(columns, `[[`, "sets")))
}

# The labels of the unit or coder field `field` of every record: each a
# string or a number, not blank.
record_labels <- function(records, field, place) {
  values <- lapply(records, `[[`, field)
  check_label_fields(values, records, field, place)
  labels <- json_labels(values)
  if (is.character(labels)) {
    labels <- trim_spaces(labels)
    check_not_blank(labels, field, place)
  }
  labels
}

# The codings of a file of records, which `pages_of(on_page)` reads page by
# page, calling `on_page(records, place)` with each page and a function that
# names its i-th record in messages. The fields of the roles not `given` are
# looked up in the first page; `coder` is the coder of every record when the
# records name none (one file per annotator). Returns the codings and the
# fields.
read_records <- function(label, pages_of, given, coder, sep, absent_empty) {
  roles <- if (is.null(coder)) c("unit", "coder", "value") else c("unit", "value")
  fields <- NULL
  pages <- pages_of(function(records, place) {
    check_objects(records, place)
    if (is.null(fields)) fields <<- record_fields(given, field_names_of(records), roles, label)
    record_codings(records, fields, coder, sep, absent_empty, place)
  })
  check_records_held(pages, label)
  list(codings = bind_codings(pages), fields = fields)
}

# The parsed JSON array `records` in pages, as json_lines_pages() reads a
# file of JSON lines.
array_pages <- function(records, label, on_page) {
  check_record_array(records, label)
  starts <- seq_len(ceiling(length(records) / record_page_size)) * record_page_size -
    record_page_size + 1L
  lapply(starts, function(first) {
    on_page(records[first:min(first + record_page_size - 1L, length(records))],
            function(i) sprintf("record %s of '%s'", format(first + i - 1L), label))
  })
}

# The codings of several pages (or files) as one.
bind_codings <- function(pages) {
  column <- function(name) lapply(pages, `[[`, name)
  list(unit = joined_labels(column("unit")), coder = joined_labels(column("coder")),
       variable = as.character(unlist(column("variable"), use.names = FALSE)),
       value = joined_sets(column("value")))
}

# Lists of sets joined into one list.
joined_sets <- function(lists) {
  sets <- unlist(lists, recursive = FALSE, use.names = FALSE)
  if (is.null(sets)) list() else sets
}
