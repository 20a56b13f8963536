# The package's errors in the words of the page, for people who do not write
# R: a sentence that says which control to change, chosen by the error's
# class and the argument it is about (see abort() in R/conditions.R), with
# the package's own message kept as the details.

# The sentence for each argument that a control of the page sets.
control_sentences <- c(
  unit = "Choose the column that names the units in the Unit column box (Data tab).",
  coder = "Choose the column that names the coders in the Coder column box (Data tab).",
  value = "Choose the column that holds the categories in the Category column box (Data tab).",
  coders_in = "Choose the form of the file: long or wide (Data tab).",
  sep = paste("Type the character that separates the categories in a cell in the Separator box",
              "(Data tab), or leave it blank for one category per cell."),
  empty = paste("Correct the Labels of the empty set box (Data tab): the labels that mean \"no",
                "category applies\", separated by commas."),
  metric = "Choose another metric in the Metric box (Data tab); nominal suits any categories.",
  levels = paste("Correct the order of the categories (Data tab, under the ordinal metric):",
                 "each category once, one per line."),
  by = "Choose other columns, or none, in the Split by box (Data tab).",
  boot = "Set the number of replicates to a whole number (Agreement tab).",
  conf_level = "Set the level to a number between 0 and 1, such as 0.95 (Agreement tab).",
  seed = "Set the seed to a whole number, or leave it blank (Agreement tab).")

# The page's account of the package error `condition` met while fitting the
# study of `choices` (the Data tab's choices, see study_arguments()), with
# `categories` the study's categories when the data read under the nominal
# metric (NULL when they did not): list(text, details), the sentence to act
# on and the package's message.
page_error <- function(condition, choices, categories = NULL) {
  list(text = page_error_text(condition, choices, categories),
       details = conditionMessage(condition))
}

page_error_text <- function(condition, choices, categories) {
  if (inherits(condition, "tessary_too_large")) {
    return(paste("The study is too large for this page to compute this part. Run the R code",
                 "(tab Report and R code) on a machine with more memory, or split the file",
                 "into smaller studies with the Split by box."))
  }
  if (inherits(condition, "tessary_missing_package")) {
    return(sprintf("The server lacks the R package%s %s; ask whoever runs this page to install %s.",
                   if (length(condition$packages) == 1L) "" else "s",
                   paste(condition$packages, collapse = ", "),
                   if (length(condition$packages) == 1L) "it" else "them"))
  }
  argument <- condition$argument
  if (!is.null(argument) && !is.na(argument) && argument %in% names(control_sentences)) {
    return(control_sentences[[argument]])
  }
  # The data read under the nominal metric: what the metric asks of the
  # categories is what fails.
  if (!is.null(categories) && isTRUE(choices$metric %in% metric_names) &&
      !labels_only(choices$metric)) {
    return(sprintf(paste("The categories do not suit the %s metric. Choose the nominal metric",
                         "in the Metric box (Data tab), or categories that fit it."),
                   choices$metric))
  }
  if (identical(choices$form, "wide")) {
    return(paste("The columns chosen do not read as one row per unit and one column per coder.",
                 "If the file has one row per unit, coder and category, choose the long form;",
                 "otherwise choose the unit column and at least two coder columns (Data tab)."))
  }
  paste("The columns chosen do not read as one row per unit, coder and category with two",
        "or more coders. Check the Unit, Coder and Category column boxes, or choose the wide",
        "form for a file with one column per coder (Data tab).")
}

# The message line of the page for `problem`: a sentence, or from
# page_error() a sentence with the package's message under "Details".
error_alert <- function(problem) {
  if (is.character(problem)) problem <- list(text = problem)
  shiny::div(class = "alert alert-danger", id = "input-problem", role = "alert",
             shiny::span(problem$text),
             if (!is.null(problem$details)) {
               shiny::tags$details(class = "small mt-1",
                                   shiny::tags$summary("Details (the message of the R package)"),
                                   shiny::tags$code(problem$details))
             })
}
