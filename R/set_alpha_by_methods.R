#' Alpha by group: table, tidy data frames and forest plot
#'
#' Methods for the result of [set_alpha()] with `by`: a "set_alpha_by"
#' object that holds the fit of each group. `print()` shows the table that a
#' methods section reports, one row per group; `as.data.frame()` gives that
#' table, `tidy()` and `glance()` one row per group of what they give for a
#' single fit, and `x[["group"]]` the ordinary "set_alpha" fit of a group, to
#' which every function of a fit applies. The diagnostics
#' ([category_agreement()], [coder_agreement()], [unit_disagreement()])
#' stack the tables of the groups, with the group columns in front, and
#' [coincidences()] gives a list of matrices, one per group; [confused_pairs()]
#' stacks the groups' pairs.
#'
#' A group that cannot be fitted (a single coder, no unit coded twice) has no
#' fit and no alpha, and one whose sets do not vary an alpha of `NA`; the
#' `note` column tells why. Such groups are left out of the stacked tables and
#' the plot. `print()` lists them under "No alpha:", and the notes of groups
#' that have an alpha (such as a warning about their labels or bootstrap)
#' under "Notes:".
#'
#' Every table of the groups has the `by` columns first, under their own
#' names. A column of the results whose name a `by` column already has gets a
#' "." in front (another while that name is taken too), as broom's
#' `augment()` marks the columns it adds: with `by = "alpha"`, the column
#' `alpha` holds the groups and `.alpha` their coefficient; with
#' `by = "category"`, [category_agreement()] gives the categories in
#' `.category`.
#'
#' @param x A "set_alpha_by" object from [set_alpha()] with `by`.
#' @param i A group: its name (the values of the `by` columns joined by ":",
#'   such as "1:late"; when values that hold ":" would give two groups one
#'   name, every value is quoted as R writes a string, "x:y":"z" and
#'   "x":"y:z"; see `names(x$fits)`), its position, or its values as a list
#'   or a one-row data frame with one element per `by` column, such as
#'   `list(half = 1, wave = "late")`.
#' @param digits Decimal places of alpha and its interval: a whole number from
#'   1 to 15.
#' @param what For `tidy()`: "alpha" (one row per group), "categories",
#'   "coders" or "thresholds" (the groups' tables stacked); unique
#'   abbreviations are accepted. See [tidy()][tidy.set_alpha].
#' @param conf.level For `tidy()` with "alpha": the level of the intervals;
#'   `NULL` (default) keeps the fit's.
#' @param type For `plot()`: "groups" (default), the forest plot of the
#'   groups. The other types of [plot()][plot.set_alpha] draw one fit: plot
#'   a group's, `plot(x[["topic"]], type = "categories")`.
#' @param main,xlab The title and the label of the x axis of the plot.
#' @param pch,... For `plot()`, the symbol and further arguments for
#'   [graphics::points()], such as `col`; for `tidy()`, broom's `conf.int`;
#'   unused otherwise.
#' @param row.names,optional Unused.
#' @return `print()` and `plot()` return `x` invisibly. `x[[i]]`: the
#'   "set_alpha" fit of the group, `NULL` for a group that could not be
#'   fitted. `as.data.frame()`: one row per group with the `by` columns,
#'   `metric`, `distance` (the `distance` of [set_alpha()], one for all
#'   groups), `alpha`, `conf.low` and `conf.high` (the bootstrap interval, `NA`
#'   without one), `units`, `coders`, `pairable.sets` and `note` (why a group
#'   has no alpha, else `NA`). `tidy()`: the `by` columns before the
#'   columns of [tidy()][tidy.set_alpha] of each group's fit (for "alpha",
#'   a group without a fit has `NA` in all but `term`, `metric` and
#'   `distance`). [summary()][summary.set_alpha_by] and
#'   [confint()][confint.set_alpha_by] report each group's alpha, interval
#'   and where its coders disagree. `glance()`: the
#'   `by` columns, the columns of [glance()][glance.set_alpha] and `note`.
#' @name set_alpha_by-methods
#' @examples
#' # A codebook of two variables in one long file: each row is a unit, a
#' # coder, a variable and one category.
#' codebook <- rbind(
#'   data.frame(news_topics[c("article", "coder")], variable = "topic",
#'              value = as.character(news_topics$topic)),
#'   data.frame(article = rep(sprintf("a%02d", 1:20), each = 3),
#'              coder = rep(c("A", "B", "C"), 20), variable = "tone",
#'              value = c("neg", "neg", "neu")[(1:60 %% 7 == 0) + (1:60 %% 3 == 0) + 1]))
#' fits <- set_alpha(codebook, metric = c(tone = "ordinal", "nominal"), unit = "article",
#'                   by = "variable", empty = list(topic = "none"),
#'                   levels = list(tone = c("neg", "neu", "pos")),
#'                   boot = 200, seed = 1, progress = FALSE)
#' fits
#' tidy(fits)
#' fits[["tone"]]
#' identical(fits[[list(variable = "tone")]], fits[["tone"]])
#' head(unit_disagreement(fits))
#' plot(fits)
NULL

