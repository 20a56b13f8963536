# The agreement app's Preview module, beside the Data module's controls: the
# counts of the study shown and the first rows of the data as read.

preview_ui <- function(id) {
  ns <- shiny::NS(id)
  bslib::card(
    bslib::card_header("Preview"),
    bslib::card_body(
      shiny::p(class = "fw-semibold", shiny::uiOutput(ns("counts"), inline = TRUE)),
      shiny::div(class = "small app-table", shiny::tableOutput(ns("preview")))))
}

# `source` is the Data module's source, `group` the Group module's list.
preview_server <- function(id, source, group) {
  shiny::moduleServer(id, function(input, output, session) {
    output$preview <- shiny::renderTable(
      preview_table(utils::head(shiny::req(source()$data), 8L)), na = "NA")
    output$counts <- shiny::renderUI({
      counts <- study_counts(group$fit())
      if (group$grouped()) {
        counts <- phrase(sprintf("%d groups; the group %s: ", length(group$study_fit()$fits),
                                 group$chosen()$group), counts)
      }
      counts
    })
  })
}

# The counts of a fit, with its terms explained where they appear: `mark`
# gives a term's label with its meaning (term()).
study_counts <- function(fit, mark = term) {
  phrase(sprintf("%s units (%s ", whole_number(fit$units), whole_number(fit$pairable_units)),
         mark("pairable", "pairable"),
         sprintf("), %d coders, %d categories, %d ", fit$coders, fit$categories, fit$empty_sets),
         mark("empty sets", "empty_set"),
         sprintf(", %s unit-coder cells not coded", whole_number(fit$missing)))
}

# The counts as one line of text, for the report: the same words, without
# the meanings.
study_counts_text <- function(fit) {
  as.character(study_counts(fit, function(label, key) label))
}

# The first rows of the data as the preview shows them: a list column's sets
# as their labels separated by "; ", the empty set as "(empty set)".
preview_table <- function(data) {
  sets <- vapply(data, is.list, NA)
  data[sets] <- lapply(data[sets], function(column) {
    text <- vapply(column, function(set) paste(label_text(set), collapse = "; "), "")
    text[lengths(column) == 0L] <- "(empty set)"
    text
  })
  data
}
