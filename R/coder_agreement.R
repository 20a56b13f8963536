#' Agreement of each coder with the others
#'
#' Tells which coders disagree with the rest: for each coder, how far its
#' sets are from the other coders' sets of the same units and what alpha the
#' study would have without it; with `pairs = TRUE`, the alpha of every two
#' coders alone.
#'
#' Alpha without a coder, and of two coders alone, is computed as
#' [set_alpha()] would compute it on the data of the other coders, or of the
#' two coders, with the same levels, metric, method and distance: the
#' category frequencies, the set sizes and with them the ordinal and interval
#' differences and the expected disagreement come from the sets that remain
#' (with a whole-set distance, the counts of the distinct sets that remain).
#' A unit left with fewer than two sets drops out. Alpha is `NA` where it is
#' undefined: fewer than two pairable sets remain, or the sets that remain do
#' not vary.
#'
#' @section Bootstrap:
#' When `fit` was computed with `boot > 0`, `conf.low` and `conf.high` give
#' the percentile interval of `alpha_without` and of the alpha of each two
#' coders, at the level of the fit's interval, over the same resampled units
#' as the bootstrap of `fit`: each replicate computes the study without the
#' coder, or of the two coders alone, on the units it drew. The draws are
#' replayed from the state of the random number generator that the fit
#' keeps, and the session's random number stream is left alone. An interval
#' that holds the alpha of the whole study tells that the coder, or the pair,
#' differs from the rest no more than chance would make it.
#'
#' @param fit A "set_alpha" object from [set_alpha()], or a "set_alpha_by"
#'   object from [set_alpha()] with `by`, for the groups' tables stacked, with
#'   the group columns in front (see
#'   [set_alpha_by-methods]).
#' @param pairs `FALSE` (default) for one row per coder, `TRUE` for one row
#'   per pair of coders.
#' @param min_units With `pairs = TRUE`, the fewest units two coders must
#'   share for their alpha: a pair that shares fewer gets `NA`, as an alpha
#'   of a handful of units says little. 1 (default) keeps every alpha.
#' @return A data frame. With `pairs = FALSE`, one row per coder: `coder`;
#'   `units`, the number of pairable units it coded; `distance`, the mean set
#'   distance ([set_distance()]) between its sets and the other coders' sets
#'   of the same units (`NA` for a coder without pairable units); and
#'   `alpha_without`, alpha of the study without the coder. With `pairs =
#'   TRUE`, one row per pair of coders: `coder1`, `coder2`, `units` (the number
#'   of units both coded) and `alpha` (alpha of the two coders alone; `NA`
#'   when they share fewer than `min_units` units). With a bootstrap, both
#'   tables add `conf.low` and `conf.high`.
#' @family diagnostics
#' @export
#' @examples
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none")
#' coder_agreement(fit)
#' coder_agreement(fit, pairs = TRUE)
#' coder_agreement(fit, pairs = TRUE, min_units = 20)
#'
#' # With intervals from 200 bootstrap replicates.
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
#'                  boot = 200, seed = 1, progress = FALSE)
#' coder_agreement(fit)
coder_agreement <- function(fit, pairs = FALSE, min_units = 1) {
  check_flag(pairs, "pairs")
  check_min_units(min_units)
  if (inherits(fit, "set_alpha_by")) {
    return(stack_groups(fit, coder_agreement, pairs = pairs, min_units = min_units))
  }
  check_fit(fit)
  measured <- fit_measured(fit)
  if (!pairs) return(coder_alone_agreement(fit, measured))
  table <- coder_pair_agreement(fit, measured)
  estimates <- intersect(c("alpha", "conf.low", "conf.high"), names(table))
  table[table$units < min_units, estimates] <- NA_real_
  table
}

# One row per coder: its pairable units, the mean distance of its pairs of
# sets and alpha without it.
coder_alone_agreement <- function(fit, measured) {
  coders <- length(fit$study$coders)
  set_coder <- measured$sets$coder
  pair_coders <- c(set_coder[measured$pairs$first], set_coder[measured$pairs$second])
  distance <- group_sums(rep(measured$distances, 2L), pair_coders, coders) /
    tabulate(pair_coders, coders)
  distance[is.nan(distance)] <- NA_real_
  table <- data.frame(coder = fit$study$coders, units = tabulate(set_coder, coders),
                      distance = distance, alpha_without = alphas_without_coders(fit, measured))
  if (!is.null(fit$bootstrap)) {
    changes <- coder_removal_changes(measured, coders)
    intervals <- replicate_intervals(fit, measured, pair_weights(measured) + changes$pairs,
                                     1 + changes$sets)
    table$conf.low <- intervals[1L, ]
    table$conf.high <- intervals[2L, ]
  }
  table
}

