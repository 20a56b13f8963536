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
#' gives the same numbers. Uploads are limited to 200 MB; set
#' `options(tessary.upload_limit_mb = )` before calling `agreement_app()` for
#' another limit. A file over the limit is not read, and the page says so.
#'
#' A first screen says what the page does and what file it takes, with the
#' example one click away; a glossary and tooltips explain the page's terms,
#' and the package's errors are sentences that say which control to change.
#'
#' The bootstrap runs in an R process of its own, so that the app goes on
#' serving every other page while it runs; the page counts the replicates
#' done and the time left, and a Cancel button stops it. One estimated to
#' take under 5 seconds runs by itself, so that the interval shows without a
#' click; before a longer one, the page shows its estimated time and waits
#' for the Run button. It runs at most 100,000 replicates, and no
#' bootstrap estimated to take more than 30 minutes: run the R code the page
#' shows for those.
#'
#' Labels that begin with `=`, `+`, `-`, `@`, a tab or a carriage return,
#' which a spreadsheet would read as a formula, are written to the CSV
#' downloads with a single quote `'` in front, so that they open as text.
#'
#' The app needs the suggested packages shiny, bslib and callr, readxl for
#' Excel files and rmarkdown for the report.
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
  check_installed(c("shiny", "bslib", "callr"), "the agreement app")
  optional <- c(readxl = "read Excel files", rmarkdown = "write the report")
  absent <- !vapply(names(optional), requireNamespace, NA, quietly = TRUE)
  if (any(absent)) {
    message(paste(sprintf("Without the package %s the app cannot %s.", names(optional)[absent],
                          optional[absent]), collapse = " "))
  }
  # A bad upload limit option is an error here rather than in the page.
  upload_limit_mb()
  # The page is built when it is asked for, in the process that serves it,
  # where the upload limit it states is the one in force.
  shiny::shinyApp(function(request) app_ui(), app_server, onStart = function() {
    limit <- options(shiny.maxRequestSize = upload_limit_bytes())
    shiny::onStop(function() options(limit))
  })
}
