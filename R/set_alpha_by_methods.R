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
#' [coincidences()] gives a list of matrices, one per group.
#'
#' A group that cannot be fitted (a single coder, no unit coded twice) has no
#' fit and no alpha, and one whose sets do not vary an alpha of `NA`; the
#' `note` column tells why. Such groups are left out of the stacked tables and
#' the plot.
#'
#' @param x A "set_alpha_by" object from [set_alpha()] with `by`.
#' @param i A group, by its name (the values of the `by` columns joined by
#'   ":", as printed) or its position.
#' @param digits Decimal places of alpha and its interval: a whole number from
#'   0 to 15.
#' @param what For `tidy()`: "alpha" (one row per group), "categories" or
#'   "coders" (the stacked diagnostic); unique abbreviations are accepted.
#' @param main,xlab The title and the label of the x axis of the plot.
#' @param pch,... For `plot()`, the symbol and further arguments for
#'   [graphics::points()], such as `col`; unused otherwise.
#' @param row.names,optional Unused.
#' @return `print()` and `plot()` return `x` invisibly. `x[[i]]`: the
#'   "set_alpha" fit of the group, `NULL` for a group that could not be
#'   fitted. `as.data.frame()`: one row per group with the `by` columns,
#'   `metric`, `distance` (the `distance` of [set_alpha()], one for all
#'   groups), `alpha`, `conf.low` and `conf.high` (the bootstrap interval, `NA`
#'   without one), `units`, `coders`, `pairable.sets` and `note` (why a group
#'   has no alpha, else `NA`). `tidy()`: the `by` columns before the
#'   columns of [tidy()][tidy.set_alpha] of each group's fit. `glance()`: the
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
#' head(unit_disagreement(fits))
#' plot(fits)
NULL

#' @rdname set_alpha_by-methods
#' @export
`[[.set_alpha_by` <- function(x, i) {
  fits <- .subset2(x, "fits")
  known <- if (is.character(i)) {
    length(i) == 1L && i %in% names(fits)
  } else {
    is.numeric(i) && length(i) == 1L && !is.na(i) && i >= 1 && i <= length(fits)
  }
  if (!known) {
    abort("`i` must name a group or give its position; the groups are %s, not %s",
          quote_all(names(fits)), show_value(i))
  }
  fits[[i]]
}

#' @rdname set_alpha_by-methods
#' @export
print.set_alpha_by <- function(x, digits = 3, ...) {
  check_digits(digits)
  table <- as.data.frame(x)
  groups <- names(x$groups)
  shown <- data.frame(lapply(table[groups], label_text), check.names = FALSE)
  shown$metric <- table$metric
  shown$alpha <- decimals(table$alpha, digits)
  with_bootstrap <- !all(is.na(table$conf.low))
  if (with_bootstrap) {
    shown$interval <- ifelse(is.na(table$conf.low), "",
                             paste(decimals(table$conf.low, digits), "to",
                                   decimals(table$conf.high, digits)))
  }
  counts <- function(n) ifelse(is.na(n), "", n)
  shown$units <- counts(table$units)
  shown$coders <- counts(table$coders)
  shown$`pairable sets` <- counts(table$pairable.sets)
  cat(sprintf("%s by %s: %d groups\n\n", coefficient_name(fit_distance(x)),
              paste(groups, collapse = ", "), nrow(table)))
  print(shown, row.names = FALSE, right = FALSE)
  levels <- unique(unlist(lapply(fitted_groups(x), function(fit) fit$bootstrap$conf_level)))
  if (with_bootstrap && length(levels) == 1L) {
    cat(sprintf("\nIntervals: %s bootstrap percentile intervals.\n", percent(levels)))
  }
  noted <- which(!is.na(table$note))
  if (length(noted)) {
    names <- do.call(paste, c(lapply(table[groups], label_text), sep = ":"))
    cat("\nNo alpha:\n", paste0("  ", names[noted], ": ", table$note[noted], "\n"), sep = "")
  }
  invisible(x)
}

