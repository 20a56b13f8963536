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
#'   \item With `by`, [set_alpha()] fits each group of a data frame, such as
#'     each variable of a codebook or each batch of a study, on its own
#'     (`chance = "pooled"` compares batches of one variable under one
#'     chance model); [summary()][summary.set_alpha_by], `print()`,
#'     [tidy()][tidy.set_alpha_by] and a forest plot report the groups side
#'     by side (see [set_alpha_by-methods]).
#'   \item [read_annotations()] reads the exports of labelling tools (Label
#'     Studio, JSON lines, one file per annotator) into a long data frame
#'     for [set_alpha()].
#'   \item [agreement_app()] is a point-and-click app for people who do not
#'     write R: upload a file, choose its columns and read alpha, its
#'     interval and the diagnostics, with the R code that reproduces them.
#'   \item [category_agreement()], [coder_agreement()], [unit_disagreement()]
#'     and [coincidences()] show where the coders disagree;
#'     [confused_pairs()] lists the categories they confuse most.
#'   \item [set_distance()] gives the distance between two codings, and
#'     [expected_disagreement()] the disagreement expected by chance for any
#'     counts.
#'   \item [news_topics] is an example study.
#' }
#' The vignette walks through a study from the data to the diagnostics:
#' `vignette("set-valued-agreement", package = "tessary")`.
#'
#' @section Memory limit:
#' Some requests grow with the square of what they count: alpha compares
#' every two different sets of a unit (thousands of coders rating on a
#' continuous scale make millions of pairs), [coincidences()] as an ordinary
#' matrix is a categories x categories table, and [coder_agreement()] weighs
#' the pairs of sets anew for every coder, and with `pairs = TRUE` computes a
#' study for every two coders. Each estimates its size before it allocates
#' anything and, when it would hold more numbers than the option
#' `tessary.max_cells` (by default 2^28, about 2 GiB of doubles), stops with
#' an error of class "tessary_too_large" that says what is too large, its
#' estimated size and what to do instead. Where the machine has the memory,
#' raise the limit, for instance `options(tessary.max_cells = 2^31)`.
#'
#' @keywords internal
#' @useDynLib tessary, .registration = TRUE
#' @importFrom Rcpp sourceCpp
"_PACKAGE"
