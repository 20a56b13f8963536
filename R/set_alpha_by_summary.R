#' Summary and intervals of alpha by group
#'
#' `summary()` gives, for each group of a [set_alpha()] fit with `by`, what a
#' methods section reports of each variable: alpha with its bootstrap
#' interval, the three categories of lowest alpha and the coder whose
#' removal raises alpha most. These are the numbers of
#' [summary()][summary.set_alpha] of each group's fit
#' ([category_agreement()] and [coder_agreement()]), one row per group. `confint()` gives the bootstrap
#' interval of each group at any level, as [confint()][confint.set_alpha]
#' gives it for a group's fit.
#'
#' @param object A "set_alpha_by" object from [set_alpha()] with `by`.
#' @param x A "summary.set_alpha_by" object.
#' @param parm The groups, by name or position; all when left out.
#' @param level The level of the intervals, between 0 and 1; by default the
#'   `conf_level` of the fit.
#' @param digits Decimal places of alpha and its interval: a whole number from
#'   1 to 15.
#' @param ... Unused.
#' @return `summary()`: a data frame of class "summary.set_alpha_by", one row
#'   per group, with the `by` columns, `metric`, `alpha`, `conf.low` and
#'   `conf.high` (the bootstrap interval, `NA` without one),
#'   `weakest.categories` (up to three categories of lowest alpha with their
#'   alphas, as text such as "sport 0.412, crime 0.530"; `NA` for a fit over
#'   whole sets), `coder.removal` (the coder whose removal raises alpha most,
#'   `NA` when no removal raises it), `alpha.without` (alpha without that
#'   coder) and `note`. Groups without a fit have `NA` in the columns of
#'   results. Its `print()` shows it rounded to `digits` and returns `x`
#'   invisibly. `confint()`: a matrix with one row per group (named by the
#'   group) and the bounds in columns named by their percentages, as
#'   [stats::confint()] names them; `NA` for a group without a bootstrap.
#' @name set_alpha_by-summary
#' @examples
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
#' summary(fits)
#' confint(fits, level = 0.9)
NULL

#' @rdname set_alpha_by-summary
#' @export
summary.set_alpha_by <- function(object, ...) {
  results <- group_results(object)
  diagnoses <- lapply(object$fits, function(fit) if (!is.null(fit)) disagreement_diagnosis(fit))
  text_or_na <- function(get) {
    vapply(diagnoses, function(diagnosis) {
      if (is.null(diagnosis)) NA_character_ else get(diagnosis)
    }, "", USE.NAMES = FALSE)
  }
  removal <- lapply(diagnoses, function(diagnosis) {
    if (!is.null(diagnosis) && nrow(diagnosis$coder_removal)) diagnosis$coder_removal
  })
  removed <- function(get, missing) {
    vapply(removal, function(row) if (is.null(row)) missing else get(row), missing,
           USE.NAMES = FALSE)
  }
  table <- data.frame(
    metric = results$metric, alpha = results$alpha, conf.low = results$conf.low,
    conf.high = results$conf.high,
    weakest.categories = vapply(diagnoses, weakest_text, "", USE.NAMES = FALSE),
    coder.removal = removed(function(row) label_text(row$coder), NA_character_),
    alpha.without = removed(function(row) row$alpha_without, NA_real_),
    note = results$note, stringsAsFactors = FALSE)
  table <- group_columns(object$groups, table)
  attr(table, "conf_level") <- bootstrap_level(object)
  attr(table, "group_columns") <- ncol(object$groups)
  class(table) <- c("summary.set_alpha_by", "data.frame")
  table
}

#' @rdname set_alpha_by-summary
#' @export
print.summary.set_alpha_by <- function(x, digits = 3, ...) {
  check_digits(digits)
  shown <- as.data.frame(unclass(x), stringsAsFactors = FALSE, check.names = FALSE)
  numbers <- vapply(shown, is.double, NA) & seq_along(shown) > attr(x, "group_columns")
  shown[numbers] <- lapply(shown[numbers], function(column) decimals(column, digits))
  shown[!numbers] <- lapply(shown[!numbers], label_text)
  shown[] <- lapply(seq_along(shown), function(column) {
    ifelse(is.na(x[[column]]), "", shown[[column]])
  })
  print(shown, row.names = FALSE, right = FALSE)
  level <- attr(x, "conf_level")
  if (!is.null(level)) {
    cat(sprintf("\nconf.low, conf.high: %s bootstrap percentile intervals.\n", percent(level)))
  }
  cat("weakest.categories: the three categories of lowest alpha; coder.removal: the coder",
      "whose\nremoval raises alpha most, to alpha.without.\n")
  invisible(x)
}

#' @rdname set_alpha_by-summary
#' @export
confint.set_alpha_by <- function(object, parm, level = bootstrap_level(object), ...) {
  check_no_extras("confint", "`parm` and `level`", ...)
  groups <- if (missing(parm)) seq_along(object$fits) else check_group_parm(parm, object)
  bootstrapped <- Filter(function(fit) !is.null(fit$bootstrap), object$fits)
  if (!length(bootstrapped)) {
    check_bootstrapped(list(), "object", ", so there is no interval")
  }
  check_conf_level(level, "level")
  bounds <- t(vapply(object$fits[groups], function(fit) {
    if (is.null(fit$bootstrap)) return(c(NA_real_, NA_real_))
    as.vector(confint(fit, level = level))
  }, numeric(2L)))
  tails <- c((1 - level) / 2, 1 - (1 - level) / 2)
  dimnames(bounds) <- list(names(object$fits)[groups], percent_labels(100 * tails))
  bounds
}

# The weakest categories of a group's diagnosis (disagreement_diagnosis())
# as text, "sport 0.412, crime 0.530"; NA for a group without a fit or
# without categories of defined alpha, or for a fit over whole sets.
weakest_text <- function(diagnosis) {
  weakest <- diagnosis$weakest_categories
  if (is.null(weakest) || !nrow(weakest)) return(NA_character_)
  paste(short_labels(weakest$category), decimals(weakest$alpha, 3), collapse = ", ")
}

# The level of the groups' bootstrap intervals, one for all groups (they
# share `conf_level`); NULL when no group has a bootstrap.
bootstrap_level <- function(x) {
  levels <- unlist(lapply(fitted_groups(x), function(fit) fit$bootstrap$conf_level))
  if (length(levels)) levels[[1L]]
}
