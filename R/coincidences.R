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
