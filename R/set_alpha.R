#' Agreement coefficient alpha for set-valued coding data
#'
#' Computes how well coders agree when each coder may give each unit a *set*
#' of categories (for instance all topics of a news article), not just one.
#' `alpha = 1 - observed / expected`: 1 is perfect agreement, 0 agreement at
#' chance level. When every set holds exactly one category, alpha equals the
#' classical single-valued coefficient (Krippendorff's alpha) for the same
#' metric.
#'
#' @section Input:
#' Either a long data frame with one row per unit, coder and category, whose
#' columns are named by `unit`, `coder` and `value`. A row whose category is
#' `NA` says that the coder gave the unit the empty set (none of the
#' categories applies); a unit and coder without any row is missing (not
#' coded). Or a coders x units matrix whose cells list the categories of a set
#' separated by `sep`: `"2;5"` is the set \{2, 5\}, `""` the empty set, `NA`
#' missing. Row and column names, when present, label coders and units. A
#' numeric matrix gives every coded cell a single category.
#'
#' Only units coded by at least two coders count ("pairable"). The
#' categories are mapped to the values of the metric as follows:
#' \describe{
#'   \item{nominal}{any labels; their order does not matter.}
#'   \item{ordinal}{the order of `levels`, of an ordered factor's levels, or
#'     of numeric categories.}
#'   \item{interval, ratio}{the categories must be numbers (ratio: >= 0).}
#' }
#' `levels` lists every category in order; categories that are never used
#' are allowed and count with frequency 0.
#'
#' @section Computation:
#' The observed disagreement averages the distance ([set_distance()]) between
#' the sets of every two coders of a unit; the expected disagreement
#' ([expected_disagreement()]) is the mean distance between random sets drawn
#' with the sizes and category frequencies of the data. Both use the value
#' frequencies over the sets of pairable units.
#'
#' @section Bootstrap:
#' With `boot = B`, the pairable units are resampled with replacement `B`
#' times (units coded by fewer than two coders add nothing to alpha and are
#' not resampled). Each replicate recomputes both disagreements from its own
#' sets: its category frequencies and set sizes, and with them the ordinal and
#' interval differences. The expected disagreement of a replicate is always
#' computed by the polynomial method. A replicate whose sets do not vary has
#' an expected disagreement of 0 and no alpha: such replicates are counted as
#' undefined and left out of the interval and the shares. The interval is the
#' percentile interval of the defined replicates; the shares below 0.667 and
#' 0.8 tell how often the coefficient fell short of the common thresholds for
#' tentative and for reliable coding. [plot()][plot.set_alpha] draws their
#' distribution.
#'
#' @param data A long data frame or a coders x units matrix; see Input.
#' @param metric One of "nominal", "ordinal", "interval" or "ratio".
#' @param unit,coder,value Column names of the unit, the coder and the
#'   category in a long data frame.
#' @param levels Optional: all categories, in order.
#' @param sep The separator of the categories in the cells of a character
#'   matrix. Spaces around categories are dropped.
#' @param method How the expected disagreement is computed: "auto"
#'   (default), "enumerate" or "polynomial"; see [expected_disagreement()].
#' @param threads Number of threads for enumeration, at most 1024 (or the
#'   OpenMP thread limit, `OMP_THREAD_LIMIT`, where that is lower); 0 (default)
#'   leaves it to the OpenMP default.
#' @param boot Number of bootstrap replicates; 0 (default) for none. See
#'   Bootstrap.
#' @param conf_level Level of the bootstrap interval, between 0 and 1.
#' @param seed `NULL` (default), or a whole number that seeds the resampling.
#'   The seed is used for the resampling alone: the random number stream of
#'   the session is restored afterwards. With `NULL` the resampling draws from
#'   the session's stream, so that [set.seed()] makes it reproducible.
#' @param progress Whether to show the progress of the expected disagreement
#'   and a progress bar over the bootstrap replicates (default: in
#'   interactive sessions).
#' @return An object of class "set_alpha", a list with
#'   \item{alpha}{the coefficient; `NA`, with a warning, when the expected
#'     disagreement is 0;}
#'   \item{observed, expected}{the observed and expected disagreement;}
#'   \item{metric, method}{the metric and the method actually used for the
#'     expected disagreement ("enumerate" or "polynomial");}
#'   \item{units, pairable_units, coders, pairable_sets, values}{the numbers of
#'     units, of units coded by two or more coders, of coders, of sets of
#'     pairable units and of categories;}
#'   \item{sizes}{the number of pairable sets of each size, named by size;}
#'   \item{frequencies}{the number of pairable sets that hold each category,
#'     named by category;}
#'   \item{levels}{the categories in order;}
#'   \item{bootstrap}{`NULL` without a bootstrap, else a list with
#'     `replicates` (alpha of each replicate, `NA` where undefined),
#'     `undefined` (their number), `conf_level`, `interval` (lower and upper
#'     bound), `below` (the shares of the defined replicates below 0.667 and
#'     0.8, named by threshold), `units` (the number of units resampled) and
#'     `seed`.}
#'   Use [summary()] for a fuller report.
#' @seealso [news_topics] for an example study.
#' @export
#' @examples
#' fit <- set_alpha(news_topics, unit = "article", value = "topic")
#' fit
#' summary(fit)
#'
#' # The same kind of data as a coders x units matrix.
#' codes <- rbind(ann = c("1;2", "3", "", "2"),
#'                bob = c("1;2", "3", "1", NA),
#'                cem = c("1", "2;3", "", "2"))
#' set_alpha(codes, metric = "ordinal")
#'
#' # How sure is the coefficient? 200 bootstrap replicates.
#' fit <- set_alpha(news_topics, unit = "article", value = "topic",
#'                  boot = 200, seed = 1, progress = FALSE)
#' fit$bootstrap$interval
#' plot(fit)
set_alpha <- function(data, metric = "nominal", unit = "unit", coder = "coder",
                      value = "value", levels = NULL, sep = ";",
                      method = c("auto", "enumerate", "polynomial"), threads = 0L,
                      boot = 0, conf_level = 0.95, seed = NULL,
                      progress = interactive()) {
  metric <- match_metric(metric)
  method <- match.arg(method)
  check_threads(threads)
  check_boot(boot)
  check_conf_level(conf_level)
  check_seed(seed)
  check_flag(progress, "progress")
  reliability <- reliability_data(data, metric, unit, coder, value, levels, sep)
  counts <- reliability_counts(reliability$sets, length(reliability$values))
  if (counts$pairable_sets < 2L) {
    abort("alpha needs a unit coded by at least two coders; no unit of `data` has two codings")
  }
  arguments <- engine_arguments(counts, metric, reliability$values)
  observed <- sum(unit_disagreements(reliability$sets, study_differences(arguments))) /
    counts$pairable_sets
  method <- resolve_method(method, arguments$n_values, arguments$c_sizes, arguments$k_sizes)
  expected <- do.call(expected_disagreement,
                      c(arguments, list(threads = threads, progress = progress, method = method)))
  fit <- new_set_alpha(observed, expected, metric, method, reliability, counts)
  if (boot > 0) {
    fit$bootstrap <- bootstrap_alpha(reliability$sets, metric, reliability$values, boot,
                                     conf_level, seed, progress)
  }
  fit
}

# The value differences of the metric under the counts behind `arguments`
# (from engine_arguments()).
study_differences <- function(arguments) {
  difference_matrix(arguments$metric, arguments$values, arguments$frequencies,
                    arguments[c("ordinal_total", "ordinal_first", "ordinal_last",
                                "interval_min", "interval_max")])
}

new_set_alpha <- function(observed, expected, metric, method, reliability, counts) {
  alpha <- if (expected == 0) {
    warning("alpha is undefined (NA): the expected disagreement is 0 because the pairable ",
            "sets do not vary (every pairable set is the same set)", call. = FALSE)
    NA_real_
  } else {
    1 - observed / expected
  }
  sizes <- counts$size_counts
  names(sizes) <- seq_along(sizes) - 1L
  frequencies <- counts$frequencies
  names(frequencies) <- reliability$levels
  structure(list(alpha = alpha, observed = observed, expected = expected,
                 metric = metric, method = method,
                 units = length(reliability$units),
                 pairable_units = sum(counts$pairable),
                 coders = length(reliability$coders),
                 pairable_sets = counts$pairable_sets,
                 values = length(reliability$values),
                 sizes = sizes, frequencies = frequencies, levels = reliability$levels,
                 bootstrap = NULL),
            class = "set_alpha")
}
