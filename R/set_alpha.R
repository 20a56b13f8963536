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
#' @param data A long data frame or a coders x units matrix; see Input.
#' @param metric One of "nominal", "ordinal", "interval" or "ratio".
#' @param unit,coder,value Column names of the unit, the coder and the
#'   category in a long data frame.
#' @param levels Optional: all categories, in order.
#' @param sep The separator of the categories in the cells of a character
#'   matrix. Spaces around categories are dropped.
#' @param method How the expected disagreement is computed: "auto"
#'   (default), "enumerate" or "polynomial"; see [expected_disagreement()].
#' @param threads Number of threads for enumeration; 0 (default) leaves it to
#'   the OpenMP default.
#' @param progress Whether to show the progress of the expected disagreement
#'   (default: in interactive sessions).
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
#'   \item{levels}{the categories in order.}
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
set_alpha <- function(data, metric = "nominal", unit = "unit", coder = "coder",
                      value = "value", levels = NULL, sep = ";",
                      method = c("auto", "enumerate", "polynomial"), threads = 0L,
                      progress = interactive()) {
  metric <- match_metric(metric)
  method <- match.arg(method)
  check_threads(threads)
  check_flag(progress, "progress")
  reliability <- reliability_data(data, metric, unit, coder, value, levels, sep)
  counts <- reliability_counts(reliability$sets, length(reliability$values))
  if (counts$pairable_sets < 2L) {
    abort("alpha needs a unit coded by at least two coders; no unit of `data` has two codings")
  }
  arguments <- engine_arguments(counts, metric, reliability$values)
  differences <- difference_matrix(metric, arguments$values, arguments$frequencies,
                                   arguments[c("ordinal_total", "ordinal_first", "ordinal_last",
                                               "interval_min", "interval_max")])
  observed <- sum(unit_disagreements(reliability$sets, differences)) / counts$pairable_sets
  method <- resolve_method(method, arguments$n_values, arguments$c_sizes, arguments$k_sizes)
  expected <- do.call(expected_disagreement,
                      c(arguments, list(threads = threads, progress = progress, method = method)))
  new_set_alpha(observed, expected, metric, method, reliability, counts)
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
                 sizes = sizes, frequencies = frequencies, levels = reliability$levels),
            class = "set_alpha")
}
