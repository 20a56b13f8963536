# The agreement app's Report module: the R code that gives the same numbers
# as the page, and the HTML report of the page's results.

report_ui <- function(id) {
  ns <- shiny::NS(id)
  bslib::card(
    bslib::card_header("R code that gives the same numbers"),
    bslib::card_body(
      shiny::p("Run it in R, with the data file in the working directory, to reproduce",
               "and cite the results of this page."),
      shiny::verbatimTextOutput(ns("code")),
      shiny::div(shiny::downloadButton(ns("report"), "Download the report (HTML)",
                                       class = "btn-primary"))))
}

# `source` and `study` are the Data module's reactives, `bootstrap` the
# Bootstrap module's finished bootstrap and `group` the Group module's list.
# Returns the reactive of the code.
report_server <- function(id, source, study, bootstrap, group) {
  shiny::moduleServer(id, function(input, output, session) {
    code <- shiny::reactive({
      shiny::req(source()$code)
      # With groups, the code summarises the group shown, when it has a fit.
      chosen <- if (group$grouped()) group$chosen()
      study_code(source()$code, study(), bootstrap()$settings,
                 if (!is.null(chosen$fit)) chosen$group)
    })
    output$code <- shiny::renderText(code())
    shiny::outputOptions(output, "code", suspendWhenHidden = FALSE)
    output$report <- shiny::downloadHandler(
      filename = "agreement-report.html",
      content = function(file) {
        chosen <- group$chosen()
        render_report(chosen$fit, code(), source()$name, file,
                      groups = if (group$grouped()) group$study_fit(), group = chosen$group,
                      note = chosen$note)
      })
    code
  })
}
