# The agreement app's Agreement module: alpha of the study or of the group
# shown, its disagreements, the interval and the sentence that reads them,
# the bootstrap distribution, and with groups the table and forest plot of
# every group's alpha.

# `bootstrap` is the Bootstrap module's card, shown under the coefficient.
agreement_ui <- function(id, bootstrap) {
  ns <- shiny::NS(id)
  shiny::tagList(
    shiny::conditionalPanel("output.grouped", ns = ns, shiny::fluidRow(
      shiny::column(12, bslib::card(
        bslib::card_header("Alpha of each group (one metric for all)"),
        bslib::card_body(shiny::div(class = "small app-table",
                                    shiny::tableOutput(ns("groups_table"))),
                         csv_button(ns("groups_csv"))))),
      shiny::column(12, bslib::card(
        bslib::card_body(shiny::plotOutput(ns("groups_plot"), height = "auto"),
                         png_button(ns("groups_png"))))))),
    shiny::fluidRow(
      shiny::column(5, bslib::card(
        bslib::card_header(shiny::textOutput(ns("title"), inline = TRUE)),
        bslib::card_body(
          shiny::h2(shiny::HTML("&alpha; = "), shiny::textOutput(ns("alpha_value"), inline = TRUE)),
          shiny::p(class = "small text-muted", "1 is perfect agreement, 0 no better than chance;",
                   term("what is a good alpha?", "good_alpha")),
          shiny::textOutput(ns("disagreements")),
          shiny::p(shiny::textOutput(ns("interval"), inline = TRUE)),
          shiny::p(shiny::strong(shiny::textOutput(ns("reading"), inline = TRUE))))),
        bootstrap),
      shiny::column(7, plot_card(ns, "bootstrap_plot", "bootstrap_png",
                                 title = "Bootstrap distribution"))))
}

# `group` is the Group module's list.
agreement_server <- function(id, group) {
  shiny::moduleServer(id, function(input, output, session) {
    fit <- group$fit
    has_fit <- shiny::reactive(!is.null(group$chosen()$fit))
    output$grouped <- shiny::reactive(group$grouped())
    shiny::outputOptions(output, "grouped", suspendWhenHidden = FALSE)
    output$groups_table <- shiny::renderTable(groups_table(group$study_fit()), na = "")
    output$groups_csv <- shiny::downloadHandler(
      filename = "groups.csv",
      content = function(file) write_spreadsheet_csv(as.data.frame(group$study_fit()), file))
    # A line per group with a margin for the titles and the axis.
    output$groups_plot <- shiny::renderPlot(
      plot_or_say(group$study_fit(), shiny::validate),
      height = function() 150 + 30 * length(group$study_fit()$fits))
    output$groups_png <- png_download("groups.png", function() {
      plot_or_say(group$study_fit(), shiny::validate)
    })

    output$title <- shiny::renderText({
      if (group$grouped()) paste("Alpha of the group", group$chosen()$group) else "Alpha"
    })
    output$alpha_value <- shiny::renderText(if (has_fit()) decimals(fit()$alpha, 3) else "none")
    output$disagreements <- shiny::renderText({
      shiny::req(has_fit())
      sprintf("Observed disagreement %s, expected by chance %s (%s metric).",
              decimals(fit()$observed, 3), decimals(fit()$expected, 3), fit()$metric)
    })
    output$interval <- shiny::renderText({
      shiny::req(has_fit())
      interval_text(fit())
    })
    # A group without a fit says why once, in place of the reading.
    output$reading <- shiny::renderText({
      chosen <- group$chosen()
      if (!has_fit()) return(sprintf("The group %s has no alpha: %s", chosen$group, chosen$note))
      reading_sentence(fit())
    })
    plot_outputs(output, fit, group, "bootstrap", "bootstrap_plot", "bootstrap_png")
    # The coefficient is worked out whichever tab is open, so that it is
    # ready (and can be read by tests) at once.
    for (id in c("alpha_value", "interval")) {
      shiny::outputOptions(output, id, suspendWhenHidden = FALSE)
    }
  })
}

# The interval of the fit's bootstrap as the page states it.
interval_text <- function(fit) {
  bootstrap <- fit$bootstrap
  if (is.null(bootstrap)) return("No interval yet: run the bootstrap below.")
  sprintf("%s interval %s from %s replicates (%d undefined); %s.",
          percent(bootstrap$conf_level), interval_bounds(bootstrap$interval, 3),
          whole_number(length(bootstrap$replicates)), bootstrap$undefined,
          paste(shares_below(bootstrap), collapse = ", "))
}
