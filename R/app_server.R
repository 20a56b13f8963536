# The server of the agreement app: the modules wired together. The Data
# module gives the study; its point estimate, or the fit of its finished
# bootstrap, is the page's result, whose fit (or the group's chosen) every
# other module shows. A failure at any step is a message in the page and
# clears what depends on it; the next upload starts afresh.

app_server <- function(input, output, session) {
  # The upload limit holds in the process that serves the session, however
  # the app was started: a driver that rebuilds the app from its page and
  # server, as shinytest2 does, drops the app's onStart.
  options(shiny.maxRequestSize = upload_limit_bytes())
  shiny::exportTestValues(upload_limit = getOption("shiny.maxRequestSize"))

  data <- data_server("data")
  point <- shiny::reactive(fit_study(data$source()$data, data$study(), NULL))
  bootstrap <- bootstrap_server("bootstrap", data$source, data$study, point)
  result <- shiny::reactive(study_result(data$source(), point, bootstrap))
  group <- group_server("group", result)
  preview_server("preview", data$source, group)
  agreement_server("agreement", group)
  categories_server("categories", group)
  coders_server("coders", group)
  units_server("units", group)
  coincidences_server("coincidences", group)
  report_server("report", data$source, data$study, bootstrap, group)

  output$message <- shiny::renderUI({
    source <- data$source()
    if (is.null(source$data) && is.null(source$error)) {
      return(shiny::div(class = "alert alert-info", role = "status",
                        "Upload a file, or try the example study, on the Data tab to begin."))
    }
    outcome <- result()
    if (!is.null(outcome$error)) {
      problem <- outcome$error
      if (!is.null(outcome$condition)) {
        problem <- page_error(outcome$condition, data$choices(), data$categories())
      }
      return(error_alert(problem))
    }
    if (length(outcome$warning)) {
      shiny::div(class = "alert alert-warning", role = "alert",
                 paste(outcome$warning, collapse = " "))
    }
  })
}

# The outcome the page shows for `source`: its reading error, else the fit of
# the finished bootstrap of the study, else the point estimate (reactives
# `point` and `bootstrap`, see fit_study()).
study_result <- function(source, point, bootstrap) {
  if (!is.null(source$error)) return(list(error = source$error))
  done <- bootstrap()
  if (is.null(done)) point() else done$outcome
}
