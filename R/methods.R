#' Print and summarise a set-valued alpha
#'
#' `print()` shows the coefficient with its two disagreements and the size of
#' the data, and after a bootstrap the interval, the standard error, the
#' shares of the replicates below each of the fit's `thresholds` (by default
#' 0.667 and 0.8) and the number of undefined replicates; `summary()`
#' adds the distribution of set sizes, how often each category was used, and
#' where the coders disagree: the three categories of lowest alpha
#' ([category_agreement()]) and the coder whose removal raises alpha most
#' ([coder_agreement()]). The heading names the model: the set-valued
#' coefficient with its metric, or the classical alpha over whole sets with
#' its distance (see the `distance` of [set_alpha()]), whose reports also give
#' the number of distinct sets and leave out the categories' alphas.
#'
#' @param x,object A "set_alpha" object from [set_alpha()], or for
#'   `print.summary.set_alpha()` its summary.
#' @param digits Decimal places of the coefficient and disagreements: a whole
#'   number from 1 to 15.
#' @param ... Unused.
#' @return `print()` returns `x` invisibly; `summary()` returns an object of
#'   class "summary.set_alpha": the "set_alpha" list, with `sizes` and
#'   `frequencies` as data frames and `proportion` columns added, and the data
#'   frames `weakest_categories` (`category`, `alpha`: up to three categories
#'   of lowest alpha; `NULL` for a fit over whole sets) and `coder_removal` (`coder`, `alpha_without`: the coder
#'   whose removal raises alpha most, no row when no removal raises it).
#' @name set_alpha-methods
#' @examples
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none")
#' print(fit, digits = 3)
#' summary(fit)
#' set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
#'           boot = 100, seed = 1, progress = FALSE)
NULL

#' @rdname set_alpha-methods
#' @export
print.set_alpha <- function(x, digits = 4, ...) {
  check_digits(digits)
  cat(alpha_header(x, digits))
  distinct <- if (is_whole_set_fit(x)) {
    sprintf(" (%s distinct)", whole_number(x$distinct_sets))
  } else {
    ""
  }
  cat(sprintf("%s (%s pairable), %s, %s%s, %s\n", counted(x$units, "unit"),
              whole_number(x$pairable_units), counted(x$coders, "coder"),
              counted(x$pairable_sets, "pairable set"), distinct,
              counted(x$categories, "category")))
  cat(bootstrap_report(x$bootstrap, digits))
  invisible(x)
}

#' @rdname set_alpha-methods
#' @export
summary.set_alpha <- function(object, ...) {
  diagnosis <- disagreement_diagnosis(object)
  object$weakest_categories <- diagnosis$weakest_categories
  object$coder_removal <- diagnosis$coder_removal
  sizes <- object$sizes
  frequencies <- object$frequencies
  object$sizes <- data.frame(size = as.integer(names(sizes)), sets = as.vector(sizes),
                             proportion = as.vector(sizes) / object$pairable_sets)
  object$frequencies <- data.frame(category = object$levels, sets = as.vector(frequencies),
                                   proportion = as.vector(frequencies) / object$pairable_sets)
  class(object) <- "summary.set_alpha"
  object
}

#' @rdname set_alpha-methods
#' @export
print.summary.set_alpha <- function(x, digits = 4, ...) {
  check_digits(digits)
  cat(alpha_header(x, digits))
  if (is_whole_set_fit(x)) {
    cat(sprintf(paste("Each distinct set is one label of the classical alpha:\n%s distinct",
                      "pairable sets, compared by the %s distance.\n\n"),
                whole_number(x$distinct_sets), whole_set_distance_labels[[x$distance]]))
  } else {
    cat(sprintf("Expected disagreement computed by %s.\n\n",
                c(enumerate = "enumeration", polynomial = "the polynomial method")[[x$method]]))
  }
  cat(sprintf("Units:          %s, of which %s pairable (coded by two or more coders)\n",
              whole_number(x$units), whole_number(x$pairable_units)))
  cat(sprintf("Coders:         %s\n", whole_number(x$coders)))
  cells <- x$units * as.numeric(x$coders)
  cat(sprintf("Sets:           %s, of which %s empty (no category applies)\n",
              whole_number(cells - x$missing), whole_number(x$empty_sets)))
  cat(sprintf("Not coded:      %s of %s unit-coder cells\n", whole_number(x$missing),
              whole_number(cells)))
  cat(sprintf("Pairable sets:  %s\n", whole_number(x$pairable_sets)))
  cat(sprintf("Categories:     %s\n", whole_number(x$categories)))
  cat("\nSizes of the pairable sets:\n")
  print(rounded_proportions(x$sizes), row.names = FALSE)
  cat("\nPairable sets holding each category:\n")
  frequencies <- rounded_proportions(x$frequencies)
  frequencies$category <- short_labels(frequencies$category)
  print(frequencies, row.names = FALSE)
  if (!is.null(x$bootstrap)) cat("\n", bootstrap_report(x$bootstrap, digits), sep = "")
  cat("\n", disagreement_report(x, digits), sep = "")
  invisible(x)
}

