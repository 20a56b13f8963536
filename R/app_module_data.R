# The agreement app's Data module: the source of the coding data (an upload
# or the example study) and how to read it: the form, the columns, the
# separator, the empty-set labels, the groups, the metric and the order of
# ordinal categories. The study is a reactive of these controls; the server
# sets a control only to show its guess for a new file.

data_ui <- function(id) {
  ns <- shiny::NS(id)
  choose <- function(control, label) shiny::selectInput(ns(control), label, choices = character())
  shiny::tagList(
    intro_panel(ns),
    bslib::card(
      bslib::card_header("Coding data"),
      bslib::card_body(
        shiny::fileInput(ns("file"), sprintf(paste("CSV, TSV or Excel file (first sheet), or a",
                                                   "JSON export (.json, .jsonl, .zip), up to %s",
                                                   "MB"), format(upload_limit_mb())),
                         accept = c(".csv", ".tsv", ".tab", ".txt", ".xlsx", ".xls", ".json",
                                    ".jsonl", ".ndjson", ".zip")),
        upload_limit_script(ns),
        shiny::fluidRow(
          shiny::column(6, shiny::selectInput(
            ns("encoding"), "File encoding",
            c(Automatic = "auto", "UTF-8" = "UTF-8", "Latin-1" = "latin1", "UTF-16" = "UTF-16"))),
          shiny::column(6, shiny::selectInput(
            ns("delimiter"), "Delimiter",
            c(Automatic = "auto", Comma = ",", Semicolon = ";", Tab = "\t")))),
        shiny::conditionalPanel("output.excel", ns = ns,
                                shiny::selectInput(ns("sheet"), "Excel sheet",
                                                   choices = character())),
        shiny::radioButtons(ns("form"), "Form", inline = TRUE,
                            choices = c("long: a row per unit, coder and category" = "long",
                                        "wide: a column per coder" = "wide")),
        shiny::conditionalPanel("input.form == 'long'", ns = ns,
                                choose("unit", "Unit column"), choose("coder", "Coder column"),
                                choose("value", "Category column")),
        shiny::conditionalPanel(
          "input.form == 'wide'", ns = ns,
          choose("wide_unit", "Unit column"),
          shiny::selectizeInput(ns("coders"), "Coder columns", choices = character(),
                                multiple = TRUE)),
        shiny::textInput(ns("sep"), phrase(
          "Separator of the categories in a ", term("set", "set"), " (blank: one per cell)"),
          value = ";"),
        shiny::selectizeInput(ns("by"), "Split by (one alpha per group; blank: one alpha)",
                              choices = character(), multiple = TRUE),
        shiny::textInput(ns("empty"), phrase(
          "Labels of the ", term("empty set", "empty_set"), ", separated by commas")),
        shiny::selectInput(ns("metric"), "Metric", choices = metric_names),
        shiny::conditionalPanel(
          "input.metric == 'ordinal'", ns = ns,
          shiny::textAreaInput(ns("levels"), "Order of the categories, one per line", rows = 6),
          shiny::actionButton(ns("apply_levels"), "Use this order", class = "btn-sm"),
          shiny::actionButton(ns("reset_levels"), "Default order", class = "btn-sm")))))
}

