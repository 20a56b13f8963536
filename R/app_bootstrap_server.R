# The bootstrap part of the agreement app's server: the Run and Cancel
# buttons, the estimated time beside them (or why the settings will not
# run), the progress of a running bootstrap and the note on one that did not
# finish. A bootstrap belongs to
# the data and the study it was run on: a new source or other choices stop a
# running one and set a finished one aside, and the page shows the point
# estimate again.

# Wires the bootstrap into the session; `source`, `study` and `point` are the
# server's reactives of the data source, the study (from study_arguments())
# and the fit of the point estimate. Returns a reactive of the finished
# bootstrap of the current study (its `study`, `settings` and `outcome`, as
# fit_study() gives it) or NULL.
bootstrap_server <- function(input, output, session, source, study, point) {
  # The running job (see start_bootstrap()), its progress, the finished one,
  # and a note on the last one that did not finish: its text, and whether it
  # failed.
  job <- shiny::reactiveVal(NULL)
  progress <- shiny::reactiveVal(NULL)
  bootstrapped <- shiny::reactiveVal(NULL)
  note <- shiny::reactiveVal(NULL)
  stop_job <- function(text = NULL) {
    running <- shiny::isolate(job())
    if (is.null(running)) return()
    stop_bootstrap(running)
    job(NULL)
    note(if (!is.null(text)) list(text = text, failed = FALSE))
  }
  session$onSessionEnded(stop_job)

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
  # A new bootstrap replaces a running one. Refused settings leave the page
  # as it is; the line beside the button says why.
  shiny::observeEvent(input$run_boot, {
    planned <- plan()
    if (!is.null(planned$refusal)) return()
    stop_job()
    bootstrapped(NULL)
    note(NULL)
    progress(NULL)
    job(start_bootstrap(source()$data, study(), settings(), planned$seconds,
                        length(bootstrapped_fits(point()$fit))))
  })
  shiny::observeEvent(input$cancel_boot, {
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

  # The estimated time, or why the settings will not run, beside the button.
  output$boot_estimate <- shiny::renderUI({
    planned <- plan()
    if (!is.null(planned$refusal)) return(shiny::span(class = "text-danger", planned$refusal))
    shiny::span(class = "text-muted",
                sprintf("Estimated time: %s.", duration_text(planned$seconds)))
  })
  output$boot_running <- shiny::reactive(!is.null(job()))
  shiny::outputOptions(output, "boot_running", suspendWhenHidden = FALSE)
  output$boot_status <- shiny::renderUI({
    running <- job()
    if (is.null(running)) {
      if (is.null(note())) return(NULL)
      return(shiny::p(class = paste("mt-2", if (note()$failed) "text-danger" else "text-muted"),
                      note()$text))
    }
    done <- progress()
    if (is.null(done)) done <- list(fraction = 0, seconds_left = running$seconds)
    shiny::div(class = "mt-2",
               shiny::div(class = "progress", role = "progressbar",
                          shiny::div(class = "progress-bar",
                                     style = sprintf("width: %.1f%%", 100 * done$fraction))),
               shiny::p(class = "small mt-1", progress_text(running, done)))
  })
  shown
}
