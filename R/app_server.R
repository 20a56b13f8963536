# The server of the agreement app: the data source, the user's choices and
# the fit they give. A failure at any step is a message in the page and
# clears what depends on it; the next upload starts afresh.

app_server <- function(input, output, session) {
  source <- shiny::reactiveVal(example_source())
  choices <- shiny::reactiveValues()
  bootstrap <- shiny::reactiveVal(NULL)

  shiny::observeEvent(input$file, {
    read <- read_coding_file(input$file$datapath, input$file$name)
    read$name <- input$file$name
    source(read)
  })
  shiny::observeEvent(input$example, source(example_source()))

  # A new source: the guessed layout in the controls, no custom order of the
  # categories and no bootstrap, which belonged to the previous data.
  shiny::observeEvent(source(), {
    data <- source()$data
    bootstrap(NULL)
    choices$levels <- NULL
    if (is.null(data)) return()
    show_guess(session, choices, guess_layout(data), names(data))
  })

  # Every change of a control goes into the choices. The controls that the
  # server sets echo the same value back, which changes nothing.
  for (id in c("form", "unit", "coder", "value", "wide_unit", "coders", "by", "sep", "empty",
               "metric")) {
    local({
      control <- id
      shiny::observeEvent(input[[control]], {
        choices[[control]] <- if (is.null(input[[control]])) character() else input[[control]]
      }, ignoreInit = TRUE, ignoreNULL = FALSE)
    })
  }
  # The rows can be split by any column that the form does not use for the
  # units, coders or categories; a column chosen to split the wide form's
  # rows stops being a coder's.
  shiny::observe({
    columns <- names(shiny::req(source()$data))
    shiny::req(choices$form)
    available <- setdiff(columns, if (identical(choices$form, "long")) {
      c(choices$unit, choices$coder, choices$value)
    } else {
      choices$wide_unit
    })
    shiny::updateSelectizeInput(session, "by", choices = available,
                                selected = intersect(choices$by, available))
  })
  shiny::observeEvent(choices$by, {
    if (identical(choices$form, "wide") && any(choices$by %in% choices$coders)) {
      shiny::updateSelectizeInput(session, "coders",
                                  selected = setdiff(choices$coders, choices$by))
    }
  })
  shiny::observeEvent(input$reset_levels, choices$levels <- NULL)
  shiny::observeEvent(input$run_boot, {
    seed <- input$seed
    if (!is.null(seed) && is.na(seed)) seed <- NULL
    bootstrap(list(boot = input$boot, conf_level = input$conf_level, seed = seed))
  })

  categories <- shiny::reactive({
    shiny::req(source()$data, choices$form)
    study_categories(source()$data, study_arguments(shiny::reactiveValuesToList(choices),
                                                    source()$data))
  })
  study <- shiny::reactive({
    shiny::req(source()$data, choices$form)
    study_arguments(ordinal_levels(shiny::reactiveValuesToList(choices), categories()),
                    source()$data)
  })
  result <- shiny::reactive({
    if (!is.null(source()$error)) return(list(error = source()$error))
    settings <- bootstrap()
    if (is.null(settings)) return(fit_study(source()$data, study(), NULL))
    shiny::withProgress(
      message = sprintf("Running %s bootstrap replicates", format(settings$boot)),
      value = 0.3,
      fit_study(source()$data, study(), settings))
  })
  code <- shiny::reactive({
    shiny::req(source()$code)
    # The group shown, when the fit has groups and it has a fit of its own;
    # the code summarises it.
    fit <- result()$fit
    shown <- if (inherits(fit, "set_alpha_by")) shown_fit(fit, input$group)
    group <- if (!is.null(shown$fit)) shown$group
    study_code(source()$code, study(), bootstrap(), group)
  })

  shiny::observeEvent(input$apply_levels, {
    choices$levels <- typed_levels(input$levels, categories())
  })
  # The order of the categories in effect in the order box, ready to be edited.
  shiny::observe({
    shown <- if (length(choices$levels)) choices$levels else categories()
    shiny::updateTextAreaInput(session, "levels", value = paste(label_text(shown),
                                                                 collapse = "\n"))
  })

  output$message <- shiny::renderUI({
    outcome <- result()
    if (!is.null(outcome$error)) {
      return(shiny::div(class = "alert alert-danger", id = "input-problem", role = "alert",
                        outcome$error))
    }
    if (length(outcome$warning)) {
      shiny::div(class = "alert alert-warning", role = "alert",
                 paste(outcome$warning, collapse = " "))
    }
  })
  app_outputs(input, output, source, result, code)
}

# Puts the guessed layout of a new table into the choices and the controls.
show_guess <- function(session, choices, guess, columns) {
  long <- list(unit = guess$unit, coder = guess$coder, value = guess$value)
  fallback <- columns[pmin(seq_along(long), length(columns))]
  long[is.na(long)] <- fallback[is.na(long)]
  wide_unit <- if (is.na(guess$unit)) "" else guess$unit
  guessed <- c(long, list(form = guess$form, wide_unit = wide_unit,
                          coders = setdiff(columns, wide_unit), by = guess$by,
                          empty = paste(guess$empty, collapse = ", ")))
  for (id in names(guessed)) choices[[id]] <- guessed[[id]]
  if (is.null(choices$metric)) choices$metric <- "nominal"
  if (is.null(choices$sep)) choices$sep <- ";"
  shiny::updateRadioButtons(session, "form", selected = guessed$form)
  for (id in names(long)) {
    shiny::updateSelectInput(session, id, choices = columns, selected = long[[id]])
  }
  # The row numbers label the units of a wide table without a unit column;
  # set_alpha() takes a column named "unit" as the units' labels, so the
  # choice is offered only when there is none.
  row_numbers <- if (!"unit" %in% columns) c("(row numbers)" = "")
  shiny::updateSelectInput(session, "wide_unit", choices = c(row_numbers, columns),
                           selected = wide_unit)
  shiny::updateSelectizeInput(session, "coders", choices = columns, selected = guessed$coders)
  shiny::updateTextInput(session, "empty", value = guessed$empty)
}

# The categories typed in the order box, one per line, as numbers when the
# fit's categories are numbers.
typed_levels <- function(text, current) {
  typed <- trimws(unlist(strsplit(text, "\n", fixed = TRUE)))
  typed <- typed[nzchar(typed)]
  if (is.numeric(current)) suppressWarnings(as.numeric(typed)) else typed
}
