# The page of the agreement app: a tab per module (see R/app_module_*.R) and
# the glossary. A message line above every tab tells what went wrong with
# the input; when the rows are split into groups, the group selector there
# chooses the group that the tabs show.

app_ui <- function() {
  bslib::page_navbar(
    title = "tessary: agreement on sets of categories",
    id = "tabs",
    theme = bslib::bs_theme(version = 5),
    header = shiny::div(class = "px-4 pt-3", tooltip_script(), shiny::uiOutput("message"),
                        group_ui("group")),
    tab("Data", shiny::fluidRow(shiny::column(4, data_ui("data")),
                                shiny::column(8, preview_ui("preview")))),
    tab("Agreement", agreement_ui("agreement", bootstrap_ui("bootstrap"))),
    tab("Categories", categories_ui("categories")),
    tab("Coders", coders_ui("coders")),
    tab("Units", units_ui("units")),
    tab("Coincidences", coincidences_ui("coincidences")),
    tab("Report and R code", report_ui("report")),
    tab("Glossary", glossary_tab())
  )
}

# A tab whose rows keep to the width of the page.
tab <- function(title, content) {
  bslib::nav(title, shiny::div(class = "container-fluid", content))
}
