# Argument checks shared by the exported functions. Each failure names the
# argument and shows what was given, so that nothing is coerced silently.

metric_names <- c("nominal", "ordinal", "interval", "ratio")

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

# The whole-set distances compare sets as labels: they are nominal, and their
# expected disagreement has no method to choose. `metric` may hold the metric
# of each group of `by`.
check_distance_settings <- function(distance, metric, method) {
  if (distance == "set") return(invisible())
  if (any(metric != "nominal")) {
    abort(paste("`distance = \"%s\"` takes each whole set as one label, which needs",
                "`metric = \"nominal\"`, not %s; the other metrics compare the categories",
                "inside the sets (`distance = \"set\"`)"),
          distance, show_value(unique(metric[metric != "nominal"])))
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

# The ordinal difference divides by the frequencies from the first to the
# last level, and the interval difference by the range of the numbers used:
# both must be above 0 once the two sets hold different categories.
check_difference_range <- function(metric, frequencies, scale, categories) {
  if (!metric %in% c("ordinal", "interval") ||
      length(unique(scale$index[seq_along(categories)])) < 2L) {
    return(invisible())
  }
  n <- length(frequencies)
  if (metric == "ordinal" && sum(frequencies) - (frequencies[1] + frequencies[n]) / 2 <= 0) {
    abort(paste("the ordinal distance needs `frequencies` above 0 beyond the first and last",
                "level (they set the scale of the differences), not %s"),
          show_value(frequencies))
  }
  if (metric == "interval" && sum(frequencies > 0) < 2L) {
    abort(paste("the interval distance needs two or more `levels` with `frequencies` above 0",
                "(they span the range of the differences), not %s"), show_value(frequencies))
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
  if (metric %in% numeric_metrics && !all(is.finite(values))) {
    abort("the %s metric needs finite `values`, not %s", metric,
          show_value(values[!is.finite(values)]))
  }
  if (metric == "ratio" && any(values < 0)) {
    abort("the ratio metric needs `values` >= 0, not %s", show_value(values[values < 0]))
  }
}

# The interval differences divide by interval_max - interval_min, which must
# be above 0 once two values are in use (weight frequency above 0): with one
# value or none no difference is ever weighted.
check_interval_range <- function(metric, parameters, weight_frequencies) {
  if (metric != "interval" || sum(weight_frequencies > 0) < 2L) return(invisible())
  if (!isTRUE(parameters$interval_max > parameters$interval_min)) {
    abort(paste("`interval_max` must be above `interval_min` when two or more values are in",
                "use, not %s and %s"),
          show_value(parameters$interval_max), show_value(parameters$interval_min))
  }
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
    if (metric == "ordinal") {
      abort(paste("the ordinal distance depends on how often each category is used;",
                  "give `frequencies`"))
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
  if (metric != "ratio" || scale == 1) return(invisible())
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
