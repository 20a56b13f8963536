# The study that the agreement app computes: the user's choices turned into
# the arguments of set_alpha(), the fit itself, and the R code that gives the
# same numbers. The app and its code panel use the same argument list, so the
# code cannot drift from what the page shows.

# The choices of the page as a list:
#   form       "long" or "wide";
#   unit, coder, value   the long form's columns;
#   wide_unit  the wide form's unit column, "" for the row numbers;
#   coders     the wide form's coder columns;
#   sep        the separator of categories in a cell, "" to keep cells whole;
#   empty      the empty-set labels, separated by commas;
#   metric     the metric;
#   levels     NULL, or the categories in the order the user set;
#   by         the columns that split the rows into groups, none for one fit.
# Returns `select` (the columns the wide form keeps, NULL for all) and
# `arguments`, the arguments of set_alpha() that differ from its defaults.
study_arguments <- function(choices, data) {
  arguments <- list(metric = choices$metric)
  select <- NULL
  by <- groups_by(choices)
  if (identical(choices$form, "long")) {
    columns <- c(unit = choices$unit, coder = choices$coder, value = choices$value)
    columns <- columns[columns != names(columns)]
    arguments <- c(arguments, as.list(columns))
  } else {
    unit <- if (nzchar(choices$wide_unit)) choices$wide_unit
    # A column that splits the rows is not a coder's.
    kept <- c(unit, by, setdiff(choices$coders, by))
    if (!identical(kept, names(data))) select <- kept
    if (!is.null(unit) && unit != "unit") arguments$unit <- unit
    arguments$coders_in <- "columns"
  }
  # The separator applies to the cells of every form; no choice keeps the
  # default.
  if (length(choices$sep) && !identical(choices$sep, ";")) {
    arguments["sep"] <- list(if (nzchar(choices$sep)) choices$sep)
  }
  empty <- split_labels(choices$empty)
  if (length(empty)) arguments$empty <- empty
  if (length(choices$levels)) arguments$levels <- choices$levels
  if (length(by)) arguments$by <- by
  list(select = select, arguments = arguments)
}

# The columns that split the rows into groups: those of the "Split by"
# control that the form does not use for the units, coders or categories.
groups_by <- function(choices) {
  used <- if (identical(choices$form, "long")) {
    c(choices$unit, choices$coder, choices$value)
  } else {
    choices$wide_unit
  }
  setdiff(choices$by, used)
}

# The categories of the study that `study` reads from `data`, in their
# default order, or NULL when the choices make no study (reading the data
# raises an error of the package: the page says why once the study is
# fitted). Parsing the data alone is cheap: no disagreement is computed.
study_categories <- function(data, study) {
  if (!is.null(study$select)) data <- data[study$select]
  arguments <- study$arguments
  by <- arguments$by
  if (length(by)) {
    # The groups are read as one study, in which the units of different
    # groups are told apart: its categories are those of all groups, in the
    # one order that then serves every group.
    unit <- if (is.null(arguments$unit)) "unit" else arguments$unit
    if (unit %in% names(data)) {
      data[[unit]] <- paste(do.call(paste, c(data[by], sep = "\r")), data[[unit]], sep = "\n")
    }
    data <- data[setdiff(names(data), by)]
    arguments$by <- NULL
  }
  arguments$metric <- "nominal"
  arguments$levels <- NULL
  tryCatch(do.call(reliability_data, c(list(data), arguments))$levels,
           tessary_error = function(e) NULL)
}

# The order of the categories for the ordinal metric when the user set
# none: labels have no order of their own, so the app writes their default
# order into the call, where the user sees it and can change it. Numbers, and
# labels that are numbers, are ordered by value without help.
ordinal_levels <- function(choices, categories) {
  numbers <- !anyNA(suppressWarnings(as.numeric(as.character(categories))))
  if (isTRUE(choices$metric %in% metric_names) && metric_of(choices$metric)$needs == "order" &&
      !length(choices$levels) &&
      length(categories) && !numbers) {
    choices$levels <- as.character(categories)
  }
  choices
}

