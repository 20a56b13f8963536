# What the agreement app shows and lets the user download. Every number comes
# from the package's functions on the fit; the app only formats them. Tables
# show all their columns, whatever the functions return.

app_outputs <- function(input, output, source, result, code) {
  fit <- shiny::reactive({
    shiny::req(result()$fit)
  })
  tables <- list(
    categories = shiny::reactive(category_agreement(fit())),
    coders = shiny::reactive(coder_agreement(fit())),
    coder_pairs = shiny::reactive(coder_agreement(fit(), pairs = TRUE)),
    units = shiny::reactive(unit_disagreement(fit())),
    coincidences = shiny::reactive(coincidences(fit()))
  )

  output$preview <- shiny::renderTable(utils::head(shiny::req(source()$data), 8L),
                                       na = "NA")
  output$counts <- shiny::renderText(study_counts(fit()))

  output$alpha_value <- shiny::renderText(decimals(fit()$alpha, 3))
  output$disagreements <- shiny::renderText(
    sprintf("Observed disagreement %s, expected %s (%s metric)", decimals(fit()$observed, 3),
            decimals(fit()$expected, 3), fit()$metric))
  output$interval <- shiny::renderText(interval_text(fit()))
  output$reading <- shiny::renderText(reading_sentence(fit()))

  for (name in names(tables)) {
    local({
      table <- tables[[name]]
      shortened <- name == "units"
      labelled_rows <- name == "coincidences"
      file_name <- paste0(gsub("_", "-", name), ".csv")
      output[[paste0(name, "_table")]] <- shiny::renderTable({
        shown <- table()
        if (shortened) shown <- utils::head(shown, rows_shown(input$units_shown))
        shown
      }, digits = 3, na = "", rownames = labelled_rows)
      output[[paste0(name, "_csv")]] <- shiny::downloadHandler(
        filename = file_name,
        content = function(file) utils::write.csv(table(), file, row.names = labelled_rows))
    })
  }

  plots <- c(bootstrap = "bootstrap", categories = "categories", coders = "coders")
  for (name in names(plots)) {
    local({
      type <- plots[[name]]
      file_name <- paste0(type, ".png")
      output[[paste0(name, "_plot")]] <- shiny::renderPlot(draw_fit(fit(), type))
      output[[paste0(name, "_png")]] <- shiny::downloadHandler(
        filename = file_name,
        content = function(file) {
          grDevices::png(file, width = 1600, height = 1200, res = 200)
          on.exit(grDevices::dev.off())
          draw_fit(fit(), type)
        })
    })
  }

  output$code <- shiny::renderText(code())
  # The coefficient and the code are worked out whichever tab is open, so
  # that they are ready (and can be read by tests) at once.
  for (id in c("alpha_value", "interval", "code")) {
    shiny::outputOptions(output, id, suspendWhenHidden = FALSE)
  }
  output$report <- shiny::downloadHandler(
    filename = "agreement-report.html",
    content = function(file) {
      render_report(fit(), code(), source()$name, file)
    })
}

# The number of rows the user asked to see, 20 while the box is blank.
rows_shown <- function(asked) {
  if (is.numeric(asked) && length(asked) == 1L && !is.na(asked) && asked >= 1) asked else 20
}

# A plot of the fit, or the reason there is none in place of the plot.
draw_fit <- function(fit, type) {
  if (type == "bootstrap" && is.null(fit$bootstrap)) {
    shiny::validate(paste("No bootstrap yet: set the replicates, the level and the seed and",
                          "press \"Run the bootstrap\"."))
  }
  tryCatch(plot(fit, type = type),
           error = function(e) shiny::validate(conditionMessage(e)))
}

study_counts <- function(fit) {
  sprintf(paste("%d units (%d pairable), %d coders, %d categories, %d empty sets,",
                "%s unit-coder cells not coded"),
          fit$units, fit$pairable_units, fit$coders, fit$categories, fit$empty_sets,
          format(fit$missing, big.mark = ","))
}

interval_text <- function(fit) {
  bootstrap <- fit$bootstrap
  if (is.null(bootstrap)) return("No interval yet: run the bootstrap below.")
  sprintf("%s interval %s to %s from %d replicates (%d undefined); %s.",
          percent(bootstrap$conf_level), decimals(bootstrap$interval[1L], 3),
          decimals(bootstrap$interval[2L], 3), length(bootstrap$replicates),
          bootstrap$undefined,
          paste(sprintf("%s below %s", percent(bootstrap$below), names(bootstrap$below)),
                collapse = ", "))
}
