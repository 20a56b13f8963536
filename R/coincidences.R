#' Coincidences of categories between coders
#'
#' Tells which categories coders confuse: how often a category in one coder's
#' set meets a category in another coder's set of the same unit.
#'
#' Each ordered pair of sets S, T of a unit coded by m coders adds `1 / (m -
#' 1)`, spread evenly over its `|S| x |T|` pairs of categories. When every set
#' holds one category this is the classical coincidence matrix. An empty set
#' takes part as a category of its own, with a row and column labelled
#' `<empty>` (made unique against the categories), present when some pairable
#' set is empty. The table is symmetric and adds up to the number of pairable
#' sets; the row of a category sums, over the sets that hold it, one over the
#' size of the set. The diagonal shows agreement on each category, the rest
#' what the coders confuse. The table is of the categories inside the sets,
#' for the set-valued coefficient: a fit that takes each whole set as one
#' label (`distance` other than "set" in [set_alpha()]) is an error.
#'
#' @param fit A "set_alpha" object from [set_alpha()], or a "set_alpha_by"
#'   object from [set_alpha()] with `by`, for a list of the groups' matrices (see
#'   [set_alpha_by-methods]).
#' @param sparse `FALSE` (default) for an ordinary matrix; `TRUE` for a sparse
#'   symmetric matrix of the Matrix package, which holds only the pairs of
#'   categories that meet: for studies of very many categories, whose dense
#'   table would not fit in memory.
#' @return A square matrix with a row and a column for every category that
#'   some pairable set holds, in the order of the levels, and for the empty
#'   set when there is one. When every pairable set is empty, the table is the
#'   empty set's alone. A dense table larger than the option
#'   `tessary.max_cells` (by default 2^28 numbers, 2 GiB) is an error of class
#'   "tessary_too_large" that tells its size; `sparse = TRUE` then gives the
#'   same table.
#' @family diagnostics
#' @export
#' @examples
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none")
#' round(coincidences(fit), 1)
#' coincidences(fit, sparse = TRUE)
coincidences <- function(fit, sparse = FALSE) {
  check_flag(sparse, "sparse")
  if (inherits(fit, "set_alpha_by")) {
    return(lapply(fitted_groups(fit), coincidences, sparse = sparse))
  }
  check_fit(fit)
  check_set_valued_fit(fit, "coincidences")
  sets <- pairable_unit_sets(fit$study)
  # Only the categories that some pairable set holds have a row: the others
  # would add rows of zeros, as many as the levels declared.
  held <- sort(unique(sets$element))
  categories <- length(held)
  shown <- categories + any(sets$size == 0L)
  if (!sparse) {
    check_cells(as.double(shown)^2,
                sprintf("A dense table of %s x %s categories", format_count(shown),
                        format_count(shown)),
                "coincidences(fit, sparse = TRUE) gives the same table as a sparse matrix")
  }
  sets$element <- match(sets$element, held)
  # The pairs of equal sets count here: they put their categories on the
  # diagonal.
  pairs <- set_pairs(sets, equal_pairs = TRUE)
  # An empty set takes part as one element, the category after the last.
  size <- pmax(sets$size, 1L)
  # Every category of one set meets every category of the other: some six
  # numbers for each.
  check_cells(6 * sum(as.double(size[pairs$first]) * size[pairs$second]),
              "Meeting every category of a set with every category of the other",
              "Fit fewer coders per unit, or smaller sets")
  start <- cumsum(size) - size + 1L
  element <- rep.int(categories + 1L, sum(size))
  element[sequence(sets$size, from = start)] <- sets$element
  elements <- element_pairs(list(size = size, start = start, element = element), pairs)
  m <- sets$sets_per_unit[pairs$unit]
  weight <- pairs$multiplicity / ((m - 1) * elements$a * elements$b)
  table <- Matrix::sparseMatrix(i = elements$s, j = elements$t, x = weight[elements$pair],
                                dims = rep(categories + 1L, 2L))
  table <- (table + Matrix::t(table))[seq_len(shown), seq_len(shown), drop = FALSE]
  labels <- make.unique(c(label_text(fit$levels[held]), "<empty>"))[seq_len(shown)]
  table <- if (sparse) Matrix::forceSymmetric(table) else as.matrix(table)
  dimnames(table) <- list(labels, labels)
  table
}

#' The categories coders confuse most
#'
#' Lists the pairs of different categories that coders put in the sets of one
#' unit against each other, the most confused first: the off-diagonal cells
#' of [coincidences()], read so that a study of many categories needs no scan
#' of its whole table.
#'
#' A pair's `share` is the share of the two categories' pairings that pair
#' one with the other, `2 * o[c, d] / (n[c] + n[d])`, where `o` is the table
#' of [coincidences()] and `n[c]` the total of its row `c`: 0 when the coders
#' never pair the two, 1 when every pairing of either is with the other. The
#' pairs are ordered by `share`, then by `coincidences`, then in the table's
#' order. The share comes first because it says how often the coders confuse
#' the two when either is at stake: a rare pair that coders always confuse
#' points to a definition that fails, while a frequent pair confused now and
#' then may only be frequent. Read `coincidences` beside it: a pair met on a
#' single unit can have a large share on little evidence.
#'
#' @inheritParams coincidences
#' @param n The most pairs to list: a whole number >= 1, or `Inf` for all.
#' @return A data frame with one row per unordered pair of different
#'   categories that meet (the empty set included as `<empty>`, labelled as
#'   in [coincidences()]), at most `n` rows: `category.1` and `category.2`
#'   (the first in the table's order first), `coincidences` (the table's
#'   entry for the pair, the same either way round) and `share`. A
#'   "set_alpha_by" fit gives the groups' tables stacked, with the group
#'   columns in front (see [set_alpha_by-methods]), at most `n` rows per
#'   group.
#' @family diagnostics
#' @export
#' @examples
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none")
#' confused_pairs(fit, n = 5)
#' plot(fit, type = "coincidences")
confused_pairs <- function(fit, n = 10) {
  check_pair_count(n)
  if (inherits(fit, "set_alpha_by")) return(stack_groups(fit, confused_pairs, n = n))
  check_fit(fit)
  check_set_valued_fit(fit, "confused_pairs")
  table <- coincidences(fit, sparse = TRUE)
  totals <- Matrix::rowSums(table)
  # A symmetric sparse matrix stores each pair of categories once, on one
  # side of the diagonal.
  stored <- methods::as(table, "TsparseMatrix")
  first <- pmin(stored@i, stored@j) + 1L
  second <- pmax(stored@i, stored@j) + 1L
  apart <- first != second & stored@x > 0
  first <- first[apart]
  second <- second[apart]
  count <- stored@x[apart]
  share <- 2 * count / (totals[first] + totals[second])
  ranked <- order(-share, -count, first, second, method = "radix")
  ranked <- ranked[seq_len(min(n, length(ranked)))]
  labels <- rownames(table)
  data.frame(category.1 = labels[first[ranked]], category.2 = labels[second[ranked]],
             coincidences = count[ranked], share = unname(share[ranked]),
             stringsAsFactors = FALSE)
}
