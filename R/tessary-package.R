#' tessary: agreement among coders who assign sets of categories
#'
#' Measures how well coders agree when each coder may give a unit a *set* of
#' categories (all topics of an article, every symptom of a patient), not
#' just one. The coefficient is alpha = 1 - observed / expected disagreement:
#' 1 is perfect agreement, 0 agreement at chance level. With one category per
#' set it is the classical (single-valued) alpha; nominal, ordinal, interval
#' and ratio metrics are supported.
#'
#' @section Main functions:
#' \itemize{
#'   \item [set_alpha()] computes alpha from a long data frame, a matrix or a
#'     wide data frame, with a bootstrap interval on request; [summary()],
#'     [plot()][plot.set_alpha], [confint()][confint.set_alpha],
#'     [tidy()][tidy.set_alpha] and [glance()][glance.set_alpha] report it.
#'   \item [category_agreement()], [coder_agreement()], [unit_disagreement()]
#'     and [coincidences()] show where the coders disagree.
#'   \item [set_distance()] gives the distance between two codings, and
#'     [expected_disagreement()] the disagreement expected by chance for any
#'     counts.
#'   \item [news_topics] is an example study.
#' }
#' The vignette walks through a study from the data to the diagnostics:
#' `vignette("set-valued-agreement", package = "tessary")`.
#'
#' @keywords internal
#' @useDynLib tessary, .registration = TRUE
#' @importFrom Rcpp sourceCpp
#' @importClassesFrom Matrix dgCMatrix
"_PACKAGE"
