# The conditions that tessary signals. Every error carries the class
# "tessary_error" and every warning "tessary_warning", each with a class for
# its kind in front, so that a caller (the agreement app, a script that fits
# many studies) catches what the package says about the data and lets any
# other error, a fault, surface as one. The kinds:
#
# Errors
#   tessary_input_error      the data or an argument is wrong; the message
#                            names the argument or the place in the data and
#                            shows the value (the default of abort()); field
#                            `argument`, the argument it names (NA for none);
#   tessary_too_large        a request would hold more numbers than the limit
#                            (R/size_limits.R; fields `cells` and `limit`) or
#                            compare more distinct sets than fit in reasonable
#                            time (R/whole_set_distance.R; fields `comparisons`
#                            and `limit`);
#   tessary_missing_package  a suggested package that the call needs is not
#                            installed; field `packages`.
# Warnings
#   tessary_undefined_alpha         alpha is NA: the pairable sets do not vary;
#   tessary_few_replicates_warning  too few defined bootstrap replicates for
#                                   the interval to mean much;
#   tessary_separator_warning       cells or labels that hold another
#                                   separator than `sep` (R/input_cells.R);
#                                   fields `kind`, `sep`, `separator`, `count`
#                                   and `example`;
#   tessary_unused_empty_warning    `empty` names labels that occur nowhere;
#                                   field `labels`;
#   tessary_label_warning           categories that differ only in case or in
#                                   invisible characters, or in case from an
#                                   `empty` label;
#   tessary_label_column_warning    a coder column whose values look like the
#                                   labels of the units or coders;
#   tessary_unread_warning          parts of an annotation export that
#                                   read_annotations() does not read.

# Signals an error of class `class` (by default an input error) whose message
# is built with sprintf(), without the call of the internal helper that
# detected it; `fields` are added to the condition. Its field `argument` names
# the argument the error is about, so that a caller such as the app can say
# which of its controls to change: by default the first argument the message
# names in backquotes, as every argument check does (NA where it names none).
abort <- function(format, ..., class = "tessary_input_error", fields = list()) {
  message <- sprintf(format, ...)
  if (is.null(fields$argument)) fields$argument <- named_argument(message)
  stop(tessary_condition(c(class, "tessary_error", "error"), message, fields))
}

# The first name in backquotes of a message, NA for none.
named_argument <- function(message) {
  named <- regmatches(message, regexec("`([[:alpha:]][[:alnum:]._]*)`", message))[[1L]]
  if (length(named)) named[2L] else NA_character_
}

# Signals a warning of class `class` that carries the list `fields`, so that
# a caller such as the app can tell it apart and say it in its own words.
warn <- function(class, message, fields = list()) {
  warning(tessary_condition(c(class, "tessary_warning", "warning"), message, fields))
}

tessary_condition <- function(classes, message, fields) {
  structure(class = c(classes, "condition"), c(list(message = message, call = NULL), fields))
}

# The helpers of the messages: a message names the argument, shows the value
# given and says where in `data` it is (see unit_coder_place()).

# A short, quoted rendering of a user value for error messages. A value
# that is not a vector of labels is named by its class, and an empty vector
# as R prints it, so that no message ends in "not ".
show_value <- function(x) {
  if (is.null(x)) return("NULL")
  if (!is.atomic(x)) {
    return(sprintf("an object of class %s", quote_all(class(x))))
  }
  if (!length(x)) return(deparse(x))
  shown <- if (is.character(x) || is.factor(x)) sprintf("'%s'", x) else format(x, trim = TRUE)
  if (length(shown) > 5L) shown <- c(shown[1:5], "...")
  paste(shown, collapse = ", ")
}

# Quotes each element, for lists of names in messages.
quote_all <- function(x) {
  paste(sprintf("'%s'", x), collapse = ", ")
}

# One label quoted as messages show it, or NA.
show_label <- function(label) {
  if (is.na(label)) "NA" else sprintf("'%s'", label_text(label))
}

# The place of a bad row or cell, as every message names it: "unit 'u1',
# coder 'ann'", after "row 3: " where the data frame row is known. Each reader
# of the data passes a function `place(i)` that names the place of its i-th
# record or cell; first_place() adds it to a message about the first of many.
unit_coder_place <- function(unit, coder, row = NULL) {
  place <- sprintf("unit '%s', coder '%s'", label_text(unit), label_text(coder))
  if (is.null(row)) place else sprintf("row %d: %s", row, place)
}

# The place of record i of flat_study()'s records.
record_place <- function(records, i) {
  unit_coder_place(records$units[cell_unit(records$cell[i], length(records$coders))],
                   records$coders[cell_coder(records$cell[i], length(records$coders))],
                   records$row[i])
}

# " (first at <place>)", or "" without a `place` function.
first_place <- function(place, i) {
  if (is.null(place)) "" else paste0(" (first at ", place(i), ")")
}

# At most a few labels, quoted, for a warning.
few_labels <- function(labels, most = 4L) {
  shown <- quote_all(short_labels(utils::head(labels, most)))
  if (length(labels) > most) paste0(shown, " and ", length(labels) - most, " more") else shown
}
