# Argument checks shared by the exported functions. Each failure names the
# argument and shows what was given, so that nothing is coerced silently.

metric_names <- c("nominal", "ordinal", "interval", "ratio")

# Signals an error whose message is built with sprintf(), without the call of
# the internal helper that detected it.
abort <- function(format, ...) {
  stop(sprintf(format, ...), call. = FALSE)
}

# A short, quoted rendering of a user value for error messages.
show_value <- function(x) {
  if (is.null(x)) return("NULL")
  shown <- if (is.character(x) || is.factor(x)) sprintf("'%s'", x) else format(x)
  if (length(shown) > 5L) shown <- c(shown[1:5], "...")
  paste(shown, collapse = ", ")
}

# Quotes each element, for lists of names in messages.
quote_all <- function(x) {
  paste(sprintf("'%s'", x), collapse = ", ")
}

match_metric <- function(metric) {
  match_choice(metric, metric_names, "metric")
}

# One of `choices`, given in full or by a unique beginning (as match.arg()
# matches), for the argument `name`.
match_choice <- function(x, choices, name) {
  chosen <- if (is.character(x) && length(x) == 1L && !is.na(x)) pmatch(x, choices)
  if (!length(chosen) || is.na(chosen)) {
    abort("`%s` must be one of %s, not %s", name, quote_all(choices), show_value(x))
  }
  choices[chosen]
}

# `columns` is a named list of the arguments that name data frame columns.
check_column_names <- function(columns) {
  for (argument in names(columns)) {
    name <- columns[[argument]]
    if (!is.character(name) || length(name) != 1L || is.na(name)) {
      abort("`%s` must be one column name, not %s", argument, show_value(name))
    }
  }
}

check_sep <- function(sep) {
  if (!is.null(sep) && (!is.character(sep) || length(sep) != 1L || is.na(sep) || !nzchar(sep))) {
    abort("`sep` must be one non-empty string, or NULL to keep cells whole, not %s",
          show_value(sep))
  }
}

check_empty <- function(empty) {
  if (!is.null(empty) && !(is_label_vector(empty) && length(empty))) {
    abort(paste("`empty` must be NULL or the labels that stand for the empty set",
                "(such as \"none\" or NA), not %s"), show_value(empty))
  }
}

check_flag <- function(x, name) {
  if (!is.logical(x) || length(x) != 1L || is.na(x)) {
    abort("`%s` must be TRUE or FALSE, not %s", name, show_value(x))
  }
}

# The engine takes the thread count as a C int; a fraction would be truncated
# there, so only whole numbers are let through.
check_threads <- function(threads) {
  if (!is.numeric(threads) || length(threads) != 1L || is.na(threads) ||
      threads < 0 || threads != round(threads) || threads > .Machine$integer.max) {
    abort("`threads` must be a whole number >= 0 (0 = the OpenMP default), not %s",
          show_value(threads))
  }
}

# Each element of the named list `arguments` must be a numeric vector; the
# lengths and ranges are checked where the numbers are used.
check_numeric <- function(arguments) {
  for (name in names(arguments)) {
    if (!is.numeric(arguments[[name]])) {
      abort("`%s` must be numeric, not %s", name, show_value(arguments[[name]]))
    }
  }
}

# match.arg() on one string, with an error that names the argument `name`.
match_choice <- function(arg, choices, name) {
  tryCatch(match.arg(arg, choices), error = function(error) {
    abort("`%s` must be one of %s, not %s", name, quote_all(choices), show_value(arg))
  })
}