# The labels of a comma-separated list, without spaces around them.
split_labels <- function(text) {
  labels <- trimws(unlist(strsplit(text, ",", fixed = TRUE)))
  labels[nzchar(labels)]
}

# The bootstrap arguments of set_alpha(), or none when `bootstrap` is NULL.
bootstrap_arguments <- function(bootstrap) {
  if (is.null(bootstrap)) return(list())
  arguments <- list(boot = bootstrap$boot, conf_level = bootstrap$conf_level)
  if (!is.null(bootstrap$seed)) arguments$seed <- bootstrap$seed
  arguments
}

# Fits the study of `data` under `study` (from study_arguments()) with the
# bootstrap settings `bootstrap`; `progress` as in set_alpha() (the
# bootstrap's process shows it, for the page to read). Returns
# list(fit, warning) or list(error, condition): an error of the package about
# the data or the choices (see R/conditions.R) is its message and the
# condition, which the page words for people (page_error()); any other error
# is a fault and propagates.
fit_study <- function(data, study, bootstrap, progress = FALSE) {
  if (!is.null(study$select)) data <- data[study$select]
  warnings <- character()
  fit <- tryCatch(
    withCallingHandlers(
      do.call(set_alpha, c(list(data), study$arguments, bootstrap_arguments(bootstrap),
                           list(progress = progress))),
      warning = function(w) {
        warnings <<- c(warnings, page_warning(w))
        invokeRestart("muffleWarning")
      }),
    tessary_error = function(e) structure(list(condition = e), class = "study_error"))
  if (inherits(fit, "study_error")) {
    return(list(error = conditionMessage(fit$condition), condition = fit$condition))
  }
  list(fit = fit, warning = warnings)
}

# A warning of set_alpha() in the words of the page, for people who do not
# write R: the warnings that name an argument say which box to change.
page_warning <- function(w) {
  if (inherits(w, "tessary_separator_warning")) {
    if (identical(w$kind, "vectors")) {
      return(sprintf(paste("%d labels hold '%s', such as '%s'. Each label of a list counts as",
                           "one category; if they list several categories, split them in the",
                           "file."), w$count, w$separator, w$example))
    }
    return(sprintf(paste("No cell holds the separator '%s', but %d cells hold '%s', such as",
                         "'%s'. If they list several categories, type %s in the Separator",
                         "box."), w$sep, w$count, w$separator, w$example, w$separator))
  }
  if (inherits(w, "tessary_unused_empty_warning")) {
    return(sprintf(paste("The empty-set label%s %s occur%s nowhere in the data; labels are",
                         "compared exactly, case included. Correct the Labels of the empty",
                         "set box."),
                   if (length(w$labels) == 1L) "" else "s", few_labels(w$labels),
                   if (length(w$labels) == 1L) "s" else ""))
  }
  message <- conditionMessage(w)
  paste0(toupper(substring(message, 1L, 1L)), substring(message, 2L), ".")
}

# The R code that reads the data and computes what the page shows; with
# groups, `group` is the one whose fit the page shows.
study_code <- function(read_code, study, bootstrap, group = NULL) {
  lines <- c("library(tessary)", paste("data <-", read_code))
  if (!is.null(study$select)) lines <- c(lines, sprintf("data <- data[%s]",
                                                        value_code(study$select)))
  lines <- c(lines,
             sprintf("fit <- %s", call_code("set_alpha", c(list(quote(data)), study$arguments,
                                                           bootstrap_arguments(bootstrap)))),
             # With groups, the fit prints as their table and plots as a
             # forest plot; the diagnostics stack the groups' tables.
             if (is.null(study$arguments$by)) {
               "summary(fit)"
             } else {
               c("fit", "plot(fit)",
                 if (!is.null(group)) sprintf("summary(fit[[%s]])", value_code(group)))
             },
             "category_agreement(fit)",
             "coder_agreement(fit)",
             "coder_agreement(fit, pairs = TRUE)",
             "unit_disagreement(fit)",
             "coincidences(fit)")
  paste(lines, collapse = "\n")
}
