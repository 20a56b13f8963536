# JSON values, as jsonlite reads them with simplifyVector = FALSE (a string,
# number or boolean is a vector of length 1, an array an unnamed list, an
# object a named list, null NULL), turned into the labels and sets of coding
# data. Every function works on the values of many records at once.

# The labels of `scalars`, a list of strings, numbers and booleans: numbers
# stay numbers (a rating is a number) unless strings are among them, when
# every label is text, numbers written as label_text() writes them. Booleans
# are the labels "true" and "false", as JSON writes them.
json_labels <- function(scalars) {
  values <- unlist(scalars, use.names = FALSE)
  if (is.null(values)) return(character(0))
  if (is.logical(values)) return(ifelse(values, "true", "false"))
  # unlist() turns numbers among strings into text, and booleans among
  # numbers into numbers: only a mix of kinds needs each element's kind.
  mixed <- if (is.character(values)) {
    !all(vapply(scalars, is.character, NA))
  } else {
    any(vapply(scalars, is.logical, NA))
  }
  if (!mixed) return(values)
  text <- vapply(scalars, is.character, NA)
  logical <- vapply(scalars, is.logical, NA)
  labels <- character(length(scalars))
  labels[text] <- unlist(scalars[text], use.names = FALSE)
  labels[logical] <- ifelse(unlist(scalars[logical], use.names = FALSE), "true", "false")
  numeric <- !text & !logical
  labels[numeric] <- label_text(unlist(scalars[numeric], use.names = FALSE))
  labels
}

# Labels gathered from several sources into one vector, as json_labels()
# joins them: text when any of them is text.
joined_labels <- function(parts) {
  parts <- parts[lengths(parts) > 0L]
  if (!length(parts)) return(character(0))
  text <- vapply(parts, is.character, NA)
  if (any(text)) parts[!text] <- lapply(parts[!text], label_text)
  unlist(parts, use.names = FALSE)
}

# The sets of `n` records from their labels `labels` and the record of each
# label (`record`, in 1..n): a list of n vectors, character(0) for a record
# without labels (the empty set).
record_sets <- function(labels, record, n) {
  groups <- structure(as.integer(record), levels = as.character(seq_len(n)), class = "factor")
  sets <- unname(split.default(labels, groups))
  sets[lengths(sets) == 0L] <- list(character(0))
  sets
}

# The labels of JSON arrays (`arrays`, a list of unnamed lists, one per
# record): `labels` and `record`, the position in `arrays` of each label. A
# null element is dropped, as NA beside categories is. An element that is
# itself an array or an object is an error at `place(i)`.
array_labels <- function(arrays, place) {
  elements <- unlist(arrays, recursive = FALSE, use.names = FALSE)
  record <- rep.int(seq_along(arrays), lengths(arrays))
  check_flat_elements(elements, function(i) place(record[i]))
  present <- lengths(elements) > 0L
  list(labels = json_labels(elements[present]), record = record[present])
}

# The sets that a field holds in each record (`values`, the field of every
# record: NULL where absent or null): a JSON array is a set (`[]` the empty
# set), a string the labels between `sep` (trimmed, blank ones dropped; with
# `sep` NULL the whole string), a number or boolean one label. Returns
# `record`, the records that code the field, and `sets`, their sets. A field
# that is null or absent, a string of blanks alone and an array of nulls
# alone are not coded; with `absent_empty` the first is the empty set. An
# object is an error at `place(i)`.
field_sets <- function(values, sep, absent_empty, place) {
  array <- vapply(values, is.list, NA)
  arrays <- which(array)
  check_no_objects(values[arrays], function(i) place(arrays[i]))
  scalars <- which(!array & lengths(values) > 0L)
  text <- scalars[vapply(values[scalars], is.character, NA)]
  pieces <- as.character(unlist(values[text], use.names = FALSE))
  piece_record <- text
  if (!is.null(sep)) {
    split <- strsplit(pieces, sep, fixed = TRUE)
    piece_record <- rep.int(piece_record, lengths(split))
    pieces <- unlist(split, use.names = FALSE)
  }
  pieces <- trim_spaces(pieces)
  filled <- nzchar(pieces)
  other <- setdiff(scalars, text)
  in_arrays <- array_labels(values[arrays], function(i) place(arrays[i]))
  labels <- joined_labels(list(pieces[filled], json_labels(values[other]), in_arrays$labels))
  record <- c(piece_record[filled], other, arrays[in_arrays$record])
  coded <- logical(length(values))
  coded[record] <- TRUE
  coded[arrays[lengths(values[arrays]) == 0L]] <- TRUE
  if (absent_empty) coded[!array & lengths(values) == 0L] <- TRUE
  coded <- which(coded)
  list(record = coded, sets = record_sets(labels, match(record, coded), length(coded)))
}

# What a parsed JSON value is, for messages.
json_kind <- function(x) {
  if (is.null(x)) return("null")
  if (is.list(x)) return(if (is.null(names(x))) "an array" else "an object")
  if (is.character(x)) "a string" else if (is.logical(x)) "a boolean" else "a number"
}
