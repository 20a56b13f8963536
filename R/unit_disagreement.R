#' Disagreement on each unit
#'
#' Lists the pairable units from the most disagreeing to the least, to find
#' the units whose codings need a second look.
#'
#' A unit's disagreement is the mean set distance ([set_distance()]) over all
#' pairs of its coders' sets. The observed disagreement of `fit` is the mean of
#' the units' disagreements weighted by their numbers of coders (sets).
#'
#' @param fit A "set_alpha" object from [set_alpha()].
#' @return A data frame with one row per pairable unit, the most disagreeing
#'   first (units of equal disagreement in their order in the study): `unit`,
#'   `coders` (the number of coders who coded it) and `disagreement`.
#' @family diagnostics
#' @export
#' @examples
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none")
#' head(unit_disagreement(fit))
unit_disagreement <- function(fit) {
  check_fit(fit)
  coders <- tabulate(fit$study$set_unit, length(fit$study$units))
  table <- data.frame(unit = fit$study$units[coders >= 2L], coders = coders[coders >= 2L],
                      disagreement = unname(fit$unit_disagreement))
  table <- table[order(table$disagreement, decreasing = TRUE), , drop = FALSE]
  row.names(table) <- NULL
  table
}
