# What the agreement app's modules of tables and plots share: a table that
# scrolls within its card, with names that fit, its CSV download, and a plot
# with its PNG download. Every number comes from the package's functions on
# the fit; the app only formats them.

# A table of a diagnostic and its CSV download, under `title`.
table_card <- function(ns, title, table = "table", csv = "csv") {
  bslib::card(
    bslib::card_header(title),
    bslib::card_body(shiny::div(class = "app-table small", shiny::tableOutput(ns(table))),
                     csv_button(ns(csv))))
}

# A plot and its PNG download.
plot_card <- function(ns, plot = "plot", png = "png", title = NULL) {
  bslib::card(
    if (!is.null(title)) bslib::card_header(title),
    bslib::card_body(shiny::plotOutput(ns(plot), height = "420px"), png_button(ns(png))))
}

csv_button <- function(id) {
  shiny::div(shiny::downloadButton(id, "CSV", class = "btn-sm"))
}

png_button <- function(id) {
  shiny::div(shiny::downloadButton(id, "PNG", class = "btn-sm"))
}

# The outputs of a table: the table as the page shows it (its columns named
# for people, `rows` its first rows or all), and its CSV download as the
# package gives it, named by `stem` and the group shown; `digits` as the
# page shows the numbers.
# `table_id` and `csv_id` are the outputs' ids, as table_card() names them.
table_outputs <- function(output, table, group, stem, rows = function() Inf,
                          row_names = FALSE, digits = 3, table_id = "table", csv_id = "csv") {
  output[[table_id]] <- shiny::renderTable(page_table(utils::head(table(), rows())),
                                           digits = digits, na = "", rownames = row_names)
  output[[csv_id]] <- shiny::downloadHandler(
    filename = function() group$file_name(stem, "csv"),
    content = function(file) write_spreadsheet_csv(table(), file, row_names = row_names))
}

# The outputs of a plot of `type` of the fit and its PNG download, with the
# ids that plot_card() gives them.
plot_outputs <- function(output, fit, group, type, plot = "plot", png = "png") {
  output[[plot]] <- shiny::renderPlot(draw_fit(fit(), type))
  output[[png]] <- png_download(function() group$file_name(type, "png"),
                                function() draw_fit(fit(), type))
}

png_download <- function(filename, draw) {
  shiny::downloadHandler(filename = filename, content = function(file) {
    grDevices::png(file, width = 1600, height = 1200, res = 200)
    on.exit(grDevices::dev.off())
    draw()
  })
}

# The names of the diagnostics' columns as the page shows them: words in
# place of the tidy names, short enough to fit over their numbers.
page_column_names <- c(
  conf.low = "low", conf.high = "high", alpha_without = "alpha without",
  coder1 = "coder", coder2 = "other coder", std.error = "std. error",
  pairable_sets = "pairable sets", category.1 = "category", category.2 = "confused with")

page_table <- function(table) {
  if (!is.data.frame(table)) return(table)
  renamed <- names(table) %in% names(page_column_names)
  names(table)[renamed] <- page_column_names[names(table)[renamed]]
  table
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

# The number of rows the user asked to see, 20 while the box is blank.
rows_shown <- function(asked) {
  if (is.numeric(asked) && length(asked) == 1L && !is.na(asked) && asked >= 1) asked else 20
}