alpha_header <- function(x, digits) {
  model <- if (is_whole_set_fit(x)) "" else sprintf(" (%s metric)", x$metric)
  paste0(coefficient_name(fit_distance(x)), model, "\n\n",
         sprintf("alpha = %s  (observed disagreement %s, expected %s)\n",
                 decimals(x$alpha, digits), decimals(x$observed, digits),
                 decimals(x$expected, digits)))
}

# The name of the coefficient that fits with `distance` compute, as reports
# head it.
coefficient_name <- function(distance) {
  if (distance == "set") return("Set-valued agreement alpha")
  sprintf("Classical alpha over whole sets (%s distance)", whole_set_distance_labels[[distance]])
}

# The lines that report a bootstrap, or "" without one.
bootstrap_report <- function(bootstrap, digits) {
  if (is.null(bootstrap)) return("")
  replicates <- length(bootstrap$replicates)
  undefined <- if (bootstrap$undefined == 0L) {
    "none undefined"
  } else {
    sprintf("%d undefined (no variation in the resample), left out below",
            bootstrap$undefined)
  }
  shares <- sprintf("%s %s", format(paste0("below ", names(bootstrap$below), ":")),
                    percent(bootstrap$below))
  few <- if (replicates - bootstrap$undefined < few_replicates) {
    "  (too few replicates for a dependable interval; use boot = 1000 or more)\n"
  }
  paste0(sprintf("Bootstrap: %s over the %s pairable units, %s\n",
                 counted(replicates, "replicate"), whole_number(bootstrap$units), undefined),
         sprintf("  %s interval: %s\n", percent(bootstrap$conf_level),
                 interval_bounds(bootstrap$interval, digits)),
         sprintf("  standard error: %s\n", decimals(bootstrap$std_error, digits)),
         few, paste0("  replicates ", shares, "\n", collapse = ""))
}

# Shares as percentages with one decimal at most; NA (no defined replicate)
# stays "NA".
percent <- function(share) {
  ifelse(is.na(share), "NA", paste0(round(100 * share, 1), "%"))
}

rounded_proportions <- function(table) {
  table$proportion <- round(table$proportion, 3)
  table
}

whole_number <- function(x) {
  formatC(x, format = "d", big.mark = ",")
}

# A count with its noun, singular for 1: "1 category", "2,500 units".
counted <- function(n, noun) {
  plural <- if (grepl("y$", noun)) sub("y$", "ies", noun) else paste0(noun, "s")
  paste(whole_number(n), if (n == 1) noun else plural)
}

decimals <- function(x, digits) {
  trimws(formatC(x, digits = digits, format = "f"))
}

# A bootstrap interval as every report writes it: "0.612 to 0.803".
interval_bounds <- function(interval, digits) {
  paste(decimals(interval[1L], digits), "to", decimals(interval[2L], digits))
}

# The shares of a bootstrap's replicates below its thresholds, as the app's
# sentences write them: "12% below 0.667".
shares_below <- function(bootstrap) {
  sprintf("%s below %s", percent(bootstrap$below), names(bootstrap$below))
}

# Where the coders disagree, for the summary: the three categories of lowest
# alpha (category_agreement(), without its bootstrap intervals, which the
# summary does not show; NULL for a fit of whole sets, which does not look
# inside them) and the coder whose removal raises alpha most
# (coder_agreement()), or no row when no removal raises it.
disagreement_diagnosis <- function(fit) {
  fit$bootstrap <- NULL
  coders <- coder_agreement(fit)
  coders <- coders[(coders$alpha_without > fit$alpha) %in% TRUE, c("coder", "alpha_without")]
  removal <- coders[which.max(coders$alpha_without), ]
  if (is_whole_set_fit(fit)) return(list(weakest_categories = NULL, coder_removal = removal))
  categories <- category_agreement(fit)
  categories <- categories[!is.na(categories$alpha), c("category", "alpha")]
  list(weakest_categories = utils::head(categories[order(categories$alpha), ], 3L),
       coder_removal = removal)
}

# The lines of the summary that tell where the coders disagree; a fit of
# whole sets has no categories' line.
disagreement_report <- function(x, digits) {
  removal <- x$coder_removal
  coder <- if (nrow(removal)) {
    sprintf("without coder %s, alpha rises most, to %s", short_labels(removal$coder),
            decimals(removal$alpha_without, digits))
  } else {
    "no coder's removal raises alpha"
  }
  weakest <- x$weakest_categories
  if (is.null(weakest)) {
    return(sprintf("Where the coders disagree (see coder_agreement()):\n  %s\n", coder))
  }
  categories <- if (nrow(weakest)) {
    paste(sprintf("%s %s", short_labels(weakest$category), decimals(weakest$alpha, digits)),
          collapse = ", ")
  } else if (!any(x$frequencies$sets > 0)) {
    "none, as no pairable set holds a category (every one is empty)"
  } else {
    "none, as no category varies (each is held by every pairable set or by none)"
  }
  paste0("Where the coders disagree (see category_agreement() and coder_agreement()):\n",
         sprintf("  weakest categories: %s\n", categories),
         sprintf("  %s\n", coder))
}

