# Alpha of each group of a codebook's data: one fit per variable of the
# codebook, or per batch, language or wave of a study, computed by
# set_alpha() on the group's rows and gathered in one object that reports
# them side by side.

# The fits of the groups of `data` by the columns `by`; `arguments` are the
# other arguments of set_alpha(), of which `metric`, `levels` and `empty` may
# be given per group (see group_settings()); `distance` is one for all groups.
set_alpha_by <- function(data, by, arguments) {
  if (!is.data.frame(data)) {
    abort("`by` needs `data` as a data frame (long or wide), not an object of class %s",
          quote_all(class(data)))
  }
  # The arguments shared by all groups are checked once: an error in them is
  # an error of the call, not a reason of each group.
  check_column_names(arguments[c("unit", "coder", "value")])
  check_by(by, data, unlist(arguments[c("unit", "coder", "value")]))
  check_sep(arguments$sep)
  check_run_settings(arguments$threads, arguments$boot, arguments$conf_level,
                     arguments$thresholds, arguments$seed, arguments$progress)
  if (!nrow(data)) abort("`data` has no rows to split by %s", quote_all(by))
  groups <- data_groups(data, by)
  settings <- list(
    metric = vapply(group_settings(arguments$metric, "metric", groups$names, "nominal"),
                    match_metric, ""),
    levels = group_settings(arguments$levels, "levels", groups$names, NULL, list_only = TRUE),
    empty = group_settings(arguments$empty, "empty", groups$names, NULL, list_only = TRUE))
  check_distance_settings(arguments$distance, settings$metric, arguments$method)
  codings <- data[setdiff(names(data), by)]
  results <- lapply(seq_along(groups$names), function(group) {
    group_arguments <- arguments
    group_arguments[names(settings)] <- lapply(settings, `[[`, group)
    group_fit(c(list(codings[groups$rows[[group]], , drop = FALSE]), group_arguments))
  })
  notes <- vapply(results, `[[`, "", "note")
  fits <- lapply(results, `[[`, "fit")
  names(fits) <- groups$names
  if (all(vapply(fits, is.null, NA))) {
    abort("no group of `data` could be fitted; the first, '%s': %s", groups$names[1], notes[1])
  }
  structure(list(groups = groups$values, fits = fits, metrics = unname(settings$metric),
                 distance = arguments$distance, notes = notes,
                 thresholds = sort(unique(arguments$thresholds))),
            class = "set_alpha_by")
}

# The groups of the rows of `data` by the columns `by`: their `values` (a
# data frame, one row per group, one column per `by` column), their `names`
# (see group_names()) and the `rows` of each. Groups are sorted as units are
# (see label_keys()): by the first column, then the second, ... A radix
# order of the rows by the columns' keys puts each group's rows together, in
# their order in `data`, and a group starts where any key changes: no key of
# a combination is computed, so none can overflow however many columns and
# values there are.
data_groups <- function(data, by) {
  keys <- lapply(unname(by), function(column) {
    label_keys(column_labels(data[[column]], column, "labels",
                             "needs a value in each `by` column"))
  })
  codes <- lapply(keys, `[[`, "key")
  sorted <- do.call(order, c(codes, method = "radix"))
  starts <- c(TRUE, Reduce(`|`, lapply(codes, function(code) diff(code[sorted]) != 0L)))
  first <- sorted[starts]
  values <- as.data.frame(lapply(keys, function(key) key$labels[key$key[first]]),
                          stringsAsFactors = FALSE, col.names = by, check.names = FALSE)
  list(values = values, names = group_names(values),
       rows = unname(split(sorted, cumsum(starts))))
}

# The name of each group: its values joined by ":" ("topic", "1:late"). When
# values that hold ":" would give two groups one name (("x:y", "z") and
# ("x", "y:z")), every value of every group is written as an R string in
# double quotes ("x:y":"z" and "x":"y:z"), a form that no two groups share.
group_names <- function(values) {
  texts <- unname(lapply(values, label_text))
  names <- do.call(paste, c(texts, sep = ":"))
  if (anyDuplicated(names)) {
    names <- do.call(paste, c(lapply(texts, encodeString, quote = "\""), sep = ":"))
  }
  names
}

# A setting of every group: `x` itself for all of them, or per group a named
# vector or list whose names are groups and whose one unnamed element, if
# any, holds for the groups not named. `metric` is per group when it has
# names or more than one element; `levels` and `empty` (`list_only`) only when
# they are a list, as their plain value is a vector. Groups without a setting
# take `default` (for `metric`, "nominal", the default of set_alpha()).
group_settings <- function(x, name, groups, default, list_only = FALSE) {
  per_group <- if (list_only) is.list(x) else !is.null(names(x)) || length(x) != 1L
  if (!per_group) return(rep(list(x), length(groups)))
  labels <- names(x)
  if (is.null(labels)) labels <- rep("", length(x))
  unnamed <- which(!nzchar(labels))
  if (length(unnamed) > 1L || anyDuplicated(labels[nzchar(labels)])) {
    abort(paste("`%s` for groups must name each group once, with at most one unnamed",
                "element for the others, such as c(\"nominal\", tone = \"ordinal\")"), name)
  }
  unknown <- setdiff(labels[nzchar(labels)], groups)
  if (length(unknown)) {
    abort("`%s` names %s, not a group; the groups are %s", name, quote_all(unknown),
          quote_all(groups))
  }
  if (length(unnamed)) default <- x[[unnamed]]
  settings <- rep(list(default), length(groups))
  named <- match(labels, groups)
  settings[named[!is.na(named)]] <- unname(as.list(x)[!is.na(named)])
  settings
}

# The fit of one group with the reason it has no alpha, if any: a group that
# cannot be fitted (such as one with a single coder) gives no fit, and one
# whose sets do not vary an alpha of NA, each with the message as its note.
group_fit <- function(arguments) {
  note <- NA_character_
  fit <- tryCatch(withCallingHandlers(do.call(set_alpha, arguments), warning = function(w) {
    note <<- conditionMessage(w)
    invokeRestart("muffleWarning")
  }), error = function(e) {
    note <<- conditionMessage(e)
    NULL
  })
  list(fit = fit, note = note)
}
