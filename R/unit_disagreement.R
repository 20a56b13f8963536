#' Disagreement on each unit
#'
#' Lists the pairable units from the most disagreeing to the least, to find
#' the units whose codings need a second look.
#'
#' A unit's disagreement is the mean set distance ([set_distance()]) over all
#' pairs of its coders' sets. The observed disagreement of `fit` is the mean of
#' the units' disagreements weighted by their numbers of coders (sets).
#'
#' @param fit A "set_alpha" object from [set_alpha()], or a "set_alpha_by"
#'   object from [set_alpha()] with `by`, for the groups' tables stacked, with
#'   the group columns in front (see
#'   [set_alpha_by-methods]).
#' @return A data frame with one row per pairable unit, the most disagreeing
#'   first (units of equal disagreement in their order in the study): `unit`,
#'   `coders` (the number of coders who coded it), `disagreement` and
#'   `codings`, each coder's set written out, such as `"ann: spam, insult |
#'   bob: spam"` (coders and categories in their order, the empty set as
#'   `"<empty>"`), so that the most disputed units can be read and discussed.
#' @family diagnostics
#' @export
#' @examples
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none")
#' head(unit_disagreement(fit))
unit_disagreement <- function(fit) {
  if (inherits(fit, "set_alpha_by")) return(stack_groups(fit, unit_disagreement))
  check_fit(fit)
  coders <- tabulate(fit$study$set_unit, length(fit$study$units))
  pairable <- which(coders >= 2L)
  table <- data.frame(unit = fit$study$units[pairable], coders = coders[pairable],
                      disagreement = unname(fit$unit_disagreement),
                      codings = unit_codings(fit$study, pairable), stringsAsFactors = FALSE)
  table <- table[order(table$disagreement, decreasing = TRUE), , drop = FALSE]
  row.names(table) <- NULL
  table
}
