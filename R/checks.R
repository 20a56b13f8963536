# Every check of what a caller or a file passes to the package, in one place.
# Each failure names the argument (or the place in the data or the file) and
# shows what was given, so that nothing is coerced silently; each raises an
# input error of R/conditions.R unless it says otherwise. The readers and the
# computation call these checks where they meet the values. In order:
#   the arguments of the exported functions (metrics, methods, distances,
#     columns, counts and options, fits and their methods, `by`, the
#     expected disagreement's arguments);
#   the groups of `by`;
#   read_annotations()'s arguments and the contents of annotation exports
#     (Label Studio tasks, records, the files themselves);
#   the coding data as the readers of R/input_*.R meet it, and its
#     categories and `levels`;
#   the labels of the data (valid text, label columns).
# A check is check_*() (it returns when the value is good) or refuse_*() (the
# caller found the fault; it only builds the error).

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

# "set" is the set-valued coefficient; the others take each whole set as one
# label of the classical (single-valued) alpha (see whole_set_distance()).
distance_names <- c("set", "masi", "jaccard", "exact")

# The `distance` argument: its default, the vector of all distances, is "set".
match_distance <- function(distance) {
  if (identical(distance, distance_names)) return("set")
  match_choice(distance, distance_names, "distance")
}

# The whole-set distances compare sets as labels: they are nominal (every two
# different labels differ by 1), and their expected disagreement has no method
# to choose. `metric` may hold the metric name of each group of `by`.
check_distance_settings <- function(distance, metric, method) {
  if (distance == "set") return(invisible())
  graded <- !vapply(metric, labels_only, NA)
  if (any(graded)) {
    abort(paste("`distance = \"%s\"` takes each whole set as one label, which needs",
                "`metric = \"nominal\"`, not %s; the other metrics compare the categories",
                "inside the sets (`distance = \"set\"`)"),
          distance, show_value(unique(metric[graded])))
  }
  if (method != "auto") {
    abort(paste("`method` chooses how the set-valued expected disagreement is computed;",
                "with `distance = \"%s\"` there is no method to choose: leave `method` at",
                "\"auto\", not %s"), distance, show_value(method))
  }
}

# A diagnostic of the categories inside the sets has nothing to say about a
# fit that takes each whole set as one label.
check_set_valued_fit <- function(fit, diagnostic) {
  if (is_whole_set_fit(fit)) {
    abort(paste("%s() is about the categories inside the sets, for the set-valued",
                "coefficient (`distance = \"set\"`); `fit` takes each whole set as one",
                "label (`distance = \"%s\"`)"), diagnostic, fit$distance)
  }
}

# Whether `fit` takes each whole set as one label.
is_whole_set_fit <- function(fit) {
  fit_distance(fit) != "set"
}

# The distance of `fit`: a fit saved before the distances existed has none and
# is set-valued.
fit_distance <- function(fit) {
  if (is.null(fit$distance)) "set" else fit$distance
}