# Alpha of the study without each coder in turn, as weights of the pairs and
# sets that change from the whole study (coder_removal_changes()).
alphas_without_coders <- function(fit, measured) {
  changes <- coder_removal_changes(measured, length(fit$study$coders))
  # The whole study first, then the changes of each removal added to it.
  sums <- dense_sums(weighted_sums(measured, cbind(pair_weights(measured), changes$pairs),
                                   cbind(1, changes$sets)))
  sums <- lapply(sums, function(rows) sweep(rows[-1L, , drop = FALSE], 2L, rows[1L, ], "+"))
  sums_alphas(sums, measured, fit_expected(fit, measured))
}

# How the weights of the pairs and sets change when each coder in turn is
# removed: a pairs x coders and a sets x coders sparse matrix. A coder's
# removal drops its sets and the pairs that hold them; the other pairs of its
# units, which then have one set fewer, weigh 2 / (m - 2) instead of
# 2 / (m - 1); and a unit left with a single set drops out with it.
coder_removal_changes <- function(measured, coders) {
  sets <- measured$sets
  pairs <- measured$pairs
  m <- sets$sets_per_unit
  # Some six numbers for every pair and every set beside every set of its
  # unit: the cube of the coders of a unit.
  check_cells(6 * (sum(as.double(m[pairs$unit])) + sum(as.double(m)^2)),
              sprintf(paste("The study without each coder, which weighs every pair of sets",
                            "anew for every coder of its unit (up to %s coders in a unit)"),
                      format_count(max(m))),
              "Call coder_agreement() on a fit of fewer coders per unit")
  first_of_unit <- cumsum(m) - m + 1L
  # Every pair beside every set of its unit, whose coder is the one removed.
  pair_m <- m[pairs$unit]
  pair <- rep.int(seq_along(pair_m), pair_m)
  removed <- sequence(pair_m, from = first_of_unit[pairs$unit])
  left <- pair_m[pair] - 1L
  kept <- removed != pairs$first[pair] & removed != pairs$second[pair] & left >= 2L
  weight <- numeric(length(pair))
  weight[kept] <- 2 / (left[kept] - 1)
  pair_change <- Matrix::sparseMatrix(i = pair, j = sets$coder[removed],
                                      x = weight - 2 / (pair_m[pair] - 1),
                                      dims = c(length(pair_m), coders))
  # Every set beside every set of its unit, whose coder is the one removed.
  set_m <- m[sets$unit]
  set <- rep.int(seq_along(set_m), set_m)
  removed <- sequence(set_m, from = first_of_unit[sets$unit])
  dropped <- set == removed | set_m[set] == 2L
  set_change <- Matrix::sparseMatrix(i = set[dropped], j = sets$coder[removed[dropped]], x = -1,
                                     dims = c(length(set_m), coders))
  list(pairs = pair_change, sets = set_change)
}

# Alpha of every two coders alone.
coder_pair_agreement <- function(fit, measured) {
  coders <- length(fit$study$coders)
  studies <- coder_pair_studies(measured, coders)
  sums <- dense_sums(weighted_sums(measured, studies$pairs, studies$sets))
  alpha <- rep(NA_real_, length(studies$coder1))
  alpha[studies$studied] <- sums_alphas(sums, measured, fit_expected(fit, measured))
  table <- data.frame(coder1 = fit$study$coders[studies$coder1],
                      coder2 = fit$study$coders[studies$coder2],
                      units = studies$units, alpha = alpha)
  if (!is.null(fit$bootstrap)) {
    intervals <- matrix(NA_real_, 2L, length(alpha))
    intervals[, studies$studied] <- replicate_intervals(fit, measured, studies$pairs,
                                                        studies$sets)
    table$conf.low <- intervals[1L, ]
    table$conf.high <- intervals[2L, ]
  }
  table
}

