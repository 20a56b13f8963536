#' Distance between two sets of categories
#'
#' Measures how far apart two codings of one unit are: 0 for identical sets,
#' 1 between an empty and a non-empty set. This is the distance that
#' [set_alpha()] averages over pairs of codings, so it shows which codings
#' drive the disagreement.
#'
#' Every element of `x` is compared with each category that `y` has and `x`
#' lacks, and every element of `y` with each category that `x` has and `y`
#' lacks; the two per-element averages of the squared differences are added
#' and divided by the total number of elements. For the nominal metric this is
#' `1 - 2 * |x and y| / (|x| + |y|)`, and for two single categories it is the
#' metric's difference between them:
#' \describe{
#'   \item{nominal}{0 for equal categories, 1 otherwise;}
#'   \item{ordinal}{the squared share of the frequencies between the two
#'     categories (half of each end category counted), relative to the same
#'     share between the first and the last category: it needs `frequencies`;}
#'   \item{interval}{the squared difference of the two numbers, relative to
#'     the range of the numbers in use (the `levels` whose frequency is above
#'     0);}
#'   \item{ratio}{the squared ratio of the difference to the sum of the two
#'     numbers.}
#' }
#'
#' With `distance` other than "set", the two sets are compared whole, as
#' labels of the classical (single-valued) alpha are compared in [set_alpha()]
#' with the same `distance`: with `s` categories shared and `u` in either set,
#' \describe{
#'   \item{masi}{`1 - m * s / u`, where `m` is 1 for equal sets, 2/3 when one
#'     set holds the other, 1/3 when they only overlap and 0 when they are
#'     disjoint;}
#'   \item{jaccard}{`1 - s / u`;}
#'   \item{exact}{0 for equal sets, 1 otherwise.}
#' }
#' Two empty sets are equal (0), and an empty set is at 1 from any other.
#' These distances need the nominal metric.
#'
#' @param x,y The two sets: vectors of categories (numbers, strings or
#'   factors). Repeats are collapsed; an empty vector is the empty set.
#'   (They were named `S` and `T` in tessary 0.2.0; calls that give them by
#'   position are unchanged.)
#' @param metric One of "nominal", "ordinal", "interval" or "ratio".
#' @param levels All categories, in order (numbers for interval and ratio).
#'   Defaults to the names of `frequencies` when it has names, else to the
#'   levels of an ordered factor `x` or `y` for the ordinal metric, else to
#'   the sorted categories of `x` and `y`.
#' @param frequencies How often each category of `levels` is used, in the
#'   order of `levels` (for instance the `frequencies` of a [set_alpha()]
#'   result). Required for the ordinal metric; for the interval metric it
#'   decides which numbers span the range (default: all `levels`); unused
#'   otherwise.
#' @param distance "set" (default), the distance of the set-valued
#'   coefficient above, or a distance between whole sets: "masi", "jaccard" or
#'   "exact"; a unique beginning of one is enough.
#' @return The distance, a number.
#' @seealso [set_alpha()], whose result holds the `levels` and `frequencies`
#'   of a study.
#' @export
#' @examples
#' set_distance(c("economy", "health"), c("health", "crime"))
#' set_distance(1:2, 2:3, "interval", levels = c(1, 2, 3))
#' set_distance(integer(), 3, "ratio")
#' set_distance(c("economy", "health"), "health", distance = "masi")
#' set_distance("low", "high", "ordinal",
#'              frequencies = c(low = 2, mid = 4, high = 6))
set_distance <- function(x, y, metric = "nominal", levels = NULL, frequencies = NULL,
                         distance = c("set", "masi", "jaccard", "exact")) {
  metric <- match_metric(metric)
  distance <- match_distance(distance)
  check_distance_settings(distance, metric, "auto")
  check_set(x, "x")
  check_set(y, "y")
  if (is.null(levels)) levels <- default_levels(x, y, frequencies, metric)
  x <- set_categories(x)
  y <- set_categories(y)
  scale <- category_scale(c(x, y), metric, levels)
  check_level_frequencies(frequencies, scale$levels, metric_of(metric))
  frequencies <- level_frequencies(frequencies, scale$levels)
  check_difference_range(metric_of(metric), frequencies, scale, c(x, y))
  # The two sets as a study of one unit coded by two coders.
  in_x <- sort(unique(scale$index[seq_along(x)]))
  in_y <- sort(unique(scale$index[length(x) + seq_along(y)]))
  if (distance != "set") {
    return(whole_set_distance(distance, sum(in_x %in% in_y), length(in_x), length(in_y)))
  }
  sets <- pairable_unit_sets(list(units = 1L, set_unit = c(1L, 1L), set_coder = 1:2,
                                  set_size = c(length(in_x), length(in_y)),
                                  value = c(in_x, in_y)))
  pair_distances(distance_parts(sets, set_pairs(sets, every_pair = TRUE), metric_of(metric),
                                scale$values, frequencies))
}

# The levels when none are given: the names of `frequencies`; for the
# ordinal metric the levels of an ordered factor `x` or `y`, which give the
# order; else NULL, the sorted categories.
default_levels <- function(x, y, frequencies, metric) {
  if (!is.null(names(frequencies))) return(names(frequencies))
  ordered <- Filter(is.ordered, list(x, y))
  if (metric_of(metric)$needs != "order" || !length(ordered)) return(NULL)
  unique(unlist(lapply(ordered, levels)))
}

# A set as a plain vector (factors become their labels, so that two sets
# combine by label).
set_categories <- function(set) {
  if (is.factor(set)) as.character(set) else set
}

# The frequencies (checked by check_level_frequencies()) in the order of
# `levels`: named ones are matched by name; none count every level once.
level_frequencies <- function(frequencies, levels) {
  if (is.null(frequencies)) return(rep(1, length(levels)))
  if (!is.null(names(frequencies))) {
    frequencies <- frequencies[match(as.character(levels), names(frequencies))]
  }
  unname(as.numeric(frequencies))
}
