#' Disagreement on each unit
#'
#' Lists the pairable units from the most disagreeing to the least, to find
#' the units whose codings need a second look.
#'
#' A unit's disagreement is the mean set distance ([set_distance()]) over all
#' pairs of its coders' sets, under the fit's `distance` (the set-valued
#' distance, or the whole-set MASI, Jaccard or exact-match distance; see
#' [set_alpha()]). The observed disagreement of `fit` is the mean of the
#' units' disagreements weighted by their numbers of coders (sets).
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

# The codings of units written out for people to read, such as
# "ann: spam, insult | bob: spam": the coders of a unit in their order, each
# with its set, the categories in their order and the empty set as "<empty>".

# The codings of the units `units` (positions in study$units, increasing) of
# the flat study of reliability_data().
unit_codings <- function(study, units) {
  keep <- study$set_unit %in% units
  set_text <- set_codings(study, keep)
  set_unit <- match(study$set_unit[keep], units)
  join_runs(paste0(label_text(study$coders[study$set_coder[keep]]), ": ", set_text),
            set_unit, length(units), " | ")
}

# The categories of the sets `keep` (a logical vector over the sets), joined
# by ", "; "<empty>" for an empty set.
set_codings <- function(study, keep) {
  set_of_value <- rep.int(seq_along(study$set_size), study$set_size)
  kept_value <- keep[set_of_value]
  set <- cumsum(keep)[set_of_value[kept_value]]
  text <- join_runs(label_text(study$levels)[study$value[kept_value]], set, sum(keep), ", ")
  text[study$set_size[keep] == 0L] <- "<empty>"
  text
}

# `text` joined by `sep` within each run: `run` numbers the run (1..runs) of
# each element, the runs one after the other. The loop is over the positions
# within a run (the most categories of a set, or coders of a unit), each
# step joining that position of every run at once.
join_runs <- function(text, run, runs, sep) {
  position <- sequence(tabulate(run, runs))
  joined <- character(runs)
  for (k in seq_len(max(position, 0L))) {
    at <- position == k
    joined[run[at]] <- if (k == 1L) text[at] else paste0(joined[run[at]], sep, text[at])
  }
  joined
}
