#' The agreement app: alpha for set-valued coding data in a web page
#'
#' A page for people who do not write R. Upload the coding data as a CSV, TSV
#' or Excel file (its first sheet) or as a labelling tool's JSON export (a
#' .json, .jsonl or .zip file, read by [read_annotations()], whose variables
#' become groups), or take the bundled [news_topics] study;
#' the app guesses the form (long or wide) and the columns from their names
#' and shows its guess in controls that can be changed, with a preview and
#' the counts of units, coders, categories, empty sets and cells not coded.
#' It then shows [set_alpha()] with its bootstrap interval, the diagnostics
#' ([category_agreement()], [coder_agreement()], [unit_disagreement()],
#' [coincidences()]) and their plots, lets you download the tables as CSV, the
#' plots as PNG and a self-contained HTML report, and shows the R code that
#' gives the same numbers. Uploads are limited to 200 MB.
#'
#' The app needs the suggested packages shiny and bslib, readxl for Excel
#' files and rmarkdown for the report.
#'
#' @return A Shiny app object; printing it runs the app, as for
#'   [shiny::shinyApp()]. Use `shiny::runApp(agreement_app(), port = 8080)` to
#'   choose where it listens.
#' @export
#' @examples
#' if (interactive() && requireNamespace("shiny", quietly = TRUE)) {
#'   agreement_app()
#' }
agreement_app <- function() {
  missing <- c("shiny", "bslib")[!vapply(c("shiny", "bslib"), requireNamespace, NA,
                                          quietly = TRUE)]
  if (length(missing)) {
    abort("the agreement app needs the package(s) %s: install them with install.packages(c(%s))",
          quote_all(missing), paste0("\"", missing, "\"", collapse = ", "))
  }
  optional <- c(readxl = "read Excel files", rmarkdown = "write the report")
  absent <- !vapply(names(optional), requireNamespace, NA, quietly = TRUE)
  if (any(absent)) {
    message(paste(sprintf("Without the package %s the app cannot %s.", names(optional)[absent],
                          optional[absent]), collapse = " "))
  }
  shiny::shinyApp(app_ui(), app_server, onStart = function() {
    limit <- options(shiny.maxRequestSize = upload_limit_mb * 1024^2)
    shiny::onStop(function() options(limit))
  })
}