# Alpha is computed from units coded by two or more coders.
check_pairable_sets <- function(pairable_sets) {
  if (pairable_sets < 2L) {
    abort("alpha needs a unit coded by at least two coders; no unit of `data` has two codings")
  }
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

# `x` must be a numeric vector of finite numbers >= 0: an infinite weight or
# frequency has no expected disagreement (the sums of the weighted pairs are
# infinite or NaN).
check_finite_not_negative <- function(x, name) {
  bad <- !is.finite(x) | x < 0
  if (any(bad)) abort("`%s` must hold finite numbers >= 0, not %s", name, show_value(x[bad]))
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

# formatC() fails on NA with an obscure message and prints a string such as
# "a" with 324 decimals; beyond 15 a double holds no more decimals to show,
# and with none a coefficient of 0.687 would read "1".
check_digits <- function(digits) {
  if (!is.numeric(digits) || length(digits) != 1L || is.na(digits) || digits < 1 ||
      digits > 15 || digits != round(digits)) {
    abort("`digits` must be a whole number from 1 to 15, not %s", show_value(digits))
  }
}

# alpha is the only parameter; confint() takes it by name or by position.
check_parm <- function(parm) {
  if (!identical(parm, "alpha") &&
      !(is.numeric(parm) && length(parm) == 1L && !is.na(parm) && parm == 1)) {
    abort("`parm` must be 'alpha' or 1 (the only parameter), not %s", show_value(parm))
  }
}

# `fit` must be a result of set_alpha(): the diagnostics recompute from the
# study and the settings it keeps.
check_fit <- function(fit) {
  if (!inherits(fit, "set_alpha")) {
    abort("`fit` must be a result of set_alpha(), not an object of class %s",
          quote_all(class(fit)))
  }
}

# A method's `...` holds what the generic passes on; an argument there that
# the method does not read (`conf_level` for `level`) would be dropped
# silently, so it is an error that names what the method `takes`.
check_no_extras <- function(method, takes, ...) {
  if (!...length()) return(invisible())
  given <- names(list(...))
  if (is.null(given)) given <- rep("", ...length())
  given <- ifelse(nzchar(given), paste0("`", given, "`"), "an unnamed argument")
  abort("%s() takes %s, not %s", method, takes, paste(unique(given), collapse = ", "))
}

# `conf.level` of tidy() sets the level of the interval of alpha only: the
# diagnostics' intervals are at the level of the fit.
check_tidy_level <- function(conf.level, what) {
  if (!is.null(conf.level) && what != "alpha") {
    abort("`conf.level` sets the interval of alpha, for `what = \"alpha\"`, not of %s",
          show_value(what))
  }
}

# `parm` of confint() for groups: group names or positions.
check_group_parm <- function(parm, x) {
  groups <- names(x$fits)
  positions <- if (is.character(parm)) {
    match(parm, groups)
  } else if (is.numeric(parm) && all(parm == round(parm), na.rm = TRUE)) {
    ifelse(parm >= 1 & parm <= length(groups), parm, NA)
  }
  if (!length(parm) || is.null(positions) || anyNA(positions)) {
    abort("`parm` must name groups or give their positions; the groups are %s, not %s",
          quote_all(groups), show_value(parm))
  }
  positions
}

# The chance model of set_alpha(by = ): "group" or "pooled"; the default,
# both, is "group". Without `by` there is nothing to pool.
match_chance <- function(chance, by) {
  if (identical(chance, c("group", "pooled"))) return("group")
  chance <- match_choice(chance, c("group", "pooled"), "chance")
  if (chance == "pooled" && is.null(by)) {
    abort("`chance = \"pooled\"` pools the groups of `by`, which is NULL")
  }
  chance
}

# Pooled groups share one chance model, of one metric, over the categories
# inside the sets.
check_pooled_settings <- function(metric, distance) {
  if (length(unique(metric)) > 1L) {
    abort(paste("`chance = \"pooled\"` compares the groups under one chance model, of one",
                "metric, not %s; compare groups of several metrics under their own",
                "(`chance = \"group\"`)"), quote_all(unique(metric)))
  }
  if (distance != "set") {
    abort("`chance = \"pooled\"` needs `distance = \"set\"`, not %s", show_value(distance))
  }
}

# Pooled groups of an ordered metric whose categories are not numbers share
# one order of the categories: the same levels, in the same order.
check_pooled_order <- function(levels) {
  if (!all(vapply(levels, identical, NA, levels[[1L]]))) {
    abort(paste("`chance = \"pooled\"` with the ordinal metric needs one order of the",
                "categories for all groups: give one `levels` for all of them, or",
                "ordered factor or numeric categories"))
  }
}

# `conf.level` is broom's spelling of `conf_level`: either may be given, not
# both. `default` tells whether `conf_level` was left at its default.
broom_conf_level <- function(conf_level, conf.level, default) {
  if (is.null(conf.level)) return(conf_level)
  if (!default) {
    abort("give the level once, as `conf_level` or `conf.level`, not both (%s and %s)",
          show_value(conf_level), show_value(conf.level))
  }
  conf.level
}

check_min_units <- function(min_units) {
  if (!is_count(min_units) || min_units < 1) {
    abort("`min_units` must be a whole number >= 1, not %s", show_value(min_units))
  }
}

# How many pairs confused_pairs() lists: a count of at least one, or Inf
# for all of them.
check_pair_count <- function(n) {
  if (!identical(n, Inf) && (!is_count(n) || n < 1)) {
    abort("`n` must be a whole number >= 1, or Inf for all pairs, not %s", show_value(n))
  }
}

# The number of replicates is a count: a fraction would be truncated
# silently by seq_len().
check_boot <- function(boot) {
  if (!is_count(boot)) {
    abort("`boot` must be a whole number >= 0 (0 = no bootstrap), not %s", show_value(boot))
  }
}

# The level of an interval, passed as `name`.
check_conf_level <- function(conf_level, name = "conf_level") {
  if (!is.numeric(conf_level) || length(conf_level) != 1L || is.na(conf_level) ||
      conf_level <= 0 || conf_level >= 1) {
    abort("`%s` must be one number between 0 and 1 (exclusive), not %s", name,
          show_value(conf_level))
  }
}

# The thresholds that the shares of replicates below are reported for: any
# finite numbers, kept sorted and once each.
check_thresholds <- function(thresholds) {
  if (!is.numeric(thresholds) || !length(thresholds) || !all(is.finite(thresholds))) {
    abort("`thresholds` must be one or more finite numbers, such as c(0.667, 0.8), not %s",
          show_value(thresholds))
  }
}

# set.seed() truncates a fraction and turns a string into NA with a warning;
# neither is a reproducible seed.
check_seed <- function(seed) {
  if (is.null(seed)) return(invisible())
  if (!is.numeric(seed) || length(seed) != 1L || is.na(seed) || seed != round(seed) ||
      abs(seed) > .Machine$integer.max) {
    abort("`seed` must be NULL or one whole number, not %s", show_value(seed))
  }
}

# `by` names one or more columns of `data` that are not the unit, coder or
# value column.
check_by <- function(by, data, columns) {
  if (!is.character(by) || !length(by) || anyNA(by) || anyDuplicated(by)) {
    abort("`by` must be NULL or the names of one or more columns, not %s", show_value(by))
  }
  absent <- setdiff(by, names(data))
  if (length(absent)) {
    abort("`by` names %s, not a column of `data`; the columns are %s", quote_all(absent),
          quote_all(names(data)))
  }
  taken <- intersect(by, columns)
  if (length(taken)) {
    abort("`by` must not name the unit, coder or value column (%s)", quote_all(taken))
  }
}

# A metric whose differences are divided by a scale taken from the
# frequencies (the ordinal positions, the range of the numbers used) needs
# that scale above 0 once the two sets hold different categories; `scale`
# is category_scale() of the categories.
check_difference_range <- function(metric, frequencies, scale, categories) {
  if (is.null(metric$scale_needs) ||
      length(unique(scale$index[seq_along(categories)])) < 2L) {
    return(invisible())
  }
  parameters <- metric_parameters(length(frequencies), frequencies, scale$values)
  if (!isTRUE(metric$scale(parameters) > 0)) {
    abort("the %s distance needs %s, not %s", metric$name, metric$scale_needs,
          show_value(frequencies))
  }
}

# A column name that `data` holds twice would be read from its first column
# alone.
check_unique_columns <- function(data, columns) {
  repeated <- columns[vapply(columns, function(name) sum(names(data) == name) > 1L, NA)]
  if (length(repeated)) {
    abort("`data` has %d columns named '%s'; give each column a name of its own",
          sum(names(data) == repeated[1]), repeated[1])
  }
}

# Stops at the first argument that is not what the expected disagreement is
# defined for, naming it, so that both methods only ever see valid input.
# `given` holds the metric parameters as passed (NULL where derived).
check_disagreement_arguments <- function(n_values, c_sizes, k_sizes, frequencies,
                                         c_size_weights, k_size_weights, metric, values,
                                         frequency_offset, given) {
  # n_values first: the default `values` are built from it.
  check_count(n_values, "n_values")
  check_count(frequency_offset, "frequency_offset")
  check_numeric(list(c_sizes = c_sizes, k_sizes = k_sizes, frequencies = frequencies,
                     c_size_weights = c_size_weights, k_size_weights = k_size_weights,
                     values = values))
  check_counts(c_sizes, "c_sizes")
  check_counts(k_sizes, "k_sizes")
  per_pair <- lengths(list(c_sizes, k_sizes, c_size_weights, k_size_weights))
  if (any(per_pair != per_pair[1])) {
    abort(paste("`c_sizes`, `k_sizes`, `c_size_weights` and `k_size_weights` need one entry",
                "per size pair each, not %s entries"), paste(per_pair, collapse = ", "))
  }
  check_finite_not_negative(frequencies, "frequencies")
  check_finite_not_negative(c_size_weights, "c_size_weights")
  check_finite_not_negative(k_size_weights, "k_size_weights")
  needed <- frequency_offset + n_values
  if (length(frequencies) < needed) {
    abort("`frequencies` has %d entries; %d values with `frequency_offset` %d need %s",
          length(frequencies), n_values, frequency_offset, format(needed))
  }
  if (length(values) != n_values) {
    abort("`values` has %d entries for %d values; give one per value", length(values), n_values)
  }
  for (name in names(given)) check_number_or_null(given[[name]], name)
  check_metric_numbers(values, metric, "`values`")
}

# A metric whose differences are rescaled to the range of the values in use
# (the interval metric) divides by interval_max - interval_min, which must be
# above 0 once two values are in use (weight frequency above 0): with one
# value or none no difference is ever weighted.
check_interval_range <- function(metric, parameters, weight_frequencies) {
  if (metric$reweighted != "rescaled" || sum(weight_frequencies > 0) < 2L) return(invisible())
  if (!isTRUE(parameters$interval_max > parameters$interval_min)) {
    abort(paste("`interval_max` must be above `interval_min` when two or more values are in",
                "use, not %s and %s"),
          show_value(parameters$interval_max), show_value(parameters$interval_min))
  }
}

# Enumeration asked for where it cannot run (`beyond`, see
# enumeration_beyond()): more C-K pairs than it counts, or products of
# frequencies that overflow.
refuse_enumeration <- function(beyond) {
  if (beyond == "pairs") {
    abort(paste("enumeration would weigh more than 2^62 pairs of sets here (the sets are",
                "large beside the number of categories); use method = \"polynomial\""))
  }
  abort(paste("`frequencies` this large (or small) overflow the products of frequencies",
              "that enumeration weighs the pairs with; use method = \"polynomial\""))
}

# The arguments of set_alpha() that say how a fit runs (threads, bootstrap,
# interval, thresholds, seed, progress), checked alike for one fit and for
# the groups of `by`.
check_run_settings <- function(threads, boot, conf_level, thresholds, seed, progress) {
  check_threads(threads)
  check_boot(boot)
  check_conf_level(conf_level)
  check_thresholds(thresholds)
  check_seed(seed)
  check_progress(progress)
}

# The groups of `by` (R/set_alpha_by.R, R/set_alpha_by_methods.R).

check_by_data <- function(data) {
  if (!is.data.frame(data)) {
    abort("`by` needs `data` as a data frame (long or wide), not an object of class %s",
          quote_all(class(data)))
  }
}

check_rows_to_split <- function(data, by) {
  if (!nrow(data)) abort("`data` has no rows to split by %s", quote_all(by))
}

# A setting per group (the argument `name`) names each of the `groups` at
# most once (`labels`, its names, "" for none), with at most one unnamed
# element.
check_group_names <- function(labels, groups, name) {
  if (sum(!nzchar(labels)) > 1L || anyDuplicated(labels[nzchar(labels)])) {
    abort(paste("`%s` for groups must name each group once, with at most one unnamed",
                "element for the others, such as c(\"nominal\", tone = \"ordinal\")"), name)
  }
  unknown <- setdiff(labels[nzchar(labels)], groups)
  if (length(unknown)) {
    abort("`%s` names %s, not a group; the groups are %s", name, quote_all(unknown),
          quote_all(groups))
  }
}

# `fits` (NULL for a group that failed) holds a fit; `notes` say why not.
check_group_fitted <- function(fits, groups, notes) {
  if (all(vapply(fits, is.null, NA))) {
    abort("no group of `data` could be fitted; the first, '%s': %s", groups[1], notes[1])
  }
}

# `i` of `[[` as a list of `by` values (`columns`, the `by` columns) ...
check_group_values <- function(values, columns) {
  if (is.null(names(values)) || !setequal(names(values), columns) ||
      anyDuplicated(names(values)) || any(lengths(values) != 1L)) {
    abort("`i` as a list must give one value of each `by` column (%s), not %s",
          quote_all(columns), values_text(values))
  }
}

# ... gives the values of a group (`group`, its position, NA for none) ...
check_group_found <- function(group, values, groups) {
  if (is.na(group)) {
    abort("`i` gives %s, the values of no group; the groups are %s", values_text(values),
          quote_all(groups))
  }
}

# ... and otherwise names a group or gives its position.
check_group_index <- function(i, groups) {
  known <- if (is.character(i)) {
    length(i) == 1L && i %in% groups
  } else {
    is.numeric(i) && length(i) == 1L && !is.na(i) && i >= 1 && i <= length(groups)
  }
  if (!known) {
    abort("`i` must name a group or give its position; the groups are %s, not %s",
          quote_all(groups), show_value(i))
  }
}

# The plot of groups draws the groups; the other plots are of one fit, such
# as that of the group `example`.
check_groups_plot_type <- function(type, example) {
  if (type != "groups") {
    abort(paste("`type = \"%s\"` draws one fit: plot a group's, such as",
                "plot(x[[\"%s\"]], type = \"%s\"); the plot of the groups is",
                "`type = \"groups\"`"), type, example, type)
  }
}

# The file, folder or zip archive of read_annotations().
check_annotation_path <- function(path) {
  if (!is.character(path) || length(path) != 1L || is.na(path) || !nzchar(path)) {
    abort("`path` must be the name of one file, folder or zip archive, not %s",
          show_value(path))
  }
  if (!file.exists(path)) abort("`path` names '%s', which does not exist", path)
}

# A field named by read_annotations(): NULL or one name.
check_field_name <- function(field, name) {
  if (!is.null(field) && (!is.character(field) || length(field) != 1L || is.na(field) ||
                          !nzchar(field))) {
    abort("`%s` must be NULL (to look the field up) or one field name, not %s", name,
          show_value(field))
  }
}

# The label fields (or controls) of read_annotations(): NULL, or distinct
# names, named where the user names the variables.
check_value_fields <- function(value) {
  if (!is.null(value) && (!is.character(value) || !length(value) || anyNA(value) ||
                          !all(nzchar(value)) || anyDuplicated(value))) {
    abort(paste("`value` must be NULL (to look the field up) or the names of one or more",
                "distinct fields, not %s"), show_value(value))
  }
}

# The arguments of read_annotations() that the format `kind` has no use
# for are errors rather than silently ignored.
check_annotation_arguments <- function(kind, given, predictions) {
  read_as <- c(label_studio = "a Label Studio export", json = "a JSON array of records",
               jsonl = "JSON lines", per_annotator = "one file per annotator")[[kind]]
  unused <- switch(kind, label_studio = c("unit", "coder"), per_annotator = "coder",
                   character())
  named <- unused[!vapply(given[unused], is.null, NA)]
  if (length(named)) {
    abort("`%s` must be NULL for %s, whose %s, not %s", named[1L], read_as,
          if (kind == "label_studio") {
            "tasks are the units and annotators the coders"
          } else {
            "coders are the files' names"
          }, show_value(given[[named[1L]]]))
  }
  if (predictions && kind != "label_studio") {
    abort("`predictions` must be FALSE for %s: only Label Studio exports hold predictions",
          read_as)
  }
}

# The suggested packages that `what` ("the agreement app") needs: an error of
# class "tessary_missing_package" that names those not installed and how to
# install them.
check_installed <- function(packages, what) {
  missing <- packages[!vapply(packages, requireNamespace, NA, quietly = TRUE)]
  if (!length(missing)) return(invisible())
  one <- length(missing) == 1L
  quoted <- paste0("\"", missing, "\"", collapse = ", ")
  abort("%s needs the package%s %s: install %s with install.packages(%s)", what,
        if (one) "" else "s", quote_all(missing), if (one) "it" else "them",
        if (one) quoted else sprintf("c(%s)", quoted),
        class = "tessary_missing_package", fields = list(packages = missing))
}

# An option that must be one positive number (`what` says of what), named in
# the message as `name`.
check_positive_option <- function(value, name, what = "number") {
  if (!is.numeric(value) || length(value) != 1L || is.na(value) || value <= 0) {
    abort("%s must be one positive %s, not %s", name, what, show_value(value))
  }
}

# A fit asked for its bootstrap (the argument `name`) must hold one;
# `lacking` and `otherwise` complete the message.
check_bootstrapped <- function(fit, name, lacking = "", otherwise = "") {
  if (is.null(fit$bootstrap)) {
    abort(paste("`%s` holds no bootstrap replicates%s; compute it with",
                "set_alpha(..., boot = 1000), for instance%s"), name, lacking, otherwise)
  }
}

# A histogram of the replicates needs one that is defined.
check_defined_replicates <- function(replicates) {
  if (all(is.na(replicates))) {
    abort("every one of the %d bootstrap replicates is undefined; there is nothing to plot",
          length(replicates))
  }
}

# The plot of the categories needs a category whose alpha is defined; `table`
# is category_agreement() of the fit.
check_categories_vary <- function(table) {
  if (any(!is.na(table$alpha))) return(invisible())
  if (!any(table$sets > 0)) {
    abort("no pairable set of `x` holds a category (every one is empty); %s",
          "no category has an alpha to plot")
  }
  abort("no category of `x` varies (each is held by every pairable set or by none); %s",
        "no category has an alpha to plot")
}

# The plot of the coders needs two coders with an alpha; `table` is
# coder_agreement(pairs = TRUE) of the fit with `min_units`.
check_coder_pairs_vary <- function(table, min_units) {
  if (all(is.na(table$alpha))) {
    abort("no two coders of `x` have an alpha (they share no unit whose sets vary%s)",
          if (min_units > 1) sprintf(", or fewer than %d units", min_units) else "")
  }
}

# A set of set_distance() (the argument `name`): a vector of categories
# without NA; NULL is the empty set.
check_set <- function(set, name) {
  if (!is.null(set) && (!is_label_vector(set) || anyNA(set))) {
    abort(paste("`%s` must be a vector of categories (numbers, strings or a factor)",
                "without NA, not %s"), name, show_value(set))
  }
}

# The `frequencies` of set_distance() for the categories `levels`: needed by
# the ordinal metric, finite numbers >= 0, one per level, or named by the
# levels.
check_level_frequencies <- function(frequencies, levels, metric) {
  if (is.null(frequencies)) {
    if (metric$reweighted == "recomputed") {
      abort(paste("the %s distance depends on how often each category is used;",
                  "give `frequencies`"), metric$name)
    }
    return(invisible())
  }
  if (!is.numeric(frequencies) || !all(is.finite(frequencies)) || any(frequencies < 0)) {
    abort("`frequencies` must be finite numbers >= 0, not %s", show_value(frequencies))
  }
  if (!is.null(names(frequencies))) {
    unnamed <- !as.character(levels) %in% names(frequencies)
    if (any(unnamed)) abort("`frequencies` has no entry named %s", quote_all(levels[unnamed]))
  } else if (length(frequencies) != length(levels)) {
    abort("`frequencies` has %d entries for %d levels; give one per level",
          length(frequencies), length(levels))
  }
}

# The ratio metric compares two numbers by their ratio, which a scale keeps
# only while the numbers stay in the normal range of doubles: below it they
# lose their precision or become 0, and 0 beside 0 has no ratio. A number
# that the scale pushes there is harmless beside numbers 2^53 times larger or
# more (their ratio difference is 1 either way), but beside a smaller number,
# or a close one, it is an error rather than a wrong difference.
check_ratio_span <- function(metric, numbers, scale) {
  if (metric$needs != "not_negative" || scale == 1) return(invisible())
  sorted <- sort(unique(numbers[numbers >= 0]))
  lost <- which(sorted > 0 & sorted * scale < .Machine$double.xmin)
  near <- lost[lost > 1L | c(sorted[-1L], Inf)[lost] < sorted[lost] * 2^53]
  if (length(near)) {
    at <- near[1]
    partner <- sorted[if (at > 1L) at - 1L else at + 1L]
    abort(paste("the ratio metric cannot compare %s with %s beside %s in double precision:",
                "the large number forces a scale at which the small ones lose their ratio;",
                "leave out or round the smallest numbers"),
          label_text(sorted[at]), label_text(partner), label_text(max(sorted)))
  }
}

# The contents of annotation exports, checked as read_annotations() reads
# them: each error names the file and the place in it (`place(i)`).

# Stops at the first element of `objects` that is not a JSON object.
check_objects <- function(objects, place) {
  # jsonlite gives names to objects alone, {} included.
  bad <- which(vapply(lapply(objects, names), is.null, NA))
  if (length(bad)) abort("%s is %s, not an object", place(bad[1L]), json_kind(objects[[bad[1L]]]))
}

# Stops at the first element of `arrays` that is not a JSON array.
check_arrays <- function(arrays, place, name) {
  bad <- which(!vapply(arrays, function(x) is.list(x) && is.null(names(x)), NA))
  if (length(bad)) {
    abort("the %s of %s is %s, not an array", name, place(bad[1L]), json_kind(arrays[[bad[1L]]]))
  }
}

# One file per annotator: two files with the same name would be one coder.
check_distinct_files <- function(names, path) {
  repeated <- unique(names[duplicated(names)])
  if (length(repeated)) {
    abort(paste("'%s' holds several files named '%s' (in different folders); each annotator",
                "needs a file of its own name"), path, repeated[1L])
  }
}

# One annotation per task and annotator (and one prediction per task and
# model): two are most likely drafts or repeated submissions exported
# together, and keeping either would choose silently which counts.
check_one_entry <- function(task, coder, model, task_place) {
  repeated <- which(duplicated(data.frame(task, coder)))
  if (!length(repeated)) return(invisible())
  first <- repeated[1L]
  who <- if (is.na(model[first])) "annotator" else "model"
  abort(paste("%s has %d annotations by the %s '%s', and %d task(s) of the file have such",
              "repeats; read_annotations() takes one set per task, coder and control. Export",
              "only the submitted annotations, or delete the extra ones, so that each",
              "annotator has one annotation per task."),
        task_place(task[first]), sum(task == task[first] & coder == coder[first]), who,
        label_text(coder[first]), length(unique(task[repeated])))
}

# The parts of a Label Studio export (R/annotation_label_studio.R).

# The `annotations` or `predictions` (`field`) of each task: an array or
# absent.
check_entry_arrays <- function(lists, field, task_place) {
  bad <- which(!vapply(lists, function(x) is.null(x) || (is.list(x) && is.null(names(x))), NA))
  if (length(bad)) {
    abort("the %s of %s are %s, not an array", field, task_place(bad[1L]),
          json_kind(lists[[bad[1L]]]))
  }
}

# The annotator of each annotation (`given`, its completed_by reduced to a
# user id or email): one label; `place(i)` names annotation i's task.
check_annotators <- function(given, place) {
  bad <- which(lengths(given) != 1L | vapply(given, is.list, NA))
  if (length(bad)) {
    abort("an annotation of %s has no annotator: its completed_by is %s",
          place(bad[1L]), json_kind(given[[bad[1L]]]))
  }
}

# A model read as a coder must not take the name of an annotator, whose
# sets it would join.
check_models_not_annotators <- function(models, annotators, label) {
  clash <- intersect(models, annotators)
  if (length(clash)) {
    abort(paste("the model_version '%s' of the predictions in '%s' is also the label of an",
                "annotator; leave the predictions out (predictions = FALSE) or rename the",
                "model"), clash[1L], label)
  }
}

# Each region names its control (`from_name`).
check_control_names <- function(control, place) {
  bad <- which(!vapply(control, function(x) is.character(x) && length(x) == 1L, NA))
  if (length(bad)) abort("%s has no from_name (the name of its control)", place(bad[1L]))
}

# A control answered twice in one annotation (a per-region classification)
# is no one set of the task; `read` are the regions whose answers are read.
check_controls_answered_once <- function(entry, control, read, place) {
  twice <- read[duplicated(data.frame(entry[read], control[read]))]
  if (length(twice)) {
    abort(paste("%s answers the control '%s' a second time (a classification per region?);",
                "read_annotations() reads one answer per task and control"),
          sub("^a region of ", "", place(twice[1L])), control[twice[1L]])
  }
}

# A rating or number answer is one number.
check_single_numbers <- function(numbers, place, name) {
  bad <- which(lengths(numbers) != 1L | !vapply(numbers, is.numeric, NA))
  if (length(bad)) {
    abort("the %s of %s must be one number, not %s", name, place(bad[1L]),
          json_kind(numbers[[bad[1L]]]))
  }
}

# The controls that `value` names (`controls`) are among those answered.
check_controls_answered <- function(controls, answered, label) {
  unknown <- setdiff(controls, answered)
  if (length(unknown)) {
    abort("`value` names %s, not an answered control of '%s'; its controls are %s",
          quote_all(unknown), label,
          if (length(answered)) quote_all(sort(answered)) else "none")
  }
}

# An export that answers none of the controls read has no codings.
check_answered_regions <- function(regions, label, predictions) {
  if (!length(regions$entry)) {
    abort("'%s' holds no answered choices, taxonomy, rating or number control%s", label,
          if (predictions) "" else " in its annotations (predictions = TRUE reads predictions)")
  }
}

# Annotation records (R/annotation_records.R, R/annotation_sets.R).

# A role's field not named by the user is the one field of the first records
# (`found`) whose name is usual for it (`matched`).
check_one_field_found <- function(matched, role, found, label) {
  if (length(matched) == 1L) return(invisible())
  abort(paste("'%s': %s. Name the %s field with %s = \"...\". The fields of its first",
              "records are %s; the names looked for are %s."),
        label,
        if (length(matched)) {
          sprintf("the fields %s could each be the %s", quote_all(matched), role)
        } else {
          sprintf("no field is named as a %s field usually is", role)
        },
        role, role, if (length(found)) quote_all(found) else "none",
        quote_all(common_field_names[[role]]))
}

# The unit or coder field `field` (`values`, one per record) holds one
# string or number in every record.
check_label_fields <- function(values, records, field, place) {
  bad <- which(lengths(values) != 1L)
  # One level of unlist() gives a list only where a value is a list.
  if (!length(bad) && is.list(unlist(values, recursive = FALSE, use.names = FALSE))) {
    bad <- which(vapply(values, is.list, NA))
  }
  if (!length(bad)) return(invisible())
  i <- bad[1L]
  if (is.null(values[[i]])) {
    abort("%s has no field '%s' (or it is null); its fields are %s", place(i), field,
          quote_all(names(records[[i]])))
  }
  abort("the field '%s' of %s must be a string or a number, not %s", field, place(i),
        json_kind(values[[i]]))
}

# A unit or coder label (trimmed) is not blank.
check_not_blank <- function(labels, field, place) {
  blank <- which(!nzchar(labels))
  if (length(blank)) abort("the field '%s' of %s is blank", field, place(blank[1L]))
}

check_records_held <- function(pages, label) {
  if (!length(pages)) abort("'%s' holds no records", label)
}

# A .json file of records is an array.
check_record_array <- function(records, label) {
  if (!is.list(records) || !is.null(names(records))) {
    abort("'%s' holds %s, not an array of records", label, json_kind(records))
  }
}

# The elements of arrays of labels (`elements`, all arrays' elements in one
# list) are labels, not arrays or objects; `place(i)` names element i's set.
check_flat_elements <- function(elements, place) {
  # One level more of unlist() gives a list only where an element is one.
  if (is.list(unlist(elements, recursive = FALSE, use.names = FALSE))) {
    nested <- which(vapply(elements, is.list, NA))
    abort("%s: a set must be a list of labels (strings or numbers), not of lists or objects",
          place(nested[1L]))
  }
}

# A label field's value (`arrays`: those that are lists) is an array, not
# an object.
check_no_objects <- function(arrays, place) {
  objects <- which(!vapply(lapply(arrays, names), is.null, NA))
  if (length(objects)) {
    abort("%s is an object; a set is a list of labels such as [\"a\", \"b\"], or a string",
          place(objects[1L]))
  }
}

# The codings read, as a whole (R/read_annotations.R).

check_codings_held <- function(codings, label) {
  if (!length(codings$unit)) abort("'%s' holds no codings", label)
}

# `repeated` are the codings that repeat the unit, coder and variable of
# another.
check_coded_once <- function(codings, repeated, label) {
  if (!length(repeated)) return(invisible())
  i <- repeated[1L]
  abort(paste("'%s' codes unit '%s' by coder '%s' more than once for '%s' (%d repeats in",
              "all); read_annotations() takes one set per unit, coder and variable (one",
              "record per annotation, with all its labels)"),
        label, label_text(codings$unit[i]), label_text(codings$coder[i]),
        codings$variable[i], length(repeated))
}

# The files of annotations (R/annotation_sources.R, R/json_files.R,
# R/json_depth.R).

# `format` is NULL for a file whose `extension` names no format.
check_known_extension <- function(format, extension, path) {
  if (!is.null(format)) return(invisible())
  abort(paste("'%s' is %s; read_annotations() reads a .json file (a Label Studio export or",
              "an array of records), a .jsonl or .ndjson file (one record per line), or a",
              "folder or .zip of .jsonl files (one per annotator). Give `format` for a file",
              "named otherwise."),
        path,
        if (nzchar(extension)) sprintf("a .%s file", extension) else "a file without extension")
}

# Stops for a .json file (`parsed`) that holds neither Label Studio tasks nor
# records, naming what it holds (`fields`: those of its first element) and
# what the format `asked` reads.
refuse_json_content <- function(parsed, fields, label, asked) {
  first <- if (is.list(parsed) && is.null(names(parsed)) && length(parsed)) parsed[[1L]]
  held <- if (!is.null(fields)) {
    sprintf("an array of objects with the fields %s", quote_all(fields))
  } else if (is.list(parsed) && !is.null(names(parsed))) {
    sprintf("an object with the fields %s", quote_all(names(parsed)))
  } else if (is.list(parsed) && length(parsed)) {
    sprintf("an array of %s", sub("^an? ", "", paste0(json_kind(first), "s")))
  } else if (is.list(parsed)) {
    "an empty array"
  } else {
    json_kind(parsed)
  }
  wanted <- if (asked == "label_studio") {
    "a Label Studio export: an array of tasks, objects with 'annotations', or 'data' and 'id'"
  } else {
    paste("an array of Label Studio tasks (objects with 'annotations', or 'data' and 'id')",
          "or of annotation records (objects with a unit, a coder and a label field)")
  }
  abort("'%s' holds %s; read_annotations() reads %s", label, held, wanted)
}

# A folder or zip archive of one file per annotator holds such files
# (`kept`, among all its files, `names`).
check_annotator_files_held <- function(kept, names, path) {
  if (!length(kept)) {
    abort(paste("'%s' holds no .jsonl or .ndjson file (one per annotator); it holds %s"),
          path, if (length(names)) few_labels(names) else "nothing")
  }
}

# `entries` is NULL where the archive's list of entries could not be read.
check_zip_listed <- function(entries, path) {
  if (is.null(entries)) abort("'%s' is not a zip archive that can be read", path)
}

# An entry whose name is an absolute path or climbs out with ".." could
# write outside the folder it is extracted to: such an archive is refused
# whole.
check_zip_entries_inside <- function(names, path) {
  parts <- strsplit(names, "[/\\\\]")
  unsafe <- grepl("^([/\\\\]|[A-Za-z]:)", names) |
    vapply(parts, function(part) any(part == ".."), NA)
  if (any(unsafe)) {
    abort(paste("'%s' holds the entry '%s', whose path leads outside the folder it would be",
                "extracted to; such an archive is not read"), path, names[unsafe][1L])
  }
}

# The error or warning `e` of unzip() on the archive `path`.
refuse_unextracted <- function(path, e) {
  abort("'%s' could not be extracted: %s", path, conditionMessage(e))
}

# jsonlite's parse error `e` on the file `label`.
refuse_invalid_json <- function(label, e) {
  abort("'%s' is not valid JSON: %s", label, parse_problem(e))
}

# Lines of a JSON lines file that did not parse together: names the first
# that is not one valid JSON value (`place(i)` names line i).
refuse_invalid_line <- function(lines, place) {
  bad <- invalid_line(lines)
  abort("%s is not one valid JSON value: %s", place(bad$line), bad$problem)
}

# Stops when `depths` (from bracket_depths()) go past json_depth_limit.
check_json_depth_limit <- function(depths, newlines, line, label) {
  deep <- match(TRUE, depths$depth > json_depth_limit)
  if (is.na(deep)) return(invisible())
  abort(paste("'%s' nests its JSON more than %d levels deep (line %s); no annotation export",
              "does, so it is not read. Check that it is the export of a labelling tool."),
        label, json_depth_limit,
        format(line + findInterval(depths$at[deep], newlines) + 1L))
}

# A NUL byte (after `line` lines) is in no JSON text.
refuse_binary_file <- function(label, line) {
  abort(paste("'%s' is not JSON text: it holds binary data (a NUL byte, line %s). Save the",
              "export as JSON or JSON lines."), label, format(line + 1L))
}

# The coding data, as the readers meet it (R/input_*.R). Each message says
# where in `data` the fault is (see unit_coder_place()).

check_data_class <- function(data) {
  if (!is.data.frame(data) && !is.matrix(data)) {
    abort(paste("`data` must be a data frame (long, or one column per coder) or a matrix,",
                "not an object of class %s"), quote_all(class(data)))
  }
}

# An integer64 column (`column`) is read through bit64.
check_bit64_available <- function(column) {
  if (!bit64_available()) {
    abort(paste("column '%s' of `data` is of class 'integer64' (package bit64), which is",
                "not installed: install bit64, or convert the column with as.numeric() or",
                "as.character() where it was made"), column)
  }
}

# A long data frame (it has the three `columns`) has no `coders_in`.
check_long_without_coders_in <- function(coders_in, columns) {
  if (!is.null(coders_in)) {
    abort(paste("`coders_in` is for tables; `data` is a long data frame",
                "(it has the columns %s), so leave `coders_in` NULL"), quote_all(columns))
  }
}

# A frame that has the coder or the value column (`present` of `columns`)
# is a long data frame that lacks the others.
check_long_columns_complete <- function(data, columns, present) {
  if (any(present[names(columns) != "unit"])) {
    abort(paste("`data` has no column %s. A long data frame needs the columns named by",
                "`unit`, `coder` and `value` (now %s), one row per unit, coder and category;",
                "name yours with unit = \"...\", coder = \"...\", value = \"...\". A table",
                "has one column per coder and may have a unit column. The columns of `data`",
                "are %s."),
          quote_all(columns[!present]), quote_all(columns), quote_all(names(data)))
  }
}

# Stops for a frame whose columns match no form; `by_rows` when the coders
# are its rows.
refuse_unknown_form <- function(data, columns, by_rows) {
  argument <- if (by_rows) "coder" else "unit"
  abort(paste("`data` has none of the columns %s, so its form is unknown. A long data frame",
              "(one row per unit, coder and category) names its three columns:",
              "unit = \"...\", coder = \"...\", value = \"...\". A wide data frame (one row",
              "per %s, one column per %s) names its %s column with %s = \"...\", or gives",
              "%s = NULL to take the %ss from the row names (by position when they are",
              "automatic). The columns of `data` are %s."),
        quote_all(columns), argument, if (by_rows) "unit" else "coder", argument, argument,
        argument, argument, quote_all(names(data)))
}

# The row labels of a wide data frame, one row per unit (or coder: `role`).
check_one_row_each <- function(labels, role) {
  if (anyDuplicated(labels)) {
    first <- labels[which(labels %in% labels[duplicated(labels)])[1]]
    abort(paste("%s '%s' is in rows %s of `data`, but a wide data frame has one row per %s.",
                "For a long data frame (one row per unit, coder and category), name its",
                "columns with coder = \"...\" and value = \"...\"."),
          role, label_text(first), show_value(which(labels == first)), role)
  }
}

check_matrix_type <- function(data) {
  if (!typeof(data) %in% c("logical", "integer", "double", "character", "list")) {
    abort("a matrix `data` must hold strings, numbers or vectors, not values of type '%s'",
          typeof(data))
  }
}

# A table has a column of cells besides its label column (`holds_cells`).
check_cell_columns <- function(holds_cells, data, coders_in) {
  if (!any(holds_cells)) {
    abort(paste("`data` has no column of categories. A table has one column per %s",
                "(`coders_in` = \"%s\"); a long data frame has the columns named by `unit`,",
                "`coder` and `value`. The columns of `data` are %s."),
          if (coders_in == "rows") "unit" else "coder", coders_in, quote_all(names(data)))
  }
}

# The row or column names of a table (`what`) are labels ...
check_margin_labels <- function(labels, what) {
  if (!is_label_vector(labels)) {
    abort(paste("the %s of `data` must be labels (numbers, strings or a factor),",
                "not an object of class %s"), what, quote_all(class(labels)))
  }
}

# ... each given once (`keys` from label_keys()).
check_margin_unique <- function(keys, labels, what) {
  if (anyNA(keys$key) || length(keys$labels) < length(labels)) {
    repeated <- unique(labels[duplicated(labels) | is.na(labels)])
    abort("the %s of `data` must be unique and not NA; found %s more than once or NA",
          what, show_value(label_text(repeated)))
  }
}

# The cell columns of a wide data frame, by column_kind().
check_column_kinds <- function(kinds, columns) {
  unreadable <- which(kinds == "other")
  if (length(unreadable)) {
    abort(paste("column '%s' of `data` must hold categories (numbers, strings or a factor),",
                "not an object of class %s"),
          names(columns)[unreadable[1]], quote_all(class(columns[[unreadable[1]]])))
  }
}

# The cells of a list matrix or list column, by column_kind().
check_list_cell_kinds <- function(kinds, cells, place) {
  unreadable <- which(kinds == "other")
  if (length(unreadable)) {
    abort(paste("%s: a list cell must hold a vector of categories (numbers, strings or a",
                "factor), not an object of class %s"),
          place(unreadable[1]), quote_all(class(cells[[unreadable[1]]])))
  }
}

# The value column (named `column`) of a long data frame.
check_category_column <- function(category, column) {
  if (!is.list(category) && !is_label_vector(category)) {
    abort(paste("column '%s' must hold categories (numbers, strings or a factor),",
                "not an object of class %s"), column, quote_all(class(category)))
  }
}

# A cell split at `sep` has no blank category between two separators:
# `broken` marks such distinct cells, `of_cell` is the distinct cell of each
# cell.
check_no_empty_pieces <- function(broken, of_cell, cells, sep, place) {
  if (any(broken)) {
    first <- which(broken[of_cell])[1L]
    abort("%s: the cell '%s' has an empty category between separators '%s'",
          place(first), trim_spaces(cells[first]), sep)
  }
}

# The empty set is the only set of its cell: `conflicts` are the records of
# empty sets in cells that also hold categories.
check_empty_alone <- function(records, conflicts, place) {
  if (length(conflicts)) {
    at <- conflicts[1]
    abort("%s has both the empty set (%s) and categories; give one or the other",
          place(at), show_label(record_category(records, at)))
  }
}

# Rows of a long data frame that repeat a unit, coder and category are an
# error, not collapsed: they are most often rows joined or pasted twice.
# `at` is the position of a repeat among the records in cell and value
# order, and `record_at(i)` the record at positions i.
refuse_repeated_rows <- function(records, record_at, cell, value, at, levels) {
  same <- record_at(which(cell == cell[at] & value == value[at]))
  first <- record_at(at)
  what <- if (value[at] == 0L) {
    sprintf("the empty set (%s)", show_label(record_category(records, first)))
  } else {
    sprintf("category '%s'", label_text(levels[value[at]]))
  }
  n_coders <- length(records$coders)
  abort("rows %s of `data` repeat unit '%s', coder '%s' with %s; give each row once",
        paste(sort(records$row[same]), collapse = ", "),
        label_text(records$units[cell_unit(records$cell[first], n_coders)]),
        label_text(records$coders[cell_coder(records$cell[first], n_coders)]), what)
}

# The categories and `levels` (R/input_category_scale.R).

# `levels` as given: categories without NA.
check_levels <- function(levels) {
  if (!is.atomic(levels) || anyNA(levels)) {
    abort("`levels` must be a vector of categories without NA, not %s", show_value(levels))
  }
}

check_distinct_levels <- function(levels) {
  repeated <- unique(levels[duplicated(levels)])
  if (length(repeated)) {
    abort("`levels` repeats %s; each category must appear once", show_value(repeated))
  }
}

# A metric of ordered categories takes the order of an ordered factor's
# levels only.
check_factor_order <- function(categories, metric) {
  if (metric$needs == "order" && !is.ordered(categories)) {
    abort(paste(ordinal_order_needed, "(the levels of an unordered factor, often merely",
                "alphabetical, are not taken as an order; ordered(x, levels = ...) makes",
                "one)"))
  }
}

# The numbers of the values (`what` names them: the levels' "numbers", or
# the argument "`values`"), as the metric needs them.
check_metric_numbers <- function(numbers, metric, what = "numbers") {
  if (needs_numbers(metric) && !all(is.finite(numbers))) {
    abort("the %s metric needs finite %s, not %s", metric$name, what,
          show_value(numbers[!is.finite(numbers)]))
  }
  if (metric$needs == "not_negative" && any(numbers < 0)) {
    abort("the %s metric needs %s >= 0, not %s", metric$name, what,
          show_value(numbers[numbers < 0]))
  }
}

# Every category that is given (not NA) is among the levels (`index`, its
# position there, is not NA); `found` as for category_scale().
check_known_categories <- function(categories, index, found) {
  unknown <- which(!is.na(categories) & is.na(index))
  if (length(unknown)) {
    bad <- bad_categories(categories, unknown, found)
    abort("%s %s not among `levels`%s", show_value(bad$labels),
          if (length(bad$labels) == 1L) "is" else "are", bad$place)
  }
}

# Every category that is given is a number (`numbers`, NA where not), as
# `requirement` says.
check_numbers <- function(categories, numbers, requirement, found) {
  bad <- which(!is.na(categories) & is.na(numbers))
  if (length(bad)) {
    bad <- bad_categories(categories, bad, found)
    abort("%s; not a number: %s%s", requirement, show_value(bad$labels), bad$place)
  }
}

# The labels of the data: valid text in the session's encoding, and the
# label columns of a data frame.

# Strings that are not valid in their encoding, such as Latin-1 bytes read
# as UTF-8, cannot be compared or split: they are an error that names where
# the first is (`place(i)`) rather than labels silently lost.
check_text <- function(x, place) {
  text <- if (is.factor(x)) levels(x) else x
  if (!is.character(text)) return(invisible())
  invalid <- which(!validEnc(text))
  if (!length(invalid)) return(invisible())
  # A factor's levels count where some element uses them.
  at <- if (is.factor(x)) which(as.integer(x) %in% invalid) else invalid
  if (!length(at)) return(invisible())
  invalid <- unique(if (is.factor(x)) as.integer(x)[at] else at)
  at <- at[1]
  abort(paste("%d label%s of `data` %s not valid text in the encoding of the session (%s),",
              "first %s. Read the file with its encoding, for instance",
              "read.csv(file, fileEncoding = \"latin1\"), or convert the labels with iconv()."),
        length(invalid), if (length(invalid) == 1L) "" else "s",
        if (length(invalid) == 1L) "is" else "are", session_encoding(), place(at))
}

session_encoding <- function() {
  if (l10n_info()$`UTF-8`) "UTF-8" else "native"
}

# The labels of a data frame's label column `column` (units, coders, rows of
# a wide frame) as plain labels: numbers, strings or a factor, valid text,
# none NA or blank. The messages call them `what` and say what `every row`
# then `needs`.
column_labels <- function(labels, column, what, needs) {
  if (!is_label_vector(labels)) {
    abort("column '%s' must hold %s (numbers, strings or a factor), not an object of class %s",
          column, what, quote_all(class(labels)))
  }
  check_text(labels, function(i) sprintf("in row %d of column '%s'", i, column))
  labels <- plain_labels(labels, keep_blank = FALSE)
  if (anyNA(labels)) {
    absent <- which(is.na(labels))
    abort("column '%s' is NA or blank in row %s; every row %s", column, show_value(absent),
          needs)
  }
  labels
}
