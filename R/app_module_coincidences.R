# The agreement app's Coincidences module: how often coders paired each two
# categories.

coincidences_ui <- function(id) {
  ns <- shiny::NS(id)
  table_card(ns, shiny::tagList(term("Coincidences", "coincidences"),
                                "of each two categories"))
}

# `group` is the Group module's list.
coincidences_server <- function(id, group) {
  shiny::moduleServer(id, function(input, output, session) {
    table <- shiny::reactive(coincidences(group$fit()))
    table_outputs(output, table, group, "coincidences", row_names = TRUE)
  })
}