#' Coefficient, interval and data of a set-valued alpha
#'
#' The methods of the standard generics for a "set_alpha" object:
#' `coef()` gives the coefficient, `confint()` its bootstrap percentile
#' interval at any level, `nobs()` the number of pairable units (units coded
#' by at least two coders, the ones alpha is computed from) and
#' `as.data.frame()` the bootstrap replicates. [tidy()][tidy.set_alpha] and
#' [glance()][glance.set_alpha] give the result as data frames.
#'
#' `confint()` recomputes the interval from the stored replicates, leaving
#' out the undefined ones as [set_alpha()] does, so that at the level of the
#' fit it equals `fit$bootstrap$interval`. Without a bootstrap there is no
#' interval: compute the fit with `boot = 1000`, for instance.
#'
#' @param object,x A "set_alpha" object from [set_alpha()].
#' @param parm The parameter: "alpha" or 1, the only one; all (that is,
#'   alpha) when left out.
#' @param level The level of the interval, between 0 and 1; by default the
#'   `conf_level` of the fit.
#' @param row.names,optional,... Unused.
#' @return `coef()`: the named number `c(alpha = ...)`. `confint()`: a 1 x 2
#'   matrix with row name "alpha" and the bounds in columns named by their
#'   percentages, as [stats::confint()] names them. For a fit over whole sets
#'   (a `distance` other than "set" in [set_alpha()]) both carry the attribute
#'   `distance`, which names it. `nobs()`: an integer. `as.data.frame()`:
#'   with a bootstrap, a data frame with one row per replicate and the
#'   columns `replicate` (its number), `alpha` (`NA` where undefined) and
#'   `distance` (that of the fit); without, the one-row data frame of
#'   [tidy()][tidy.set_alpha].
#' @name set_alpha-standard-methods
#' @importFrom stats coef confint nobs
#' @examples
#' fit <- set_alpha(news_topics, unit = "article", value = "topic",
#'                  empty = "none", boot = 200, seed = 1, progress = FALSE)
#' coef(fit)
#' nobs(fit)
#' confint(fit)
#' confint(fit, level = 0.9)
#' head(as.data.frame(fit))
NULL

#' @rdname set_alpha-standard-methods
#' @export
coef.set_alpha <- function(object, ...) {
  with_distance(c(alpha = object$alpha), object)
}

# A number of a fit of whole sets, marked with the distance it was computed
# with (attribute "distance"), so that it is not taken for the set-valued
# coefficient when the two are set side by side.
with_distance <- function(x, fit) {
  if (is_whole_set_fit(fit)) attr(x, "distance") <- fit$distance
  x
}

#' @rdname set_alpha-standard-methods
#' @export
confint.set_alpha <- function(object, parm, level = object$bootstrap$conf_level, ...) {
  check_no_extras("confint", "`parm` and `level`", ...)
  check_bootstrapped(object, "object", ", so there is no interval")
  if (!missing(parm)) check_parm(parm)
  check_conf_level(level, "level")
  tails <- c((1 - level) / 2, 1 - (1 - level) / 2)
  # Column names as stats::confint() writes them: "2.5 %", "97.5 %".
  labels <- percent_labels(100 * tails)
  with_distance(matrix(percentile_interval(object$bootstrap$replicates, level), nrow = 1L,
                       dimnames = list("alpha", labels)), object)
}

#' @rdname set_alpha-standard-methods
#' @export
nobs.set_alpha <- function(object, ...) {
  object$pairable_units
}

#' @rdname set_alpha-standard-methods
#' @export
as.data.frame.set_alpha <- function(x, row.names = NULL, optional = FALSE, ...) {
  replicates <- x$bootstrap$replicates
  if (is.null(replicates)) return(tidy_alpha(x))
  data.frame(replicate = seq_along(replicates), alpha = replicates, distance = fit_distance(x),
             stringsAsFactors = FALSE)
}

# The bound percentages with 3 significant digits, as stats::confint() writes
# them, or more where 3 would show two distinct bounds alike.
percent_labels <- function(percentages) {
  digits <- 3L
  repeat {
    labels <- paste(format(percentages, trim = TRUE, scientific = FALSE, digits = digits), "%")
    if (!anyDuplicated(labels) || digits >= 15L) return(labels)
    digits <- digits + 1L
  }
}
