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
#'   percentages, as [stats::confint()] names them. `nobs()`: an integer.
#'   `as.data.frame()`: with a bootstrap, a data frame with one row per
#'   replicate and the columns `replicate` (its number) and `alpha` (`NA`
#'   where undefined); without, the one-row data frame of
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
  c(alpha = object$alpha)
}

#' @rdname set_alpha-standard-methods
#' @export
confint.set_alpha <- function(object, parm, level = object$bootstrap$conf_level, ...) {
  if (is.null(object$bootstrap)) {
    abort(paste("`object` holds no bootstrap replicates, so there is no interval;",
                "compute it with set_alpha(..., boot = 1000), for instance"))
  }
  if (!missing(parm)) check_parm(parm)
  check_conf_level(level, "level")
  tails <- c((1 - level) / 2, 1 - (1 - level) / 2)
  # Column names as stats::confint() writes them: "2.5 %", "97.5 %".
  labels <- percent_labels(100 * tails)
  matrix(percentile_interval(object$bootstrap$replicates, level), nrow = 1L,
         dimnames = list("alpha", labels))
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
  data.frame(replicate = seq_along(replicates), alpha = replicates)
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
