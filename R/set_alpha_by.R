# Alpha of each group of a codebook's data: one fit per variable of the
# codebook, or per batch, language or wave of a study, computed by
# set_alpha() on the group's rows and gathered in one object that reports
# them side by side.

# The fits of the groups of `data` by the columns `by`; `arguments` are the
# other arguments of set_alpha(), of which `metric`, `levels` and `empty` may
# be given per group (see group_settings()); `distance` is one for all groups.
set_alpha_by <- function(data, by, arguments) {
  check_by_data(data)
  # The arguments shared by all groups are checked once: an error in them is
  # an error of the call, not a reason of each group.
  check_column_names(arguments[c("unit", "coder", "value")])
  check_by(by, data, unlist(arguments[c("unit", "coder", "value")]))
  check_sep(arguments$sep)
  check_run_settings(arguments$threads, arguments$boot, arguments$conf_level,
                     arguments$thresholds, arguments$seed, arguments$progress)
  check_rows_to_split(data, by)
  groups <- data_groups(data, by)
  per_group <- list(
    metric = vapply(group_settings(arguments$metric, "metric", groups$names,
                                    formals(set_alpha)$metric),
                    match_metric, ""),
    levels = group_settings(arguments$levels, "levels", groups$names, NULL, list_only = TRUE),
    empty = group_settings(arguments$empty, "empty", groups$names, NULL, list_only = TRUE))
  check_distance_settings(arguments$distance, per_group$metric, arguments$method)
  pooled <- arguments$chance == "pooled"
  if (pooled) check_pooled_settings(per_group$metric, arguments$distance)
  arguments$thresholds <- sort(unique(arguments$thresholds))
  settings <- lapply(seq_along(groups$names), function(group) {
    replace(arguments, names(per_group), lapply(per_group, `[[`, group))
  })
  codings <- data[setdiff(names(data), by)]
  # Each group is read and measured, then the expected disagreements of
  # the groups that share a computation are taken in one call, then each
  # fit is completed: the same steps as set_alpha() on the group's rows.
  # Pooled groups are resampled together (see pooled_groups()), not each as
  # a study of its own.
  measured <- lapply(seq_along(groups$names), function(group) {
    rows <- groups$sorted[groups$first[group] + seq_len(groups$rows[group]) - 1L]
    setting <- settings[[group]]
    if (pooled) setting$boot <- 0
    noted_step(measured_fit(codings[rows, , drop = FALSE], setting))
  })
  results <- if (pooled) {
    pooled_groups(measured, settings)
  } else {
    own_chance_groups(measured, settings)
  }
  notes <- vapply(results, `[[`, "", "note")
  fits <- lapply(results, `[[`, "value")
  names(fits) <- groups$names
  check_group_fitted(fits, groups$names, notes)
  structure(list(groups = groups$values, fits = fits, metrics = unname(per_group$metric),
                 distance = arguments$distance, chance = arguments$chance, notes = notes,
                 thresholds = arguments$thresholds),
            class = "set_alpha_by")
}

# The groups of the rows of `data` by the columns `by`: their `values` (a
# data frame, one row per group, one column per `by` column), their `names`
# (see group_names()) and their rows: the rows of `data` ordered group by
# group (`sorted`), where each group's rows start (`first`) and how many it
# has (`rows`). Groups are sorted as units are (see label_keys()): by the
# first column, then the second, ... A radix order of the rows by the
# columns' keys puts each group's rows together, in their order in `data`,
# and a group starts where any key changes: no key of a combination is
# computed, so none can overflow however many columns and values there are.
data_groups <- function(data, by) {
  keys <- lapply(unname(by), function(column) {
    label_keys(column_labels(data[[column]], column, "labels",
                             "needs a value in each `by` column"))
  })
  codes <- lapply(keys, `[[`, "key")
  sorted <- do.call(order, c(codes, method = "radix"))
  first <- which(c(TRUE, Reduce(`|`, lapply(codes, function(code) diff(code[sorted]) != 0L))))
  values <- as.data.frame(lapply(keys, function(key) key$labels[key$key[sorted[first]]]),
                          stringsAsFactors = FALSE, col.names = by, check.names = FALSE)
  list(values = values, names = group_names(values), sorted = sorted, first = first,
       rows = diff(c(first, length(sorted) + 1L)))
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
  check_group_names(labels, groups, name)
  unnamed <- which(!nzchar(labels))
  if (length(unnamed)) default <- x[[unnamed]]
  settings <- rep(list(default), length(groups))
  named <- match(labels, groups)
  settings[named[!is.na(named)]] <- unname(as.list(x)[!is.na(named)])
  settings
}

