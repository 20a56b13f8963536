# The agreement app's Coincidences module: how often coders paired each two
# categories, as a shaded heat map beside the table, and the pairs of
# categories that coders confuse most, first.

coincidences_ui <- function(id) {
  ns <- shiny::NS(id)
  shiny::tagList(
    shiny::fluidRow(
      shiny::column(5, bslib::card(
        bslib::card_header("The pairs of categories confused most"),
        bslib::card_body(
          shiny::p(class = "small text-muted",
                   "\"share\": of all the pairings of the two categories, the share that pairs",
                   "one with the other."),
          shiny::div(class = "app-table small", shiny::tableOutput(ns("pairs_table"))),
          csv_button(ns("pairs_csv"))))),
      shiny::column(7, plot_card(ns, title = shiny::tagList(
        term("Coincidences", "coincidences"), "of each two categories: darker is more often")))),
    table_card(ns, "The table of coincidences"))
}

# `group` is the Group module's list.
coincidences_server <- function(id, group) {
  shiny::moduleServer(id, function(input, output, session) {
    table <- shiny::reactive(coincidences(group$fit()))
    # Fractions of pairings: one decimal reads them; the download keeps all.
    table_outputs(output, table, group, "coincidences", row_names = TRUE, digits = 1)
    plot_outputs(output, group$fit, group, "coincidences")
    pairs <- shiny::reactive(confused_pairs(group$fit(), n = 10))
    table_outputs(output, pairs, group, "confused-pairs", digits = 2, table_id = "pairs_table",
                  csv_id = "pairs_csv")
  })
}
