# The agreement app's Group module: with the rows split into groups, the
# selector above the tabs of the group they show. Every other module takes
# the fit it shows from here.

group_ui <- function(id) {
  shiny::uiOutput(shiny::NS(id, "choice"))
}

# `result` is the page's reactive of the study's outcome (see fit_study()).
# Returns a list of reactives: `study_fit` (one "set_alpha" fit, or the
# "set_alpha_by" object of the groups), `grouped`, `chosen` (see shown_fit())
# and `fit`, the fit the tabs show (a group without one says why in place of
# the outputs), and `file_name(stem, extension)`, the name of a download, which
# carries the group's name.
group_server <- function(id, result) {
  shiny::moduleServer(id, function(input, output, session) {
    study_fit <- shiny::reactive(shiny::req(result()$fit))
    grouped <- shiny::reactive(inherits(result()$fit, "set_alpha_by"))
    chosen <- shiny::reactive(shown_fit(study_fit(), input$group))
    fit <- shiny::reactive({
      chosen <- chosen()
      if (is.null(chosen$fit)) {
        shiny::validate(sprintf("The group %s has no alpha: %s", chosen$group, chosen$note))
      }
      chosen$fit
    })
    output$choice <- shiny::renderUI({
      if (!grouped()) return(NULL)
      shiny::div(class = "d-flex align-items-start gap-2",
                 shiny::tags$label(`for` = session$ns("group"), class = "pt-2",
                                   "Group shown in the tabs:"),
                 shiny::selectInput(session$ns("group"), NULL, choices = names(study_fit()$fits),
                                    width = "20em",
                                    selected = shown_fit(study_fit(),
                                                         shiny::isolate(input$group))$group))
    })
    file_name <- function(stem, extension) {
      group <- chosen()$group
      if (!is.null(group)) stem <- paste(stem, gsub("[^[:alnum:]_.-]+", "-", group), sep = "-")
      paste0(stem, ".", extension)
    }
    list(study_fit = study_fit, grouped = grouped, chosen = chosen, fit = fit,
         file_name = file_name)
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
