#' Tidy data frames of a set-valued alpha
#'
#' Methods for the [generics::tidy()] and [generics::glance()] generics, for
#' tables of results: `tidy()` gives the coefficient with its bootstrap
#' interval (or a diagnostic, one row per category or coder), `glance()` the
#' study and the computation behind it as one row. They work whether or not
#' tessary is attached, and tessary re-exports both generics.
#'
#' Every table of `tidy()` follows broom's names: what a row reports on is
#' `term`, the coefficient `estimate`, the bootstrap interval `conf.low` and
#' `conf.high`. Its columns are the same with and without a bootstrap (`NA`
#' without one) and whatever the `thresholds`, so that the tables of several
#' fits bind by rows; the shares of the replicates below the thresholds are
#' rows of their own table, `what = "thresholds"`. Grouped fits
#' ([set_alpha_by-methods]) give the same tables with the group columns in
#' front.
#'
#' @param x A "set_alpha" object from [set_alpha()].
#' @param what Which table `tidy()` gives: "alpha", the coefficient;
#'   "categories", the agreement on each category ([category_agreement()]);
#'   "coders", the agreement of each coder ([coder_agreement()]);
#'   "thresholds", the shares of the bootstrap replicates below the fit's
#'   thresholds. Unique abbreviations are accepted.
#' @param conf.level For `what = "alpha"`: the level of the interval, between
#'   0 and 1, recomputed from the replicates as [confint()][confint.set_alpha]
#'   does; `NULL` (default) keeps the fit's `conf_level`.
#' @param ... For `tidy()`, broom's `conf.int`, which changes nothing (the
#'   interval is always given); any other argument is an error. Unused by
#'   `glance()`.
#' @return A data frame. `tidy()` with "alpha": one row, `term` ("alpha"),
#'   `estimate` (alpha), `std.error` (the bootstrap standard error),
#'   `conf.low` and `conf.high` (the bootstrap percentile interval),
#'   `conf.level`, `metric` and `distance` (the `distance` of [set_alpha()]:
#'   "set", or "masi", "jaccard" or "exact" over whole sets); the bootstrap's
#'   columns are `NA` without one. With "categories": one row per category,
#'   `term` (the category), `estimate` (its alpha), `conf.low`, `conf.high`,
#'   `sets` and `share` (see [category_agreement()]). With "coders": one row
#'   per coder, `term` (the coder), `estimate` (alpha without the coder),
#'   `conf.low`, `conf.high`, `units` and `mean.distance` (the `distance` of
#'   [coder_agreement()]). With "thresholds": one row per threshold, `term`
#'   ("alpha"), `threshold` and `share.below` (the share of the defined
#'   replicates below it; `NA` without a bootstrap).
#'   `glance()`: `alpha`, `observed` and `expected` (the disagreements),
#'   `units`, `pairable.units` (coded by at least two coders), `coders`,
#'   `pairable.sets`, `categories`, `distance`, `method` (how the expected
#'   disagreement was computed: "enumerate" or "polynomial", or
#'   "coincidences" over whole sets) and `replicates` (the number of
#'   bootstrap replicates, 0 without a bootstrap).
#' @seealso [confint()][confint.set_alpha] for intervals at other levels.
#' @name set_alpha-tidiers
#' @examples
#' fit <- set_alpha(news_topics, unit = "article", value = "topic",
#'                  empty = "none", boot = 200, seed = 1, progress = FALSE)
#' tidy(fit)
#' tidy(fit, conf.level = 0.9)
#' tidy(fit, "categories")
#' tidy(fit, "thresholds")
#' glance(fit)
NULL

#' @importFrom generics tidy
#' @export
generics::tidy

#' @importFrom generics glance
#' @export
generics::glance

#' @rdname set_alpha-tidiers
#' @export
tidy.set_alpha <- function(x, what = "alpha", conf.level = NULL, ...) {
  check_tidy_extras(...)
  what <- match_choice(what, tidy_tables, "what")
  check_tidy_level(conf.level, what)
  switch(what,
    alpha = tidy_alpha(x, conf.level),
    categories = tidy_diagnostic(category_agreement(x), "category", "alpha",
                                 c(sets = "sets", share = "share")),
    coders = tidy_diagnostic(coder_agreement(x), "coder", "alpha_without",
                             c(units = "units", mean.distance = "distance")),
    thresholds = tidy_thresholds(x))
}

# The tables that tidy() gives, in the order `what` abbreviates them.
tidy_tables <- c("alpha", "categories", "coders", "thresholds")

# A diagnostic's table in the tidy layout: what it reports on as `term`, its
# coefficient as `estimate`, the bootstrap interval (NA without one) and
# then the diagnostic's own columns `extra`, under the names of `extra`
# (a name that the tidy columns would make ambiguous is changed). The
# columns are the same with and without a bootstrap, so that tables bind by
# rows.
tidy_diagnostic <- function(table, term, coefficient, extra) {
  bound <- function(name) if (is.null(table[[name]])) rep(NA_real_, nrow(table)) else table[[name]]
  tidied <- data.frame(term = table[[term]], estimate = table[[coefficient]],
                       conf.low = bound("conf.low"), conf.high = bound("conf.high"),
                       stringsAsFactors = FALSE)
  extras <- table[unname(extra)]
  names(extras) <- names(extra)
  row.names(extras) <- NULL
  cbind(tidied, extras)
}

# tidy() reads `what` and `conf.level`; broom's `conf.int` is accepted and
# changes nothing (the interval is always given). Any other argument, which
# R would pass on unread (`conf_level`, set_alpha()'s spelling), is an error.
check_tidy_extras <- function(...) {
  extras <- list(...)
  extras$conf.int <- NULL
  do.call(check_no_extras, c(list("tidy", "`what`, `conf.level` and `conf.int`"), extras))
}

#' @rdname set_alpha-tidiers
#' @export
glance.set_alpha <- function(x, ...) {
  data.frame(alpha = x$alpha, observed = x$observed, expected = x$expected, units = x$units,
             pairable.units = x$pairable_units, coders = x$coders,
             pairable.sets = x$pairable_sets, categories = x$categories,
             distance = fit_distance(x), method = x$method,
             replicates = length(x$bootstrap$replicates), stringsAsFactors = FALSE)
}

# The coefficient, its bootstrap standard error and interval (at
# `conf.level`, by default the fit's), NA without a bootstrap.
tidy_alpha <- function(x, conf.level = NULL) {
  bootstrap <- x$bootstrap
  level <- if (is.null(bootstrap)) NA_real_ else bootstrap$conf_level
  interval <- if (is.null(bootstrap)) c(NA_real_, NA_real_) else bootstrap$interval
  if (!is.null(conf.level)) {
    check_bootstrapped(x, "x", ", so `conf.level` has no interval to set")
    interval <- as.vector(confint(x, level = conf.level))
    level <- conf.level
  }
  data.frame(term = "alpha", estimate = x$alpha,
             std.error = if (is.null(bootstrap)) NA_real_ else bootstrap$std_error,
             conf.low = interval[1L], conf.high = interval[2L], conf.level = level,
             metric = x$metric, distance = fit_distance(x), stringsAsFactors = FALSE)
}

# The share of the bootstrap replicates below each of the fit's thresholds,
# one row per threshold; NA without a bootstrap.
tidy_thresholds <- function(x) {
  below <- if (is.null(x$bootstrap)) rep(NA_real_, length(x$thresholds)) else x$bootstrap$below
  data.frame(term = "alpha", threshold = x$thresholds, share.below = unname(below),
             stringsAsFactors = FALSE)
}
