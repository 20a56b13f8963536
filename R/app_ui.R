# The page of the agreement app: the data and how to read them, the
# coefficient, where the coders disagree, and the way out (downloads, the
# report and the R code). A message line above every tab tells what went
# wrong with the input; when the rows are split into groups, a group
# selector there chooses the group that the tabs show.

app_ui <- function() {
  bslib::page_navbar(
    title = "tessary: agreement on sets of categories",
    id = "tabs",
    theme = bslib::bs_theme(version = 5),
    header = shiny::div(class = "px-4 pt-3", shiny::uiOutput("message"),
                        shiny::uiOutput("group_choice"), upload_limit_script()),
    tab("Data", data_tab()),
    tab("Agreement", agreement_tab()),
    tab("Categories", categories_tab()),
    tab("Coders", coders_tab()),
    tab("Units", units_tab()),
    tab("Coincidences", coincidences_tab()),
    tab("Report and R code", code_tab())
  )
}

# A tab whose rows keep to the width of the page.
tab <- function(title, content) {
  bslib::nav(title, shiny::div(class = "container-fluid", content))
}

data_tab <- function() {
  choose <- function(id, label) shiny::selectInput(id, label, choices = character())
  shiny::fluidRow(
    shiny::column(4, bslib::card(
      bslib::card_header("Coding data"),
      bslib::card_body(
        shiny::fileInput("file", sprintf(paste("CSV, TSV or Excel file (first sheet), or a JSON",
                                               "export (.json, .jsonl, .zip), up to %s MB"),
                                         format(upload_limit_mb())),
                         accept = c(".csv", ".tsv", ".tab", ".txt", ".xlsx", ".xls", ".json",
                                    ".jsonl", ".ndjson", ".zip")),
        shiny::fluidRow(
          shiny::column(6, shiny::selectInput(
            "encoding", "File encoding",
            c(Automatic = "auto", "UTF-8" = "UTF-8", "Latin-1" = "latin1", "UTF-16" = "UTF-16"))),
          shiny::column(6, shiny::selectInput(
            "delimiter", "Delimiter",
            c(Automatic = "auto", Comma = ",", Semicolon = ";", Tab = "\t")))),
        shiny::conditionalPanel("output.excel",
                                shiny::selectInput("sheet", "Excel sheet", choices = character())),
        shiny::actionButton("example", "Use the example study (news_topics)",
                            class = "btn-sm btn-outline-secondary mb-3"),
        shiny::radioButtons("form", "Form", inline = TRUE,
                            choices = c("long: a row per unit, coder and category" = "long",
                                        "wide: a column per coder" = "wide")),
        shiny::conditionalPanel("input.form == 'long'",
                                choose("unit", "Unit column"), choose("coder", "Coder column"),
                                choose("value", "Category column")),
        shiny::conditionalPanel(
          "input.form == 'wide'",
          choose("wide_unit", "Unit column"),
          shiny::selectizeInput("coders", "Coder columns", choices = character(),
                                multiple = TRUE)),
        shiny::textInput("sep", "Separator of the categories in a cell (blank: one per cell)",
                         value = ";"),
        shiny::selectizeInput("by", "Split by (one alpha per group; blank: one alpha)",
                              choices = character(), multiple = TRUE),
        shiny::textInput("empty", "Labels of the empty set, separated by commas"),
        shiny::selectInput("metric", "Metric", choices = metric_names),
        shiny::conditionalPanel(
          "input.metric == 'ordinal'",
          shiny::textAreaInput("levels", "Order of the categories, one per line", rows = 6),
          shiny::actionButton("apply_levels", "Use this order", class = "btn-sm"),
          shiny::actionButton("reset_levels", "Default order", class = "btn-sm"))
      ))),
    shiny::column(8, bslib::card(
      bslib::card_header("Preview"),
      bslib::card_body(
        shiny::p(class = "fw-semibold", shiny::textOutput("counts", inline = TRUE)),
        shiny::div(class = "small", shiny::tableOutput("preview"))
      )))
  )
}

agreement_tab <- function() {
  shiny::tagList(
    shiny::conditionalPanel("output.grouped", groups_row()),
    alpha_row())
}