#' @rdname set_alpha_by-methods
#' @export
`[[.set_alpha_by` <- function(x, i) {
  fits <- .subset2(x, "fits")
  if (is.list(i)) {
    group <- group_position(.subset2(x, "groups"), i)
    check_group_found(group, i, names(fits))
    return(fits[[group]])
  }
  check_group_index(i, names(fits))
  fits[[i]]
}

# The position of the group whose `by` values are `values`, a list or a
# one-row data frame with one element per `by` column, in any order; NA when
# no group has them. Values are compared as text, so that a factor's level
# or the number 2 finds the group as well as the string.
group_position <- function(groups, values) {
  check_group_values(values, names(groups))
  same <- Map(function(column, value) label_text(column) == label_text(value), groups,
              values[names(groups)])
  match(TRUE, Reduce(`&`, same))
}

# A list of values as messages show it: name = 'value', ...
values_text <- function(values) {
  shown <- vapply(values, function(value) {
    if (is_label_vector(value) && length(value) == 1L) show_label(value) else show_value(value)
  }, "")
  paste(paste(names(values), "=", shown), collapse = ", ")
}

#' @rdname set_alpha_by-methods
#' @export
print.set_alpha_by <- function(x, digits = 3, ...) {
  check_digits(digits)
  cat(sprintf("%s by %s: %d groups\n\n", coefficient_name(fit_distance(x)),
              paste(names(x$groups), collapse = ", "), length(x$fits)))
  print(groups_table(x, digits, interval_sep = " ", notes = FALSE), row.names = FALSE,
        right = FALSE)
  if (identical(x$chance, "pooled")) {
    cat("\nChance model: pooled, the expected disagreement of all groups together.\n")
  }
  levels <- unique(unlist(lapply(fitted_groups(x), function(fit) fit$bootstrap$conf_level)))
  if (any(!is.na(group_results(x)$conf.low)) && length(levels) == 1L) {
    cat(sprintf("\nIntervals: %s bootstrap percentile intervals.\n", percent(levels)))
  }
  print_notes(x)
  invisible(x)
}

#' @rdname set_alpha_by-methods
#' @export
as.data.frame.set_alpha_by <- function(x, row.names = NULL, optional = FALSE, ...) {
  group_columns(x$groups, group_results(x))
}

#' @rdname set_alpha_by-methods
#' @export
tidy.set_alpha_by <- function(x, what = "alpha", conf.level = NULL, ...) {
  check_tidy_extras(...)
  what <- match_choice(what, tidy_tables, "what")
  check_tidy_level(conf.level, what)
  if (what != "alpha") return(stack_groups(x, tidy, what = what))
  results <- result_rows(x, function(fit) tidy_alpha(fit, conf.level))
  results$term <- "alpha"
  results$metric <- x$metrics
  results$distance <- fit_distance(x)
  group_columns(x$groups, results)
}

#' @rdname set_alpha_by-methods
#' @export
glance.set_alpha_by <- function(x, ...) {
  results <- result_rows(x, glance)
  results$note <- x$notes
  group_columns(x$groups, results)
}

#' @rdname set_alpha_by-methods
#' @export
plot.set_alpha_by <- function(x, type = "groups", main = "Agreement of each group",
                              xlab = "alpha", pch = 19, ...) {
  type <- match_choice(type, c("groups", fit_plot_types), "type")
  check_groups_plot_type(type, names(fitted_groups(x))[1L])
  results <- group_results(x)
  shown <- which(!is.na(results$alpha))
  # The first group on top.
  rows <- rev(seq_along(shown))
  margins <- interval_chart(names(x$fits)[shown], rows, results$alpha[shown],
                            results$conf.low[shown], results$conf.high[shown], x$thresholds,
                            main = main, xlab = xlab, pch = pch, ...)
  on.exit(graphics::par(margins))
  notes <- c(paste(listed(x$thresholds), "dotted"),
             if (any(!is.na(results$conf.low))) "bars: bootstrap intervals",
             if (length(shown) < nrow(results)) {
               sprintf("%d without alpha not shown", nrow(results) - length(shown))
             })
  graphics::mtext(paste(notes, collapse = "; "), side = 3, line = 0.3, cex = 0.8)
  invisible(x)
}

