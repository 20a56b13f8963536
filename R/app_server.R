# The server of the agreement app: the data source, the user's choices and
# the fit they give. A failure at any step is a message in the page and
# clears what depends on it; the next upload starts afresh.

app_server <- function(input, output, session) {
  # The upload limit holds in the process that serves the session, however
  # the app was started: a driver that rebuilds the app from its page and
  # server, as shinytest2 does, drops the app's onStart.
  options(shiny.maxRequestSize = upload_limit_bytes())
  shiny::exportTestValues(upload_limit = getOption("shiny.maxRequestSize"))
  source <- shiny::reactiveVal(example_source())
  choices <- shiny::reactiveValues()

  # The uploaded file, read again when its encoding, delimiter or sheet is
  # chosen; the boxes then show what the reading found or used.
  upload <- shiny::reactiveVal(NULL)
  read_upload <- function() {
    file <- upload()
    read <- read_coding_file(file$datapath, file$name,
                             list(encoding = input$encoding, delimiter = input$delimiter,
                                  sheet = input$sheet))
    read$name <- file$name
    source(read)
    if (length(read$sheets)) {
      shiny::updateSelectInput(session, "sheet", choices = read$sheets,
                               selected = read$settings$sheet)
    }
  }
  shiny::observeEvent(input$file, {
    upload(input$file)
    read_upload()
  })
  shiny::observeEvent(list(input$encoding, input$delimiter, input$sheet), {
    if (!is.null(upload())) read_upload()
  }, ignoreInit = TRUE)
  output$excel <- shiny::reactive(length(source()$sheets) > 0L)
  shiny::outputOptions(output, "excel", suspendWhenHidden = FALSE)
  shiny::observeEvent(input$example, {
    upload(NULL)
    source(example_source())
  })
  # The page tells of a file over the upload limit, which the server refuses
  # without a word to the app: what the page showed belonged to the previous
  # file, and goes.
  shiny::observeEvent(input$upload_refused, {
    refused <- input$upload_refused
    upload(NULL)
    source(list(error = upload_refusal(refused$name), name = refused$name))
  })

  # A new source: the guessed layout in the controls, no custom order of the
  # categories (the bootstrap, which belonged to the previous data, goes:
  # see bootstrap_server()).
  shiny::observeEvent(source(), {
    data <- source()$data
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
  # The point estimate, or the fit of the finished bootstrap of the study.
  point <- shiny::reactive(fit_study(source()$data, study(), NULL))
  shown_bootstrap <- bootstrap_server(input, output, session, source, study, point)
  result <- shiny::reactive({
    if (!is.null(source()$error)) return(list(error = source()$error))
    done <- shown_bootstrap()
    if (is.null(done)) point() else done$outcome
  })
  code <- shiny::reactive({
    shiny::req(source()$code)
    # The group shown, when the fit has groups and it has a fit of its own;
    # the code summarises it.
    fit <- result()$fit
    shown <- if (inherits(fit, "set_alpha_by")) shown_fit(fit, input$group)
    group <- if (!is.null(shown$fit)) shown$group
    study_code(source()$code, study(), shown_bootstrap()$settings, group)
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