# The groups one above the other: their table, and the forest plot of their
# alphas across the page, as tall as the groups need.
groups_row <- function() {
  shiny::fluidRow(
    shiny::column(12, bslib::card(
      bslib::card_header("Alpha of each group (one metric for all)"),
      bslib::card_body(shiny::div(class = "small", shiny::tableOutput("groups_table")),
                       download_row("groups_csv")))),
    shiny::column(12, bslib::card(
      bslib::card_body(shiny::plotOutput("groups_plot", height = "auto"),
                       shiny::div(shiny::downloadButton("groups_png", "PNG",
                                                        class = "btn-sm"))))))
}

alpha_row <- function() {
  shiny::fluidRow(
    shiny::column(5, bslib::card(
      bslib::card_header(shiny::textOutput("alpha_title", inline = TRUE)),
      bslib::card_body(
        shiny::h2(shiny::HTML("&alpha; = "), shiny::textOutput("alpha_value", inline = TRUE)),
        shiny::textOutput("disagreements"),
        shiny::p(shiny::textOutput("interval", inline = TRUE)),
        shiny::p(shiny::strong(shiny::textOutput("reading", inline = TRUE)))
      )),
      bslib::card(
        bslib::card_header("Bootstrap interval"),
        bslib::card_body(
          shiny::fluidRow(
            shiny::column(4, shiny::numericInput("boot", "Replicates", 1000, min = 1,
                                                 max = max_replicates, step = 100)),
            shiny::column(4, shiny::numericInput("conf_level", "Level", 0.95, min = 0.5,
                                                 max = 0.999, step = 0.01)),
            shiny::column(4, shiny::numericInput("seed", "Seed", 1, step = 1))),
          shiny::div(class = "d-flex align-items-center gap-3",
                     shiny::actionButton("run_boot", "Run the bootstrap",
                                         class = "btn-primary text-nowrap"),
                     shiny::conditionalPanel("output.boot_running",
                                             shiny::actionButton("cancel_boot", "Cancel")),
                     shiny::div(class = "small", shiny::uiOutput("boot_estimate"))),
          shiny::uiOutput("boot_status")
        ))),
    shiny::column(7, bslib::card(
      bslib::card_header("Bootstrap distribution"),
      bslib::card_body(
        shiny::plotOutput("bootstrap_plot", height = "420px"),
        shiny::downloadButton("bootstrap_png", "PNG", class = "btn-sm")
      )))
  )
}

categories_tab <- function() {
  table_and_plot("Agreement on each category", "categories_table", "categories_csv",
                 "categories_plot", "categories_png")
}

coders_tab <- function() {
  shiny::tagList(
    table_and_plot("Each coder against the others", "coders_table", "coders_csv",
                   "coders_plot", "coders_png"),
    bslib::card(
      bslib::card_header("Every two coders"),
      bslib::card_body(shiny::tableOutput("coder_pairs_table"),
                       download_row("coder_pairs_csv")))
  )
}

units_tab <- function() {
  bslib::card(
    bslib::card_header("The most disputed units"),
    bslib::card_body(
      shiny::numericInput("units_shown", "Units shown", 20, min = 1, step = 5, width = "10em"),
      shiny::tableOutput("units_table"),
      download_row("units_csv"))
  )
}

coincidences_tab <- function() {
  bslib::card(
    bslib::card_header("Coincidences: how often two coders paired each two categories"),
    bslib::card_body(shiny::div(class = "small", shiny::tableOutput("coincidences_table")),
                     download_row("coincidences_csv"))
  )
}

code_tab <- function() {
  bslib::card(
    bslib::card_header("R code that gives the same numbers"),
    bslib::card_body(
      shiny::p("Run it in R, with the data file in the working directory, to reproduce",
               "and cite the results of this page."),
      shiny::verbatimTextOutput("code"),
      shiny::div(shiny::downloadButton("report", "Download the report (HTML)",
                                       class = "btn-primary")))
  )
}

table_and_plot <- function(title, table, csv, plot, png) {
  shiny::fluidRow(
    shiny::column(6, bslib::card(
      bslib::card_header(title),
      bslib::card_body(shiny::tableOutput(table), download_row(csv)))),
    shiny::column(6, bslib::card(
      bslib::card_body(shiny::plotOutput(plot, height = "420px"),
                       shiny::downloadButton(png, "PNG", class = "btn-sm")))))
}

download_row <- function(id) {
  shiny::div(shiny::downloadButton(id, "CSV", class = "btn-sm"))
}
