# The agreement app's upload limit. Shiny refuses a larger upload before any
# of it reaches the app, and tells only the browser; a few lines of
# JavaScript on the file input tell the server, which clears what the page
# showed of the previous file and says why.

# The limit in megabytes: 200, or the option tessary.upload_limit_mb. The
# page states it; the server sets Shiny's limit to it.
upload_limit_mb <- function() {
  limit <- getOption("tessary.upload_limit_mb", 200)
  check_positive_option(limit, "the option `tessary.upload_limit_mb`", "number of megabytes")
  limit
}

# The limit in whole bytes, the same for the server and the page.
upload_limit_bytes <- function() {
  floor(upload_limit_mb() * 1024^2)
}

# Tells the server, as the input `upload_refused` of the module whose ids
# `ns` makes (the file's name and size), of a file chosen or dropped on the
# module's file input that is over the limit. The input's own handler has
# asked the server for the upload by then, and been refused.
upload_limit_script <- function(ns) {
  shiny::tags$script(shiny::HTML(sprintf(
    "$(document).on('change', '#%s', function(event) {
      var files = event.target.files || [];
      for (var i = 0; i < files.length; i++) {
        if (files[i].size > %.0f) {
          Shiny.setInputValue('%s', {name: files[i].name, size: files[i].size},
                              {priority: 'event'});
          return;
        }
      }
    });", ns("file"), upload_limit_bytes(), ns("upload_refused"))))
}

# The page's message about the file `name` that was over the limit; `name`
# comes from the browser and is only shown.
upload_refusal <- function(name) {
  name <- if (is.character(name) && length(name) == 1L) sprintf("'%s'", name) else "The file"
  sprintf(paste("%s is larger than the upload limit of %s MB and was not read. Upload a smaller",
                "file, such as one without the columns the study does not use."),
          name, format(upload_limit_mb()))
}