#' @rdname set_alpha_by-methods
#' @export
as.data.frame.set_alpha_by <- function(x, row.names = NULL, optional = FALSE, ...) {
  number <- function(get) {
    vapply(x$fits, function(fit) if (is.null(fit)) NA_real_ else as.numeric(get(fit)), 0,
           USE.NAMES = FALSE)
  }
  interval <- function(bound) {
    number(function(fit) if (is.null(fit$bootstrap)) NA_real_ else fit$bootstrap$interval[bound])
  }
  table <- x$groups
  table$metric <- x$metrics
  table$distance <- fit_distance(x)
  table$alpha <- number(function(fit) fit$alpha)
  table$conf.low <- interval(1L)
  table$conf.high <- interval(2L)
  table$units <- as.integer(number(function(fit) fit$units))
  table$coders <- as.integer(number(function(fit) fit$coders))
  table$pairable.sets <- as.integer(number(function(fit) fit$pairable_sets))
  table$note <- x$notes
  table
}

#' @rdname set_alpha_by-methods
#' @export
tidy.set_alpha_by <- function(x, what = "alpha", ...) {
  switch(match_choice(what, c("alpha", "categories", "coders"), "what"),
    alpha = {
      table <- group_rows(x, tidy_alpha)
      table$metric <- x$metrics
      table$distance <- fit_distance(x)
      table
    },
    categories = category_agreement(x),
    coders = coder_agreement(x))
}

#' @rdname set_alpha_by-methods
#' @export
glance.set_alpha_by <- function(x, ...) {
  table <- group_rows(x, glance)
  table$note <- x$notes
  table
}

#' @rdname set_alpha_by-methods
#' @export
plot.set_alpha_by <- function(x, main = "Agreement of each group", xlab = "alpha", pch = 19,
                              ...) {
  table <- as.data.frame(x)
  shown <- which(!is.na(table$alpha))
  labels <- do.call(paste, c(lapply(table[names(x$groups)], label_text), sep = ":"))
  # The first group on top.
  rows <- rev(seq_along(shown))
  margins <- interval_chart(labels[shown], rows, table$alpha[shown], table$conf.low[shown],
                            table$conf.high[shown], x$thresholds, main = main, xlab = xlab,
                            pch = pch, ...)
  on.exit(graphics::par(margins))
  notes <- c(paste(listed(x$thresholds), "dotted"),
             if (any(!is.na(table$conf.low))) "bars: bootstrap intervals",
             if (length(shown) < nrow(table)) {
               sprintf("%d without alpha not shown", nrow(table) - length(shown))
             })
  graphics::mtext(paste(notes, collapse = "; "), side = 3, line = 0.3, cex = 0.8)
  invisible(x)
}

# The fits of the groups that could be fitted.
fitted_groups <- function(x) {
  Filter(Negate(is.null), x$fits)
}

# One row per group of `row_of(fit)`, with the group columns in front; a
# group without a fit has a row of NA.
group_rows <- function(x, row_of) {
  rows <- lapply(x$fits, function(fit) if (!is.null(fit)) row_of(fit))
  template <- rows[[which(!vapply(rows, is.null, NA))[1L]]]
  rows[vapply(rows, is.null, NA)] <- list(template[NA_integer_, , drop = FALSE])
  table <- cbind(x$groups, do.call(rbind, rows))
  row.names(table) <- NULL
  table
}

# The table of a diagnostic of every group that has a fit, stacked, with the
# group columns in front.
stack_groups <- function(x, diagnostic, ...) {
  fitted <- which(!vapply(x$fits, is.null, NA))
  tables <- lapply(fitted, function(group) diagnostic(x$fits[[group]], ...))
  groups <- x$groups[rep.int(fitted, vapply(tables, nrow, 0L)), , drop = FALSE]
  table <- cbind(groups, do.call(rbind, tables))
  row.names(table) <- NULL
  table
}
