# The conditions that tessary signals. Every error carries the class
# "tessary_error" and every warning "tessary_warning", each with a class for
# its kind in front, so that a caller (the agreement app, a script that fits
# many studies) catches what the package says about the data and lets any
# other error, a fault, surface as one. The kinds:
#
# Errors
#   tessary_input_error      the data or an argument is wrong; the message
#                            names the argument or the place in the data and
#                            shows the value (the default of abort());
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
# detected it; `fields` are added to the condition.
abort <- function(format, ..., class = "tessary_input_error", fields = list()) {
  stop(tessary_condition(c(class, "tessary_error", "error"), sprintf(format, ...), fields))
}

# Signals a warning of class `class` that carries the list `fields`, so that
# a caller such as the app can tell it apart and say it in its own words.
warn <- function(class, message, fields = list()) {
  warning(tessary_condition(c(class, "tessary_warning", "warning"), message, fields))
}

tessary_condition <- function(classes, message, fields) {
  structure(class = c(classes, "condition"), c(list(message = message, call = NULL), fields))
}
