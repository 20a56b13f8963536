# The agreement app's Units module: the units whose coders disagree most.

units_ui <- function(id) {
  ns <- shiny::NS(id)
  bslib::card(
    bslib::card_header("The most disputed units"),
    bslib::card_body(
      shiny::p(class = "small text-muted",
               "Each unit's disagreement among its", term("sets", "set"),
               "(0: every coder gave the same set); only",
               term("pairable", "pairable"), "units have one."),
      shiny::numericInput(ns("shown"), "Units shown", 20, min = 1, step = 5, width = "10em"),
      shiny::div(class = "app-table", shiny::tableOutput(ns("table"))),
      csv_button(ns("csv"))))
}

# `group` is the Group module's list.
units_server <- function(id, group) {
  shiny::moduleServer(id, function(input, output, session) {
    table <- shiny::reactive(unit_disagreement(group$fit()))
    table_outputs(output, table, group, "units", rows = function() rows_shown(input$shown))
  })
}
