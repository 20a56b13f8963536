#' Agreement on each category
#'
#' Tells which categories the coders agree on and which they do not: for each
#' category, how well the coders agree on whether a set holds it, and how much
#' of the observed disagreement falls on it. It looks inside the sets, for the
#' set-valued coefficient: a fit that takes each whole set as one label
#' (`distance` other than "set" in [set_alpha()]) is an error.
#'
#' @section Alpha of a category:
#' `alpha` is the nominal alpha of the binary coding that gives each pairable
#' set a 1 when it holds the category and a 0 when it does not, over the same
#' pairable sets as `fit`, whatever the metric of `fit`. With `k` of the `m`
#' sets of a unit holding the category and `f` of all `N` pairable sets, its
#' observed disagreement is the sum over units of `2 k (m - k) / (m - 1)`,
#' divided by `N`, and its expected disagreement `2 f (N - f) / (N (N - 1))`.
#' It is `NA` for a category that never varies: one that every pairable set
#' holds, or none.
#'
#' @section Share of the disagreement:
#' The distance between two sets S and T is a sum over their unmatched values,
#' the values of one set that the other set lacks: each unmatched value adds
#' its mean difference from the values of the other set, divided by `|S| +
#' |T|`. Under the nominal metric every unmatched value adds `1 / (|S| +
#' |T|)`; when the other set is empty, the distance 1 is split evenly over the
#' values of the non-empty set. The observed disagreement, a weighted sum of
#' set distances, thus splits exactly over the categories for every metric:
#' `share` is the part that falls on each category, and the shares add up
#' to one. They are `NA` when there is no observed disagreement to split.
#'
#' @section Bootstrap:
#' When `fit` was computed with `boot > 0`, `conf.low` and `conf.high` give
#' the percentile interval of each category's alpha at the level of the fit's
#' interval, over the same resampled units as the bootstrap of `fit`: the
#' draws are replayed from the state of the random number generator that the
#' fit keeps, and the session's random number stream is left alone.
#' Replicates in which the category does not vary are left out.
#'
#' @param fit A "set_alpha" object from [set_alpha()], or a "set_alpha_by"
#'   object from [set_alpha()] with `by`, for the groups' tables stacked, with
#'   the group columns in front (see
#'   [set_alpha_by-methods]).
#' @return A data frame with one row per category, in the order of the
#'   levels: `category`; `sets`, the number of pairable sets that hold it;
#'   `alpha`; `share`; and with a bootstrap `conf.low` and `conf.high`.
#' @family diagnostics
#' @export
#' @examples
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none")
#' category_agreement(fit)
#'
#' # With bootstrap intervals, from the same resampled articles as the
#' # interval of alpha.
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
#'                  boot = 200, seed = 1, progress = FALSE)
#' category_agreement(fit)
category_agreement <- function(fit) {
  if (inherits(fit, "set_alpha_by")) return(stack_groups(fit, category_agreement))
  check_fit(fit)
  check_set_valued_fit(fit, "category_agreement")
  measured <- measured_study(fit$study, metric_of(fit$metric), unmatched = TRUE)
  terms <- binary_terms(measured)
  # Categories that no pairable set holds take no part in the computation.
  on_levels <- function(x, unused = NA_real_) {
    by_level <- rep(unused, length(fit$levels))
    by_level[measured$active] <- x
    by_level
  }
  charges <- on_levels(category_charges(measured), unused = 0)
  table <- data.frame(category = fit$levels, sets = unname(fit$frequencies),
                      alpha = on_levels(category_alphas(matrix(1, length(measured$sets$units)),
                                                        terms)),
                      share = if (sum(charges) > 0) charges / sum(charges) else NA * charges)
  if (!is.null(fit$bootstrap)) {
    replicates <- do.call(rbind, replay_resamples(fit, function(multiplicity) {
      category_alphas(multiplicity, terms)
    }))
    intervals <- apply(replicates, 2L, percentile_interval, fit$bootstrap$conf_level)
    table$conf.low <- on_levels(intervals[1L, ])
    table$conf.high <- on_levels(intervals[2L, ])
  }
  table
}

# What each pairable unit of `measured` adds to the binary coding of every value
# (held or not): its number of sets m, how many of them hold each value (k)
# and the disagreement of the binary coding, 2 k (m - k) / (m - 1) (units x
# values).
binary_terms <- function(measured) {
  sets <- measured$sets
  m <- sets$sets_per_unit
  holding <- Matrix::sparseMatrix(i = rep.int(sets$unit, sets$size), j = sets$element, x = 1,
                                  dims = c(length(m), length(measured$values)))
  disagreement <- Matrix::Diagonal(x = 2 / (m - 1)) %*%
    (Matrix::Diagonal(x = m) %*% holding - holding * holding)
  list(sets = m, holding = holding, disagreement = disagreement)
}

# The nominal alpha of the binary coding of every value (columns) in the
# studies that hold the units as often as the columns of `multiplicity` say
# (rows); NA where a value does not vary.
category_alphas <- function(multiplicity, terms) {
  pairable_sets <- as.vector(crossprod(multiplicity, terms$sets))
  holding <- as.matrix(Matrix::crossprod(multiplicity, terms$holding))
  disagreement <- as.matrix(Matrix::crossprod(multiplicity, terms$disagreement))
  alphas <- 1 - disagreement * (pairable_sets - 1) / (2 * holding * (pairable_sets - holding))
  alphas[holding == 0 | holding == pairable_sets] <- NA_real_
  alphas
}

# How much of the observed disagreement of `measured` (from
# measured_study(unmatched = TRUE))
# falls on each value, times the number of pairable sets: the constant of a
# pair spread evenly over its unmatched values, and each unmatched value's
# part of the pair's spread on that value (for each kind of pair, with the
# weights of its pairs).
category_charges <- function(measured) {
  parts <- measured$parts
  unmatched <- parts$unmatched
  weights <- group_sums(pair_weights(measured), measured$pairs$kind, length(parts$constant))
  charges <- (weights * parts$constant / tabulate(unmatched$pair, length(weights)))[unmatched$pair]
  if (!is.null(unmatched$spread)) charges <- charges + weights[unmatched$pair] * unmatched$spread
  group_sums(charges, unmatched$value, length(measured$values))
}
