#' Agreement coefficient alpha for set-valued coding data
#'
#' Computes how well coders agree when each coder may give each unit a *set*
#' of categories (for instance all topics of a news article), not just one.
#' `alpha = 1 - observed / expected`: 1 is perfect agreement, 0 agreement at
#' chance level. When every set holds exactly one category, alpha equals the
#' classical (single-valued) alpha for the same metric.
#'
#' @section Input:
#' `data` comes in one of three forms.
#' \describe{
#'   \item{Long data frame}{One row per unit, coder and category, in the
#'     columns named by `unit`, `coder` and `value`: a coder who gave a unit
#'     two categories has two rows for it.}
#'   \item{Matrix}{A coders x units matrix (`coders_in = "columns"` for units
#'     x coders). Each cell holds the set of one unit and coder: a number, or
#'     a string that lists the categories separated by `sep`, so that `"2;5"`
#'     is the set \{2, 5\}. Row and column names label the coders and units;
#'     without them, their positions do.}
#'   \item{Wide data frame}{A data frame without the long form's columns: one
#'     row per unit and one column per coder (`coders_in = "rows"` for one
#'     row per coder). A column named by `unit` labels the units and is not a
#'     coder; without it, the row names do. The cells follow the matrix rules;
#'     the levels of factor columns give the categories and their order.}
#' }
#' `NA` (and `NaN`) means "not coded", in every form: an `NA` cell, or a unit
#' and coder whose only rows have the category `NA`, is missing, and `NA`
#' rows beside categories are dropped. The empty set (none of the categories
#' applies) is said explicitly: by a label named in `empty`, such as
#' `empty = "none"`, or by the cell `""` of a character table. For data that
#' write the empty set as `NA`, `empty = NA` reads every `NA` as the empty set
#' instead. A unit and coder with both an empty label and categories is an
#' error. A category given twice in one cell counts once; a long data frame
#' must not repeat a row.
#'
#' Units, coders and numeric categories are told apart by their exact values
#' (0.1 + 0.2 is not 0.3). Units and coders are sorted: numbers by value,
#' strings as [sort()] does, factors by their levels.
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
#' interval differences. The expected disagreements of the replicates are
#' computed by the method of the smaller estimated time for all of them
#' (with `method = "auto"`), or by the method asked for. A replicate whose sets do not vary has
#' an expected disagreement of 0 and no alpha: such replicates are counted as
#' undefined and left out of the interval and the shares. The interval is the
#' percentile interval of the defined replicates; the shares below 0.667 and
#' 0.8 tell how often the coefficient fell short of the common thresholds for
#' tentative and for reliable coding. [plot()][plot.set_alpha] draws their
#' distribution.
#'
#' @param data A long data frame, a matrix or a wide data frame; see Input.
#' @param metric One of "nominal", "ordinal", "interval" or "ratio", or a
#'   unique beginning of one, such as "int".
#' @param unit,coder,value Column names of the unit, the coder and the
#'   category in a long data frame. In a wide data frame, the column named by
#'   `unit` labels the units (by `coder`, the coders, when they are rows).
#' @param levels Optional: all categories, in order.
#' @param sep The separator of the categories in the string cells of a
#'   matrix or wide data frame. Spaces around categories are dropped. `NULL`
#'   keeps each cell whole as one category, for labels that contain ";".
#' @param empty `NULL` (default), or the labels that stand for the empty set,
#'   such as "none". With `NA` among them, every `NA` is the empty set rather
#'   than not coded. These labels are not categories and are left out of the
#'   levels.
#' @param coders_in For a matrix or a wide data frame: "rows" when each row
#'   holds the codings of one coder, "columns" when each column does. `NULL`
#'   (default) means rows for a matrix and columns for a data frame.
#' @param method How the expected disagreement is computed: "auto"
#'   (default), "enumerate" or "polynomial"; see [expected_disagreement()].
#' @param threads Number of threads for enumeration, at most 1024 (or the
#'   OpenMP thread limit, `OMP_THREAD_LIMIT`, where that is lower); 0 leaves it
#'   to the OpenMP default. `NULL` (default) chooses by the size of the work:
#'   one thread for small enumerations, every core for large ones; see
#'   [expected_disagreement()].
#' @param boot Number of bootstrap replicates; 0 (default) for none. See
#'   Bootstrap.
#' @param conf_level Level of the bootstrap interval, between 0 and 1.
#' @param seed `NULL` (default), or a whole number that seeds the resampling.
#'   The seed is used for the resampling alone: the random number stream of
#'   the session is restored afterwards. With `NULL` the resampling draws from
#'   the session's stream, so that [set.seed()] makes it reproducible.
#' @param progress Whether to show the progress of the expected disagreement
#'   and a progress bar over the bootstrap replicates. `NULL` (default) shows
#'   each only in interactive sessions and only when it is expected to take
#'   more than about two seconds; `TRUE` or `FALSE` force it.
#' @return An object of class "set_alpha", a list with
#'   \item{alpha}{the coefficient; `NA`, with a warning, when the expected
#'     disagreement is 0;}
#'   \item{observed, expected}{the observed and expected disagreement;}
#'   \item{metric, method, threads}{the metric, the method actually used for
#'     the expected disagreement ("enumerate" or "polynomial") and the number
#'     of threads asked for (`NULL`: by the size of the work);}
#'   \item{units, pairable_units, coders, pairable_sets, values}{the numbers of
#'     units, of units coded by two or more coders, of coders, of sets of
#'     pairable units and of categories;}
#'   \item{empty_sets, missing}{the number of codings that are the empty set
#'     (over all sets, pairable or not) and of unit-coder cells not coded;}
#'   \item{sizes}{the number of pairable sets of each size, named by size;}
#'   \item{frequencies}{the number of pairable sets that hold each category,
#'     named by category;}
#'   \item{levels}{the categories in order;}
#'   \item{bootstrap}{`NULL` without a bootstrap, else a list with
#'     `replicates` (alpha of each replicate, `NA` where undefined),
#'     `undefined` (their number), `conf_level`, `interval` (lower and upper
#'     bound), `below` (the shares of the defined replicates below 0.667 and
#'     0.8, named by threshold), `units` (the number of units resampled),
#'     `seed` and `random_state` (the state of the random number generator
#'     when the resampling began, from which [category_agreement()] draws the
#'     same units again) and `method` (how the replicates' expected
#'     disagreements were computed);}
#'   \item{unit_disagreement}{the disagreement of each pairable unit, named by
#'     unit (see [unit_disagreement()]);}
#'   \item{study}{the coding data as parsed, from which the diagnostics
#'     recompute.}
#'   Use [summary()] for a fuller report.
#' @seealso [news_topics] for an example study; [category_agreement()],
#'   [coder_agreement()], [unit_disagreement()] and [coincidences()] for where
#'   the coders disagree.
#' @export
#' @examples
#' # Long form; the topic "none" says that no topic applies.
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none")
#' fit
#' summary(fit)
#'
#' # The same kind of data as a coders x units matrix: "" is the empty set,
#' # NA not coded.
#' codes <- rbind(ann = c("1;2", "3", "", "2"),
#'                bob = c("1;2", "3", "1", NA),
#'                cem = c("1", "2;3", "", "2"))
#' set_alpha(codes, metric = "ordinal")
#'
#' # A wide data frame: one row per unit, one column per coder.
#' wide <- data.frame(unit = c("u1", "u2", "u3", "u4", "u5"),
#'                    ann = c("a;b", "c", "none", "b", "a"),
#'                    bob = c("a;b", "c", "none", "c", NA),
#'                    cem = c("a", "b;c", "none", "b", "a"))
#' set_alpha(wide, empty = "none")
#'
#' # How sure is the coefficient? 200 bootstrap replicates.
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
#'                  boot = 200, seed = 1, progress = FALSE)
#' fit$bootstrap$interval
#' plot(fit)
set_alpha <- function(data, metric = "nominal", unit = "unit", coder = "coder",
                      value = "value", levels = NULL, sep = ";", empty = NULL,
                      coders_in = NULL, method = c("auto", "enumerate", "polynomial"),
                      threads = NULL,
                      boot = 0, conf_level = 0.95, seed = NULL,
                      progress = NULL) {
  metric <- match_metric(metric)
  method <- match.arg(method)
  check_threads(threads)
  check_boot(boot)
  check_conf_level(conf_level)
  check_seed(seed)
  check_progress(progress)
  study <- reliability_data(data, metric, unit, coder, value, levels, sep, empty, coders_in)
  paired <- measured_study(study, metric)
  counts <- paired$counts
  if (counts$pairable_sets < 2L) {
    abort("alpha needs a unit coded by at least two coders; no unit of `data` has two codings")
  }
  unit_disagreement <- unit_mean_distances(paired$distances, paired$pairs, paired$sets)
  observed <- sum(paired$sets$sets_per_unit * unit_disagreement) / counts$pairable_sets
  arguments <- engine_arguments(counts, metric, paired$values)
  sizes <- list(arguments$n_values, arguments$c_sizes, arguments$k_sizes, metric)
  chosen <- resolve_method(method, do.call(method_seconds, sizes))
  expected <- do.call(expected_disagreement,
                      c(arguments, list(threads = threads, progress = progress, method = chosen)))
  names(unit_disagreement) <- label_text(study$units[paired$sets$units])
  fit <- new_set_alpha(observed, expected, metric, chosen, threads, study, paired, counts,
                       unit_disagreement)
  if (boot > 0) {
    seconds <- do.call(method_seconds, c(sizes, replicates = boot))
    boot_method <- resolve_method(method, seconds)
    fit$bootstrap <- bootstrap_alpha(paired, metric, boot, conf_level, seed,
                                     resolve_progress(progress, seconds[[boot_method]]),
                                     boot_method, threads)
  }
  fit
}

new_set_alpha <- function(observed, expected, metric, method, threads, study, paired, counts,
                          unit_disagreement) {
  alpha <- if (expected == 0) {
    warning("alpha is undefined (NA): the expected disagreement is 0 because the pairable ",
            "sets do not vary (every pairable set is the same set)", call. = FALSE)
    NA_real_
  } else {
    1 - observed / expected
  }
  sizes <- counts$size_counts
  names(sizes) <- seq_along(sizes) - 1L
  frequencies <- integer(length(study$levels))
  frequencies[paired$active] <- counts$frequencies
  names(frequencies) <- label_text(study$levels)
  structure(list(alpha = alpha, observed = observed, expected = expected,
                 metric = metric, method = method, threads = threads,
                 units = length(study$units),
                 pairable_units = length(paired$sets$units),
                 coders = length(study$coders),
                 pairable_sets = counts$pairable_sets,
                 values = length(study$values),
                 empty_sets = sum(study$set_size == 0L),
                 missing = length(study$units) * as.numeric(length(study$coders)) -
                   length(study$set_unit),
                 sizes = sizes, frequencies = frequencies, levels = study$levels,
                 unit_disagreement = unit_disagreement, study = study, bootstrap = NULL),
            class = "set_alpha")
}
