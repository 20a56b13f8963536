# What the tests of the agreement app's parts share. (test-app-browser.R,
# which drives the page, has its own `app` and data.)

# An internal function of the package, by name.
app <- function(name) get(name, envir = asNamespace("tessary"))

new_directory <- function() {
  directory <- tempfile("app-files")
  dir.create(directory)
  directory
}

wide_codings <- data.frame(id = c("u1", "u2", "u3", "u4", "u5"),
                           ann = c("a;b", "c", "none", "b", "a"),
                           bob = c("a;b", "c", "none", "c", NA),
                           cem = c("a", "b;c", "none", "b", "a"))

# Runs the code of the R code panel up to the fit where the data file is,
# and returns the fit; the diagnostics after it only print.
fit_of_code <- function(code, directory) {
  expressions <- parse(text = code)
  fitting <- which(vapply(expressions, function(e) {
    is.call(e) && identical(e[[1]], as.name("<-")) && identical(e[[2]], quote(fit))
  }, NA))
  environment <- new.env()
  home <- setwd(directory)
  on.exit(setwd(home))
  for (expression in expressions[seq_len(fitting)]) eval(expression, environment)
  environment$fit
}
