# The agreement app's Coders module: each coder against the others (alpha
# without the coder) as a table and a plot, and alpha of every two coders.

coders_ui <- function(id) {
  ns <- shiny::NS(id)
  shiny::tagList(
    shiny::fluidRow(
      shiny::column(6, table_card(ns, shiny::tagList(
        "Each coder against the others:", term("alpha without the coder", "alpha_without")))),
      shiny::column(6, plot_card(ns))),
    table_card(ns, "Every two coders: alpha of their shared units", "pairs_table", "pairs_csv"))
}

# `group` is the Group module's list.
coders_server <- function(id, group) {
  shiny::moduleServer(id, function(input, output, session) {
    table <- shiny::reactive(coder_agreement(group$fit()))
    table_outputs(output, table, group, "coders")
    plot_outputs(output, group$fit, group, "coders")
    pairs <- shiny::reactive(coder_agreement(group$fit(), pairs = TRUE))
    table_outputs(output, pairs, group, "coder-pairs", table_id = "pairs_table",
                  csv_id = "pairs_csv")
  })
}
