# The agreement app's first guess at how a table holds its codings, from the
# names of its columns; the user can change every part of it in the page.

# Names that mark each role, most telling first. A column whose name is one
# of them, ignoring case, takes the role; failing that, one whose name
# contains one.
role_names <- list(
  unit = c("unit", "item", "id", "article", "document", "doc", "case", "subject", "text", "post",
           "comment", "tweet", "message", "sentence", "response"),
  coder = c("coder", "annotator", "rater", "judge", "observer"),
  value = c("value", "label", "code", "category", "topic", "class", "tag", "answer")
)

# Words that commonly stand for the empty set ("none of the categories").
empty_words <- c("none", "empty", "nothing")

# The guess for a data frame: `form` ("long" or "wide"), the `unit`, `coder`
# and `value` columns of the long form (NA where none fits), the `coders`
# columns of the wide form, `empty`, the empty-set words found among the
# cells, and `by`, the column "variable" of a long frame (as
# read_annotations() gives it), whose variables are fitted each alone.
guess_layout <- function(data) {
  columns <- names(data)
  unit <- role_column(columns, role_names$unit)
  coder <- role_column(columns[!columns %in% unit], role_names$coder)
  value <- role_column(columns[!columns %in% c(unit, coder)], role_names$value)
  # With the units and coders named, the one column left holds the
  # categories, whatever its name ("emotions", say).
  others <- setdiff(columns, c(unit, coder))
  if (is.na(value) && !anyNA(c(unit, coder)) && length(others) == 1L) value <- others
  long <- !anyNA(c(unit, coder, value))
  if (!long && is.na(unit) && has_unique_labels(data[[1L]])) unit <- columns[1L]
  cells <- if (long) data[[value]] else unlist(data[!columns %in% unit], use.names = FALSE)
  # A list column holds a set in each cell.
  if (is.list(cells)) cells <- unlist(cells, use.names = FALSE)
  cells <- unique(trimws(tolower(as.character(cells))))
  by <- if (long) intersect("variable", setdiff(columns, c(unit, coder, value))) else character()
  list(form = if (long) "long" else "wide", unit = unit, coder = coder, value = value,
       coders = setdiff(columns, unit), empty = intersect(empty_words, cells), by = by)
}

role_column <- function(columns, names) {
  lowered <- tolower(columns)
  exact <- match(names, lowered)
  if (any(!is.na(exact))) return(columns[exact[!is.na(exact)][1L]])
  for (name in names) {
    found <- which(grepl(name, lowered, fixed = TRUE))
    if (length(found)) return(columns[found[1L]])
  }
  NA_character_
}

# A column of strings that are all different labels the units (an id
# column); coders' columns repeat their categories.
has_unique_labels <- function(column) {
  is.character(column) && !anyNA(column) && !anyDuplicated(column)
}
