#' Tidy data frames of a set-valued alpha
#'
#' Methods for the [generics::tidy()] and [generics::glance()] generics, for
#' tables of results: `tidy()` gives the coefficient with its bootstrap
#' interval, `glance()` the study and the computation behind it, both as one
#' row. They work whether or not tessary is attached, and tessary re-exports
#' both generics.
#'
#' @param x A "set_alpha" object from [set_alpha()].
#' @param what Which table `tidy()` gives: "alpha", the coefficient;
#'   "categories", the agreement on each category ([category_agreement()]);
#'   "coders", the agreement of each coder ([coder_agreement()]). Unique
#'   abbreviations are accepted.
#' @param ... Unused.
#' @return A data frame. `tidy()` with "categories" or "coders" gives the
#'   diagnostic's table, one row per category or coder, with the coefficient
#'   in the column `estimate`: the alpha of the category
#'   ([category_agreement()]'s `alpha`) or alpha without the coder
#'   ([coder_agreement()]'s `alpha_without`). Otherwise one row.
#'   `tidy()`: `metric`, `estimate` (alpha),
#'   `conf.low` and `conf.high` (the bootstrap percentile interval) and
#'   `conf.level`; the last three are `NA` without a bootstrap. `glance()`:
#'   `alpha`, `observed` and `expected` (the disagreements), `units`,
#'   `pairable.units` (coded by at least two coders), `coders`,
#'   `pairable.sets`, `categories`, `method` (how the expected disagreement
#'   was computed: "enumerate" or "polynomial") and `replicates` (the number of
#'   bootstrap replicates, 0 without a bootstrap).
#' @seealso [confint()][confint.set_alpha] for intervals at other levels.
#' @name set_alpha-tidiers
#' @examples
#' fit <- set_alpha(news_topics, unit = "article", value = "topic",
#'                  empty = "none", boot = 200, seed = 1, progress = FALSE)
#' tidy(fit)
#' tidy(fit, "categories")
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
tidy.set_alpha <- function(x, what = "alpha", ...) {
  switch(match_choice(what, c("alpha", "categories", "coders"), "what"),
    alpha = tidy_alpha(x),
    categories = estimate_column(category_agreement(x), "alpha"),
    coders = estimate_column(coder_agreement(x), "alpha_without"))
}

# A diagnostic's table with its coefficient column named `estimate`, as in
# the other tidy tables.
estimate_column <- function(table, coefficient) {
  names(table)[names(table) == coefficient] <- "estimate"
  table
}

#' @rdname set_alpha-tidiers
#' @export
glance.set_alpha <- function(x, ...) {
  data.frame(alpha = x$alpha, observed = x$observed, expected = x$expected, units = x$units,
             pairable.units = x$pairable_units, coders = x$coders,
             pairable.sets = x$pairable_sets, categories = x$values, method = x$method,
             replicates = length(x$bootstrap$replicates), stringsAsFactors = FALSE)
}

# The coefficient and its bootstrap interval, NA without a bootstrap.
tidy_alpha <- function(x) {
  bootstrap <- x$bootstrap
  interval <- if (is.null(bootstrap)) c(NA_real_, NA_real_) else bootstrap$interval
  data.frame(metric = x$metric, estimate = x$alpha, conf.low = interval[1],
             conf.high = interval[2],
             conf.level = if (is.null(bootstrap)) NA_real_ else bootstrap$conf_level,
             stringsAsFactors = FALSE)
}