# Returns a list of reactives: `source` (list(data, code, name), or
# list(error) for a file that could not be read), `choices` (the controls as
# study_arguments() takes them), `categories` (the study's categories in
# their default order, NULL when the choices make no study) and `study`
# (from study_arguments()).
data_server <- function(id) {
  shiny::moduleServer(id, function(input, output, session) {
    # Nothing until a file is uploaded or the example is asked for: the first
    # screen says what the page does.
    source <- shiny::reactiveVal(list())
    # The uploaded file, read again when its encoding, delimiter or sheet is
    # chosen; the sheet box then shows the sheets that the reading found.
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
    # A file over the upload limit, which the server refuses without a word
    # to the app: what the page showed belonged to the previous file, and
    # goes.
    shiny::observeEvent(input$upload_refused, {
      refused <- input$upload_refused
      upload(NULL)
      source(list(error = upload_refusal(refused$name), name = refused$name))
    })

    # A new source shows its guessed layout in the controls and drops any
    # custom order of the categories.
    levels <- shiny::reactiveVal(NULL)
    # The groups guessed for a new source, until the Split by box shows them.
    guessed_by <- shiny::reactiveVal(NULL)
    shiny::observeEvent(source(), ignoreInit = TRUE, priority = 1, {
      levels(NULL)
      data <- source()$data
      if (is.null(data)) return()
      guess <- guess_layout(data)
      show_guess(session, guess, names(data))
      guessed_by(guess$by)
    })
    choices <- shiny::reactive({
      columns <- names(shiny::req(source()$data))
      shiny::req(input$form, input$metric)
      used <- if (input$form == "long") {
        c(input$unit, input$coder, input$value)
      } else {
        c(input$coders, setdiff(input$wide_unit, row_numbers))
      }
      # Controls that still name the columns of the previous source wait for
      # the guess of this one.
      shiny::req(length(used), all(used %in% columns))
      list(form = input$form, unit = input$unit, coder = input$coder, value = input$value,
           wide_unit = if (identical(input$wide_unit, row_numbers)) "" else input$wide_unit,
           coders = as.character(input$coders), by = intersect(input$by, columns),
           sep = if (is.null(input$sep)) ";" else input$sep,
           empty = if (is.null(input$empty)) "" else input$empty,
           metric = input$metric, levels = levels())
    })

    # The rows can be split by any column that the form does not use for the
    # units, coders or categories; a column chosen to split the wide form's
    # rows stops being a coder's.
    shiny::observe({
      columns <- names(shiny::req(source()$data))
      shiny::req(input$form)
      used <- if (input$form == "long") c(input$unit, input$coder, input$value) else input$wide_unit
      # Controls that name the previous source's columns leave the guess
      # that show_guess() sent for this one.
      shiny::req(all(setdiff(used, row_numbers) %in% columns))
      available <- setdiff(columns, used)
      # Read without depending on it: the source's change runs this after
      # the guess is in.
      guessed <- shiny::isolate(guessed_by())
      selected <- if (is.null(guessed)) shiny::isolate(input$by) else guessed
      shiny::updateSelectizeInput(session, "by", choices = available,
                                  selected = intersect(selected, available))
      guessed_by(NULL)
    })
    shiny::observeEvent(input$by, {
      if (identical(input$form, "wide") && any(input$by %in% input$coders)) {
        shiny::updateSelectizeInput(session, "coders", selected = setdiff(input$coders, input$by))
      }
    })

    categories <- shiny::reactive(study_categories(source()$data,
                                                   study_arguments(choices(), source()$data)))
    study <- shiny::reactive(study_arguments(ordinal_levels(choices(), categories()),
                                             source()$data))
    shiny::observeEvent(input$apply_levels, levels(typed_levels(input$levels, categories())))
    shiny::observeEvent(input$reset_levels, levels(NULL))
    # The order of the categories in effect in the order box, ready to be
    # edited.
    shiny::observe({
      shown <- if (length(levels())) levels() else categories()
      shiny::updateTextAreaInput(session, "levels",
                                 value = paste(label_text(shown), collapse = "\n"))
    })
    list(source = source, choices = choices, categories = categories, study = study)
  })
}

# The choice of the Unit column box of the wide form that labels the units
# by their row numbers. (Selection boxes do not keep an empty value.)
row_numbers <- "(row numbers)"

# Shows the guessed layout of a new table in the controls.
show_guess <- function(session, guess, columns) {
  long <- list(unit = guess$unit, coder = guess$coder, value = guess$value)
  fallback <- columns[pmin(seq_along(long), length(columns))]
  long[is.na(long)] <- fallback[is.na(long)]
  wide_unit <- if (is.na(guess$unit)) row_numbers else guess$unit
  shiny::updateRadioButtons(session, "form", selected = guess$form)
  for (id in names(long)) {
    shiny::updateSelectInput(session, id, choices = columns, selected = long[[id]])
  }
  # The row numbers label the units of a wide table without a unit column;
  # set_alpha() takes a column named "unit" as the units' labels, so the
  # choice is offered only when there is none.
  shiny::updateSelectInput(session, "wide_unit",
                           choices = c(if (!"unit" %in% columns) row_numbers, columns),
                           selected = wide_unit)
  shiny::updateSelectizeInput(session, "coders", choices = columns,
                              selected = setdiff(columns, wide_unit))
  shiny::updateTextInput(session, "empty", value = paste(guess$empty, collapse = ", "))
}

# The categories typed in the order box, one per line, as numbers when the
# fit's categories are numbers.
typed_levels <- function(text, current) {
  typed <- trimws(unlist(strsplit(text, "\n", fixed = TRUE)))
  typed <- typed[nzchar(typed)]
  if (is.numeric(current)) suppressWarnings(as.numeric(typed)) else typed
}
