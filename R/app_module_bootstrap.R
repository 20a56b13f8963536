# The agreement app's Bootstrap module: the replicates, level and seed, the
# Run and Cancel buttons, the estimated time beside them (or why the settings
# will not run), the progress of a running bootstrap and the note on one that
# did not finish. A bootstrap whose estimated time is short runs by itself
# for each new study, so that the interval is there without a click. A
# bootstrap belongs to the data and the study it was run on: a new source or
# other choices stop a running one and set a finished one aside, and the
# page shows the point estimate again.

# A bootstrap estimated to take less than this runs by itself when a study is
# shown: within the few seconds a reader waits for a page, and the process
# runs apart, so that the page answers meanwhile. The estimate can be off by
# a factor of two or three either way, which still keeps such a run short.
auto_bootstrap_seconds <- 5

bootstrap_ui <- function(id) {
  ns <- shiny::NS(id)
  bslib::card(
    bslib::card_header(shiny::tagList("Bootstrap: ", term("the interval", "interval"))),
    bslib::card_body(
      shiny::fluidRow(
        shiny::column(4, shiny::numericInput(ns("boot"), "Replicates", 1000, min = 1,
                                             max = max_replicates, step = 100)),
        shiny::column(4, shiny::numericInput(ns("conf_level"), "Level", 0.95, min = 0.5,
                                             max = 0.999, step = 0.01)),
        shiny::column(4, shiny::numericInput(ns("seed"), "Seed", 1, step = 1))),
      shiny::div(class = "d-flex align-items-center gap-3",
                 shiny::actionButton(ns("run"), "Run the bootstrap",
                                     class = "btn-primary text-nowrap"),
                 shiny::conditionalPanel("output.running", ns = ns,
                                         shiny::actionButton(ns("cancel"), "Cancel")),
                 shiny::div(class = "small", shiny::uiOutput(ns("estimate")))),
      shiny::uiOutput(ns("status"))))
}

# `source`, `study` and `point` are the page's reactives of the data source,
# the study (from study_arguments()) and the outcome of the point estimate
# (from fit_study()). Returns a reactive of the finished bootstrap of the
# current study (its `study`, `settings` and `outcome`, as fit_study() gives
# it) or NULL.
bootstrap_server <- function(id, source, study, point) {
  shiny::moduleServer(id, function(input, output, session) {
    # The running job (see start_bootstrap()), its progress, the finished
    # one, the study last run by itself, and a note on the last job that did
    # not finish: its text, and whether it failed.
    job <- shiny::reactiveVal(NULL)
    progress <- shiny::reactiveVal(NULL)
    bootstrapped <- shiny::reactiveVal(NULL)
    auto_run <- shiny::reactiveVal(NULL)
    note <- shiny::reactiveVal(NULL)
    stop_job <- function(text = NULL) {
      running <- shiny::isolate(job())
      if (is.null(running)) return()
      stop_bootstrap(running)
      job(NULL)
      note(if (!is.null(text)) list(text = text, failed = FALSE))
    }
    session$onSessionEnded(stop_job)
    start <- function(planned) {
      stop_job()
      bootstrapped(NULL)
      note(NULL)
      progress(NULL)
      job(start_bootstrap(source()$data, study(), settings(), planned$seconds,
                          length(bootstrapped_fits(point()$fit))))
    }

    shown <- shiny::reactive({
      done <- bootstrapped()
      if (!is.null(done) && identical(done$study, study())) done
    })
    settings <- shiny::reactive(page_bootstrap(input$boot, input$conf_level, input$seed))
    plan <- shiny::reactive(bootstrap_plan(shiny::req(point()$fit), settings()))

    shiny::observeEvent(source(), {
      stop_job()
      bootstrapped(NULL)
      note(NULL)
    })
    shiny::observeEvent(study(), {
      running <- job()
      if (!is.null(running) && !identical(running$study, study())) {
        stop_job("The bootstrap was stopped: the choices changed the study.")
      }
      if (is.null(shown())) bootstrapped(NULL)
    })
    # Each new study with a fit runs its bootstrap by itself once when that
    # is quick; a cancelled one is not started again.
    shiny::observe({
      planned <- plan()
      current <- study()
      shiny::isolate({
        if (identical(auto_run(), current) || !is.null(shown()) ||
            !is.null(planned$refusal) || planned$seconds >= auto_bootstrap_seconds) {
          return()
        }
        auto_run(current)
        start(planned)
      })
    })
    # A new bootstrap replaces a running one. Refused settings leave the page
    # as it is; the line beside the button says why.
    shiny::observeEvent(input$run, {
      planned <- plan()
      if (is.null(planned$refusal)) start(planned)
    })
    shiny::observeEvent(input$cancel, {
      stop_job("Bootstrap cancelled; the page shows the point estimate.")
    })
    # The running job is polled twice a second for its progress, and for its
    # outcome once its process has ended. A bootstrap that failed leaves the
    # point estimate on the page, with the reason beside the button.
    shiny::observe({
      running <- job()
      if (is.null(running)) return()
      if (running$process$is_alive()) {
        progress(bootstrap_progress(running))
        shiny::invalidateLater(500)
        return()
      }
      job(NULL)
      outcome <- finish_bootstrap(running)
      if (!is.null(outcome$error)) return(note(list(text = outcome$error, failed = TRUE)))
      bootstrapped(list(study = running$study, settings = running$settings, outcome = outcome))
    })

    output$estimate <- shiny::renderUI({
      planned <- plan()
      if (!is.null(planned$refusal)) return(shiny::span(class = "text-danger", planned$refusal))
      shiny::span(class = "text-muted",
                  sprintf("Estimated time: %s.", duration_text(planned$seconds)))
    })
    output$running <- shiny::reactive(!is.null(job()))
    shiny::outputOptions(output, "running", suspendWhenHidden = FALSE)
    output$status <- shiny::renderUI({
      running <- job()
      if (is.null(running)) {
        if (is.null(note())) return(NULL)
        return(shiny::p(class = paste("mt-2", if (note()$failed) "text-danger" else "text-muted"),
                        note()$text))
      }
      done <- progress()
      if (is.null(done)) done <- list(done = 0, seconds_left = running$seconds)
      total <- running$settings$boot * running$fits
      shiny::div(class = "mt-2",
                 shiny::div(class = "progress", role = "progressbar",
                            `aria-valuenow` = done$done, `aria-valuemax` = total,
                            shiny::div(class = "progress-bar",
                                       style = sprintf("width: %.1f%%", 100 * done$done / total))),
                 shiny::p(class = "small mt-1", progress_text(running, done)))
    })
    shown
  })
}
