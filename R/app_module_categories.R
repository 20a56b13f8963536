# The agreement app's Categories module: agreement on each category, as a
# table and a plot.

categories_ui <- function(id) {
  ns <- shiny::NS(id)
  shiny::fluidRow(
    shiny::column(6, table_card(ns, shiny::tagList(
      "Agreement on each category: alpha of \"holds it or not\" over the",
      term("sets", "set")))),
    shiny::column(6, plot_card(ns)))
}

# `group` is the Group module's list.
categories_server <- function(id, group) {
  shiny::moduleServer(id, function(input, output, session) {
    table <- shiny::reactive(category_agreement(group$fit()))
    table_outputs(output, table, group, "categories")
    plot_outputs(output, group$fit, group, "categories")
  })
}
