# The agreement app's report: a self-contained HTML page, rendered by
# rmarkdown from the template inst/app/report.Rmd, with the results of the
# page and the R code that reproduces them.

# Renders the report of `fit` into `file`. With groups, `groups` is the
# "set_alpha_by" fit, whose table and forest plot the report shows, and `fit`
# that of the group `group`, NULL for a group without a fit, for which
# `note` says why. The template is copied into a
# fresh temporary directory, so that concurrent downloads do not share files,
# and runs in an environment whose parent is the package's namespace, so that
# it formats and draws with the functions the page uses.
render_report <- function(fit, code, source_name, file, groups = NULL, group = NULL,
                          note = NULL) {
  check_installed("rmarkdown", "the report")
  directory <- tempfile("tessary-report")
  dir.create(directory)
  on.exit(unlink(directory, recursive = TRUE))
  input <- file.path(directory, "report.Rmd")
  file.copy(system.file("app", "report.Rmd", package = "tessary"), input)
  output <- rmarkdown::render(
    input, output_dir = directory, intermediates_dir = directory,
    knit_root_dir = directory, quiet = TRUE,
    envir = new.env(parent = asNamespace("tessary")),
    params = c(list(fit = fit, code = code, source = source_name, groups = groups,
                    groups_table = if (!is.null(groups)) groups_table(groups), group = group,
                    note = note),
               if (!is.null(fit)) list(reading = reading_sentence(fit), counts = study_counts_text(fit),
                                       interval = interval_text(fit))))
  file.copy(output, file, overwrite = TRUE)
  invisible(file)
}