# A table of the groups: the `by` columns first, under their own names, then
# the columns of `results`, row for row. A result column whose name a `by`
# column has gets a "." in front (more while that name is taken too), as
# broom's augment() marks the columns it adds to the user's data: with
# by = "alpha", the column alpha holds the groups and .alpha the
# coefficient. Every table of the groups is built here.
group_columns <- function(groups, results) {
  names <- names(results)
  renamed <- names %in% names(groups)
  taken <- c(names(groups), names(results))
  while (any(clash <- renamed & names %in% taken)) names[clash] <- paste0(".", names[clash])
  names(results) <- names
  table <- cbind(groups, results)
  row.names(table) <- NULL
  table
}

# The results of the groups, one row each, without the group columns: the
# columns of as.data.frame() after the `by` columns.
group_results <- function(x) {
  number <- function(get) {
    vapply(x$fits, function(fit) if (is.null(fit)) NA_real_ else as.numeric(get(fit)), 0,
           USE.NAMES = FALSE)
  }
  interval <- function(bound) {
    number(function(fit) if (is.null(fit$bootstrap)) NA_real_ else fit$bootstrap$interval[bound])
  }
  data.frame(metric = x$metrics, distance = fit_distance(x),
             alpha = number(function(fit) fit$alpha),
             conf.low = interval(1L), conf.high = interval(2L),
             units = as.integer(number(function(fit) fit$units)),
             coders = as.integer(number(function(fit) fit$coders)),
             pairable.sets = as.integer(number(function(fit) fit$pairable_sets)),
             note = x$notes, stringsAsFactors = FALSE)
}

# The table of the groups as print() and the agreement app show it, all as
# text: the group columns, metric, alpha, the bootstrap interval (when a
# group has one; its words joined by `interval_sep`, by default non-breaking
# spaces that keep it on one line of the page and the report), units,
# coders, pairable sets and, with `notes`, why a group has no alpha. A group
# without alpha has blanks.
groups_table <- function(x, digits = 3, interval_sep = "\u00a0", notes = TRUE) {
  results <- group_results(x)
  blank_na <- function(text, value) ifelse(is.na(value), "", text)
  shown <- data.frame(metric = results$metric,
                      alpha = blank_na(decimals(results$alpha, digits), results$alpha),
                      stringsAsFactors = FALSE)
  if (any(!is.na(results$conf.low))) {
    shown$interval <- blank_na(paste(decimals(results$conf.low, digits), "to",
                                     decimals(results$conf.high, digits), sep = interval_sep),
                               results$conf.low)
  }
  shown$units <- blank_na(results$units, results$units)
  shown$coders <- blank_na(results$coders, results$coders)
  shown$`pairable sets` <- blank_na(results$pairable.sets, results$pairable.sets)
  if (notes) shown$note <- results$note
  groups <- as.data.frame(unname(lapply(x$groups, label_text)), col.names = names(x$groups),
                          stringsAsFactors = FALSE, check.names = FALSE)
  group_columns(groups, shown)
}

# The notes of the groups, under "No alpha:" for the groups without one (no
# fit, or sets that do not vary) and "Notes:" for groups with an alpha and a
# note, such as a warning about the labels.
print_notes <- function(x) {
  for (heading in names(notes <- group_notes(x))) {
    cat("\n", heading, "\n", paste0("  ", names(notes[[heading]]), ": ", notes[[heading]], "\n"),
        sep = "")
  }
}

# The groups' notes by heading, "No alpha:" and "Notes:" (see print_notes()),
# each a vector of notes named by group; a heading without a note is left
# out. The app's report lists them under the same headings.
group_notes <- function(x) {
  alpha <- group_results(x)$alpha
  noted <- !is.na(x$notes)
  notes <- list(`No alpha:` = noted & is.na(alpha), `Notes:` = noted & !is.na(alpha))
  notes <- lapply(notes, function(groups) stats::setNames(x$notes[groups], names(x$fits)[groups]))
  notes[lengths(notes) > 0L]
}

# The fits of the groups that could be fitted.
fitted_groups <- function(x) {
  Filter(Negate(is.null), x$fits)
}

# One row per group of `row_of(fit)`, without the group columns; a group
# without a fit has a row of NA.
result_rows <- function(x, row_of) {
  rows <- lapply(unname(x$fits), function(fit) if (!is.null(fit)) row_of(fit))
  template <- rows[[which(!vapply(rows, is.null, NA))[1L]]]
  rows[vapply(rows, is.null, NA)] <- list(template[NA_integer_, , drop = FALSE])
  table <- do.call(rbind, rows)
  row.names(table) <- NULL
  table
}

# The table of a diagnostic of every group that has a fit, stacked, with the
# group columns in front.
stack_groups <- function(x, diagnostic, ...) {
  fitted <- which(!vapply(x$fits, is.null, NA, USE.NAMES = FALSE))
  tables <- lapply(fitted, function(group) diagnostic(x$fits[[group]], ...))
  groups <- x$groups[rep.int(fitted, vapply(tables, nrow, 0L)), , drop = FALSE]
  group_columns(groups, do.call(rbind, tables))
}
