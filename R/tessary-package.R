#' tessary: agreement coefficient for set-valued coding data
#'
#' Computes the agreement coefficient alpha when each coder may give a unit a
#' set of values.
#'
#' @keywords internal
#' @useDynLib tessary, .registration = TRUE
#' @importFrom Rcpp sourceCpp
#' @importClassesFrom Matrix dgCMatrix
"_PACKAGE"
