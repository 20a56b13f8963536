#' Distance between two sets of categories
#'
#' Measures how far apart two codings of one unit are: 0 for identical sets,
#' 1 between an empty and a non-empty set. This is the distance that
#' [set_alpha()] averages over pairs of codings, so it shows which codings
#' drive the disagreement.
#'
#' Every element of `S` is compared with each category that `T` has and `S`
#' lacks, and every element of `T` with each category that `S` has and `T`
#' lacks; the two per-element averages of the squared differences are added
#' and divided by the total number of elements. For the nominal metric this is
#' `1 - 2 * |S and T| / (|S| + |T|)`, and for two single categories it is the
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
#' @param S,T The two sets: vectors of categories (numbers, strings or
#'   factors). Repeats are collapsed; an empty vector is the empty set.
#' @param metric One of "nominal", "ordinal", "interval" or "ratio".
#' @param levels All categories, in order (numbers for interval and ratio).
#'   Defaults to the names of `frequencies` when it has names, else to the
#'   levels of an ordered factor `S` or `T` for the ordinal metric, else to
#'   the sorted categories of `S` and `T`.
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
set_distance <- function(S, T, metric = "nominal", levels = NULL, frequencies = NULL,
                         distance = c("set", "masi", "jaccard", "exact")) {
  metric <- match_metric(metric)
  distance <- match_distance(distance)
  check_distance_settings(distance, metric, "auto")
  if (is.null(levels)) levels <- default_levels(S, T, frequencies, metric)
  S <- set_categories(S)
  T <- set_categories(T)
  scale <- category_scale(c(S, T), metric, levels)
  frequencies <- level_frequencies(frequencies, scale$levels, metric)
  check_difference_range(metric, frequencies, scale, c(S, T))
  # The two sets as a study of one unit coded by two coders.
  in_s <- sort(unique(scale$index[seq_along(S)]))
  in_t <- sort(unique(scale$index[length(S) + seq_along(T)]))
  if (distance != "set") {
    return(whole_set_distance(distance, sum(in_s %in% in_t), length(in_s), length(in_t)))
  }
  sets <- pairable_unit_sets(list(units = 1L, set_unit = c(1L, 1L), set_coder = 1:2,
                             set_size = c(length(in_s), length(in_t)), value = c(in_s, in_t)))
  pair_distances(distance_parts(sets, set_pairs(sets, every_pair = TRUE), metric, scale$values,
                                frequencies))
}

# The levels when none are given: the names of `frequencies`; for the
# ordinal metric the levels of an ordered factor `S` or `T`, which give the
# order; else NULL, the sorted categories.
default_levels <- function(S, T, frequencies, metric) {
  if (!is.null(names(frequencies))) return(names(frequencies))
  ordered <- Filter(is.ordered, list(S, T))
  if (metric != "ordinal" || !length(ordered)) return(NULL)
  unique(unlist(lapply(ordered, levels)))
}

# A set as a plain vector (factors become their labels, so that two sets
# combine by label).
set_categories <- function(set) {
  if (!is.null(set) && (!is_label_vector(set) || anyNA(set))) {
    abort(paste("`S` and `T` must be vectors of categories (numbers, strings or a factor)",
                "without NA, not %s"), show_value(set))
  }
  if (is.factor(set)) set <- as.character(set)
  set
}

# The frequencies in the order of `levels`: named ones are matched by name.
level_frequencies <- function(frequencies, levels, metric) {
  if (is.null(frequencies)) {
    if (metric == "ordinal") {
      abort(paste("the ordinal distance depends on how often each category is used;",
                  "give `frequencies`"))
    }
    return(rep(1, length(levels)))
  }
  if (!is.numeric(frequencies) || !all(is.finite(frequencies)) || any(frequencies < 0)) {
    abort("`frequencies` must be finite numbers >= 0, not %s", show_value(frequencies))
  }
  if (!is.null(names(frequencies))) {
    position <- match(as.character(levels), names(frequencies))
    if (anyNA(position)) {
      abort("`frequencies` has no entry named %s", quote_all(levels[is.na(position)]))
    }
    frequencies <- frequencies[position]
  }
  if (length(frequencies) != length(levels)) {
    abort("`frequencies` has %d entries for %d levels; give one per level",
          length(frequencies), length(levels))
  }
  unname(as.numeric(frequencies))
}