# The studies of every two coders alone, as weights of the pairs and sets of
# the whole study: each pair of sets belongs to the two coders of its sets,
# in whose study it is the only pair of its unit and so weighs 2 / (2 - 1).
# Returns the pairs of coders in order (1, 2), (1, 3), ..., (n - 1, n) as
# `coder1` and `coder2` with the number of `units` both coded, which of them
# share a unit (`studied`), and for these the weights of the pairs (pairs x
# studied) and of the sets (sets x studied).
coder_pair_studies <- function(measured, coders) {
  sets <- measured$sets
  pairs <- measured$pairs
  # A row of the table for every two coders, and the sums of each study of two
  # coders that share a unit: its counts of every value and every set size.
  coder_pairs <- coders * (coders - 1) / 2
  studies <- min(coder_pairs, length(pairs$first))
  per_study <- length(measured$values) + length(measured$counts$size_counts) + 4
  check_cells(4 * coder_pairs + studies * per_study,
              sprintf("The studies of every two of %s coders alone", format_count(coders)),
              "Call coder_agreement(fit) without `pairs`, or on a fit of fewer coders")
  coder1 <- rep.int(seq_len(coders), coders - seq_len(coders))
  coder2 <- sequence(coders - seq_len(coders), from = seq_len(coders) + 1L)
  low <- pmin(sets$coder[pairs$first], sets$coder[pairs$second])
  high <- pmax(sets$coder[pairs$first], sets$coder[pairs$second])
  coder_pair <- (low - 1L) * coders - low * (low - 1L) / 2 + (high - low)
  studied <- sort(unique(coder_pair))
  study <- match(coder_pair, studied)
  list(coder1 = coder1, coder2 = coder2, units = tabulate(coder_pair, length(coder1)),
       studied = studied,
       pairs = Matrix::sparseMatrix(i = seq_along(study), j = study, x = 2,
                                    dims = c(length(study), length(studied))),
       sets = Matrix::sparseMatrix(i = c(pairs$first, pairs$second), j = c(study, study), x = 1,
                                   dims = c(length(sets$size), length(studied))))
}

# The studies derived from a fit (without a coder, two coders alone) are
# computed from the study that the fit keeps, with its metric and method.

# The measured study of `fit`, with what the studies that reweigh it read: of
# its whole sets for a fit with a whole-set distance, else of the categories
# inside its sets; with every pair of sets, as the studies without a coder
# tell the coders apart.
fit_measured <- function(fit) {
  if (is_whole_set_fit(fit)) return(whole_set_study(fit$study, fit$distance, every_pair = TRUE))
  measured_study(fit$study, metric_of(fit$metric), reweighted = TRUE, every_pair = TRUE)
}

# The expected disagreements of count vectors (see sums_alphas()) over the
# values of `measured`, each computed as for the fit itself: by its method, on
# its number of threads, without progress lines.
fit_expected <- function(fit, measured) {
  study_expected(measured, fit$method, fit$threads)
}

# The sums of weighted_sums() as dense matrices, for few studies.
dense_sums <- function(sums) {
  lapply(sums, as.matrix)
}

# Bootstrap intervals for the alphas of studies derived from a fit, such as
# the study without one coder or of two coders alone: each derived study is
# recomputed on the very units that each bootstrap replicate of the fit drew.

# The percentile intervals, at the level of the fit's interval, of the alphas
# of the studies whose pairs and sets weigh as the columns of `pair_weights`
# (pairs x studies) and `set_weights` (sets x studies) of `measured` (from
# measured_study() of the fit's study), over the bootstrap replicates of
# `fit`: a 2 x studies matrix of lower and upper bounds, NA where no replicate
# has a defined alpha. A replicate holds each unit as often as it was drawn,
# so that a study's sums in a replicate are the sums of its units' terms
# times their multiplicities; its expected disagreement is computed by the
# method of the fit's bootstrap, as for the replicates of alpha itself.
replicate_intervals <- function(fit, measured, pair_weights, set_weights) {
  units <- length(measured$sets$units)
  by_unit <- function(weights, unit) {
    Matrix::sparseMatrix(i = seq_along(unit), j = unit, x = as.vector(weights),
                         dims = c(length(unit), units))
  }
  # What each unit adds to the sums of each study (see unit_terms()).
  terms <- lapply(seq_len(ncol(pair_weights)), function(study) {
    product_terms(weighted_sums(measured, by_unit(pair_weights[, study], measured$pairs$unit),
                                by_unit(set_weights[, study], measured$sets$unit)))
  })
  expected <- study_expected(measured, fit$bootstrap$method, fit$threads)
  replicates <- do.call(rbind, replay_resamples(fit, function(multiplicity) {
    # The sums of every replicate in every study, one study after the other.
    study_sums <- lapply(terms, replicate_sums, multiplicity = multiplicity)
    sums <- lapply(stats::setNames(nm = names(study_sums[[1L]])), function(part) {
      do.call(rbind, lapply(study_sums, `[[`, part))
    })
    matrix(sums_alphas(sums, measured, expected), ncol(multiplicity))
  }, ncol(pair_weights) * replicate_width(measured)))
  apply(replicates, 2L, percentile_interval, fit$bootstrap$conf_level)
}
