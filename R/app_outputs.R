# What the agreement app shows and lets the user download. Every number comes
# from the package's functions on the fit; the app only formats them. Tables
# show all their columns, whatever the functions return. When the rows are
# split into groups, the Agreement tab shows the table and forest plot of
# the groups, and every other output the fit of the group chosen.

app_outputs <- function(input, output, source, result, code) {
  # The fit of the study: one "set_alpha" fit, or with groups the
  # "set_alpha_by" object.
  study_fit <- shiny::reactive(shiny::req(result()$fit))
  grouped <- shiny::reactive(inherits(result()$fit, "set_alpha_by"))
  chosen <- shiny::reactive(shown_fit(study_fit(), input$group))
  # The fit the tabs show; a group that could not be fitted shows why.
  fit <- shiny::reactive({
    chosen <- chosen()
    if (is.null(chosen$fit)) {
      shiny::validate(sprintf("The group %s has no alpha: %s", chosen$group, chosen$note))
    }
    chosen$fit
  })
  # Downloads of a group's tables and plots carry its name.
  file_name <- function(stem, extension) {
    group <- chosen()$group
    if (!is.null(group)) stem <- paste(stem, gsub("[^[:alnum:]_.-]+", "-", group), sep = "-")
    paste0(stem, ".", extension)
  }

  output$grouped <- shiny::reactive(grouped())
  output$group_choice <- shiny::renderUI({
    if (!grouped()) return(NULL)
    groups <- names(study_fit()$fits)
    shiny::div(class = "d-flex align-items-start gap-2",
               shiny::tags$label(`for` = "group", class = "pt-2", "Group shown in the tabs:"),
               shiny::selectInput("group", NULL, choices = groups, width = "20em",
                                  selected = shown_fit(study_fit(),
                                                       shiny::isolate(input$group))$group))
  })
  output$groups_table <- shiny::renderTable(groups_table(study_fit()), na = "")
  output$groups_csv <- shiny::downloadHandler(
    filename = "groups.csv",
    content = function(file) write_spreadsheet_csv(as.data.frame(study_fit()), file))
  # A line per group with a margin for the titles and the axis.
  output$groups_plot <- shiny::renderPlot(plot_or_say(study_fit(), shiny::validate),
                                          height = function() 150 + 30 * length(study_fit()$fits))
  output$groups_png <- shiny::downloadHandler(
    filename = "groups.png",
    content = function(file) {
      grDevices::png(file, width = 1600, height = 1200, res = 200)
      on.exit(grDevices::dev.off())
      plot_or_say(study_fit(), shiny::validate)
    })
  tables <- list(
    categories = shiny::reactive(category_agreement(fit())),
    coders = shiny::reactive(coder_agreement(fit())),
    coder_pairs = shiny::reactive(coder_agreement(fit(), pairs = TRUE)),
    units = shiny::reactive(unit_disagreement(fit())),
    coincidences = shiny::reactive(coincidences(fit()))
  )

  output$preview <- shiny::renderTable(
    preview_table(utils::head(shiny::req(source()$data), 8L)), na = "NA")
  output$counts <- shiny::renderText({
    counts <- study_counts(fit())
    if (grouped()) {
      counts <- sprintf("%d groups; the group %s: %s", length(study_fit()$fits),
                        chosen()$group, counts)
    }
    counts
  })

  output$alpha_title <- shiny::renderText({
    if (grouped()) paste("Alpha of the group", chosen()$group) else "Alpha"
  })
  # A group without a fit says why once, in place of the reading.
  has_fit <- shiny::reactive(!is.null(chosen()$fit))
  output$alpha_value <- shiny::renderText(if (has_fit()) decimals(fit()$alpha, 3) else "none")
  output$disagreements <- shiny::renderText({
    shiny::req(has_fit())
    sprintf("Observed disagreement %s, expected %s (%s metric)", decimals(fit()$observed, 3),
            decimals(fit()$expected, 3), fit()$metric)
  })
  output$interval <- shiny::renderText({
    shiny::req(has_fit())
    interval_text(fit())
  })
  output$reading <- shiny::renderText({
    if (!has_fit()) {
      return(sprintf("The group %s has no alpha: %s", chosen()$group, chosen()$note))
    }
    reading_sentence(fit())
  })

  for (name in names(tables)) {
    local({
      table <- tables[[name]]
      shortened <- name == "units"
      labelled_rows <- name == "coincidences"
      stem <- gsub("_", "-", name)
      output[[paste0(name, "_table")]] <- shiny::renderTable({
        shown <- table()
        if (shortened) shown <- utils::head(shown, rows_shown(input$units_shown))
        shown
      }, digits = 3, na = "", rownames = labelled_rows)
      output[[paste0(name, "_csv")]] <- shiny::downloadHandler(
        filename = function() file_name(stem, "csv"),
        content = function(file) write_spreadsheet_csv(table(), file, row_names = labelled_rows))
    })
  }

  plots <- c(bootstrap = "bootstrap", categories = "categories", coders = "coders")
  for (name in names(plots)) {
    local({
      type <- plots[[name]]
      output[[paste0(name, "_plot")]] <- shiny::renderPlot(draw_fit(fit(), type))
      output[[paste0(name, "_png")]] <- shiny::downloadHandler(
        filename = function() file_name(type, "png"),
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
  for (id in c("alpha_value", "interval", "code", "grouped")) {
    shiny::outputOptions(output, id, suspendWhenHidden = FALSE)
  }
  output$report <- shiny::downloadHandler(
    filename = "agreement-report.html",
    content = function(file) {
      chosen <- chosen()
      render_report(chosen$fit, code(), source()$name, file,
                    groups = if (grouped()) study_fit(), group = chosen$group, note = chosen$note)
    })
}

# The fit that the tabs show, of the study or of the group `asked` (the first
# group with a fit when `asked` is none of them): `fit` (NULL for a group
# that could not be fitted), `group` (NULL without groups) and `note`, why
# the group has no fit.
shown_fit <- function(study_fit, asked) {
  if (!inherits(study_fit, "set_alpha_by")) return(list(fit = study_fit))
  groups <- names(study_fit$fits)
  group <- if (length(asked) == 1L && asked %in% groups) {
    asked
  } else {
    names(fitted_groups(study_fit))[1L]
  }
  list(fit = study_fit[[group]], group = group, note = study_fit$notes[match(group, groups)])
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
  plot_or_say(fit, shiny::validate, type = type)
}

# plot(x, ...), or where the fit has nothing to plot (an input error, such as
# no category that varies) its reason given to `say`, which shows it in place
# of the plot: shiny::validate() in the page, a paragraph in the report. Any
# other error is a fault and propagates.
plot_or_say <- function(x, say, ...) {
  reason <- tryCatch({
    plot(x, ...)
    NULL
  }, tessary_input_error = conditionMessage)
  if (!is.null(reason)) say(reason)
}

study_counts <- function(fit) {
  sprintf(paste("%d units (%d pairable), %d coders, %d categories, %d empty sets,",
                "%s unit-coder cells not coded"),
          fit$units, fit$pairable_units, fit$coders, fit$categories, fit$empty_sets,
          whole_number(fit$missing))
}

interval_text <- function(fit) {
  bootstrap <- fit$bootstrap
  if (is.null(bootstrap)) return("No interval yet: run the bootstrap below.")
  sprintf("%s interval %s from %d replicates (%d undefined); %s.",
          percent(bootstrap$conf_level), interval_bounds(bootstrap$interval, 3),
          length(bootstrap$replicates), bootstrap$undefined,
          paste(shares_below(bootstrap), collapse = ", "))
}
