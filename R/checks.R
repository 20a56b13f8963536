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
  shown <- if (is.character(x) || is.factor(x)) sprintf("'%s'", x) else format(x, trim = TRUE)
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

method_names <- c("auto", "enumerate", "polynomial")

# The `method` argument: its default, the vector of all methods, is "auto".
match_method <- function(method) {
  if (identical(method, method_names)) return("auto")
  match_choice(method, method_names, "method")
}

# `columns` is a named list of the arguments that name data frame columns;
# `unit` and `coder` may be NULL, for a table labelled by its row names.
check_column_names <- function(columns) {
  for (argument in names(columns)) {
    name <- columns[[argument]]
    if (is.null(name) && argument %in% c("unit", "coder")) next
    if (!is.character(name) || length(name) != 1L || is.na(name)) {
      abort("`%s` must be one column name%s, not %s", argument,
            if (argument == "value") "" else " (or NULL for the row names of a table)",
            show_value(name))
    }
  }
}

# Column names given without quotes, set_alpha(d, unit = item_id), are
# evaluated as objects that mostly do not exist. An argument of `arguments`
# written as a bare name that names no object is an error that shows the
# call with the name quoted, not R's "object 'item_id' not found".
check_quoted_columns <- function(call, arguments, env) {
  bare <- arguments[vapply(arguments, function(argument) {
    is.symbol(call[[argument]]) &&
      tryCatch({
        get(argument, envir = env)
        FALSE
      }, error = function(e) TRUE)
  }, NA)]
  if (!length(bare)) return(invisible())
  for (argument in bare) call[[argument]] <- as.character(call[[argument]])
  if (identical(names(call)[2], "data")) names(call)[2] <- ""
  abort("column names go in quotes: %s %s here. Write:\n  %s",
        paste(sprintf("`%s = %s`", bare, vapply(bare, function(a) call[[a]], "")),
              collapse = ", "),
        if (length(bare) == 1L) "names a column, not an object" else "name columns, not objects",
        paste(deparse(call, width.cutoff = 500L), collapse = " "))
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
# there, so only whole numbers are let through, and no more than max_threads().
# NULL leaves the count to the size of the work (see resolve_threads()).
check_threads <- function(threads) {
  most <- max_threads()
  if (!is.null(threads) && (!is_count(threads) || threads > most)) {
    abort(paste("`threads` must be a whole number from 0 to %d (0 = the OpenMP default)",
                "or NULL (by the size of the work), not %s"), most, show_value(threads))
  }
}

# NULL shows progress only where it helps (see resolve_progress()).
check_progress <- function(progress) {
  if (!is.null(progress)) check_flag(progress, "progress")
}

# The most threads a call may ask for, as the engine counts them: 1024, or the
# OpenMP runtime's thread limit when that is lower. More threads only add
# overhead, and the runtime ends the whole R process when it cannot create the
# threads it was asked for. The runtime reads its limit from OMP_THREAD_LIMIT
# (a whole number of at least 1) when it starts.
max_threads <- function() {
  limit <- suppressWarnings(as.numeric(Sys.getenv("OMP_THREAD_LIMIT")))
  if (!is_count(limit) || limit < 1) return(1024L)
  as.integer(min(limit, 1024))
}

# Whether `x` is a single whole number from 0 to the largest C int.
is_count <- function(x) {
  is.numeric(x) && length(x) == 1L && is_whole(x)
}

# Whether every element is a whole number from 0 to the largest C int (so
# that it converts to a C int unchanged); FALSE for NA.
is_whole <- function(x) {
  !is.na(x) & x >= 0 & x <= .Machine$integer.max & x == round(x)
}

check_count <- function(x, name) {
  if (!is_count(x)) abort("`%s` must be a whole number >= 0, not %s", name, show_value(x))
}

# `x` must be a numeric vector of whole numbers >= 0.
check_counts <- function(x, name) {
  bad <- !is_whole(x)
  if (any(bad)) {
    abort("`%s` must hold whole numbers >= 0, not %s", name, show_value(x[bad]))
  }
}

# `x` must be a numeric vector of numbers >= 0 (no NA).
check_not_negative <- function(x, name) {
  bad <- is.na(x) | x < 0
  if (any(bad)) abort("`%s` must hold numbers >= 0, not %s", name, show_value(x[bad]))
}

# `x` must be NULL or a single number (NA included).
check_number_or_null <- function(x, name) {
  if (!is.null(x) && (!is.numeric(x) || length(x) != 1L)) {
    abort("`%s` must be a single number, not %s", name, show_value(x))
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