# One step of a group's fit: the `value` of `code`, or NULL when it stops
# with an error of the package about the group's data (class
# "tessary_error"), and the `note` that tells why a group has no alpha: the
# message of that error or of the last warning (such as that the group's sets
# do not vary), else `note` as it was. Any other error is a fault (of the
# package, or of R: memory, a native error) and stops the call: it must not
# pass for a property of the group's data. The native engine's own errors
# are such faults, since its arguments are checked before it is called
# (see enumeration_beyond()).
noted_step <- function(code, note = NA_character_) {
  value <- tryCatch(withCallingHandlers(code, warning = function(w) {
    note <<- conditionMessage(w)
    invokeRestart("muffleWarning")
  }), tessary_error = function(e) {
    note <<- conditionMessage(e)
    NULL
  })
  list(value = value, note = note)
}

# The results of the groups (a `value` and a `note` each) under their own
# chance model, from their steps of measured_fit() (`measured`) and their
# `settings`: each fit completed as set_alpha() completes it, the expected
# disagreements that share a computation taken together.
own_chance_groups <- function(measured, settings) {
  expected <- groups_expected(lapply(measured, `[[`, "value"), settings)
  lapply(seq_along(measured), function(group) {
    partial <- measured[[group]]
    if (is.null(partial$value)) return(partial)
    noted_step({
      point <- expected[[group]]
      if (is.null(point)) point <- fit_point_expected(partial$value, settings[[group]])
      completed_fit(partial$value, point, settings[[group]])
    }, partial$note)
  })
}

# The expected disagreements of the groups' measured fits (`measured`, from
# measured_fit(), NULL for a group that failed) that can be computed
# together, as counts_expected() gives them, and NULL for the others, which
# completed_fit() computes alone: the nominal groups whose own call would
# take the polynomial method go in one call of counts_expected(), where the
# fixed cost of a call is paid once rather than per group. Each gets the
# same number as alone: the polynomial method computes every row of a batch
# by the same operations as that row alone, and the values and set sizes
# that a group lacks (frequency 0) leave its products as they were; the
# nominal distances do not read the numbers of the values.
groups_expected <- function(measured, settings) {
  expected <- vector("list", length(measured))
  nominal <- which(vapply(seq_along(measured), function(group) {
    !is.null(measured[[group]]) && is.null(measured[[group]]$fit) &&
      is.null(measured[[group]]$measured$metric$differences)
  }, NA))
  if (length(nominal) < 2L) return(expected)
  counts <- lapply(measured[nominal], function(partial) partial$measured$counts)
  metric <- measured[[nominal[1L]]]$measured$metric
  frequencies <- padded_rows(lapply(counts, `[[`, "frequencies"))
  size_counts <- padded_rows(lapply(counts, `[[`, "size_counts"))
  methods <- study_methods(frequencies, size_counts, lengths(lapply(counts, `[[`, "frequencies")),
                           metric, settings[[1L]]$method)
  batched <- methods == "polynomial"
  if (sum(batched) < 2L) return(expected)
  computed <- counts_expected(frequencies[batched, , drop = FALSE],
                              size_counts[batched, , drop = FALSE], metric,
                              seq_len(ncol(frequencies)), "polynomial", settings[[1L]]$threads,
                              settings[[1L]]$progress)
  expected[nominal[batched]] <- lapply(computed$expected, function(value) {
    list(expected = value, method = computed$method)
  })
  expected
}

# The vectors `x` as the rows of a matrix, each filled up with zeros to the
# length of the longest.
padded_rows <- function(x) {
  width <- max(lengths(x))
  t(vapply(x, function(row) c(as.numeric(row), numeric(width - length(row))), numeric(width)))
}
