# tidy() and glance(), the generics of the generics package.

test_that("tidy() and glance() dispatch through generics without tessary attached", {
  fit <- quiet_alpha(textbook_ratings, "interval", boot = 100, seed = 4)
  fit_file <- tempfile(fileext = ".rds")
  result <- tempfile(fileext = ".rds")
  script <- tempfile(fileext = ".R")
  on.exit(unlink(c(fit_file, result, script)))
  writeLines(c(sprintf(".libPaths(%s)", paste(deparse(.libPaths()), collapse = "")),
               "loadNamespace('tessary')",
               "fit <- readRDS(commandArgs(TRUE)[1])",
               "saveRDS(list(attached = 'package:tessary' %in% search(),",
               "             tidy = generics::tidy(fit), glance = generics::glance(fit),",
               "             nobs = stats::nobs(fit)),",
               "        commandArgs(TRUE)[2])"), script)
  saveRDS(fit, fit_file)
  # Only base attached: the methods must find their generics through tessary's
  # imports, as when a saved result is loaded in a fresh session.
  status <- system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", script, fit_file, result),
                    stdout = FALSE, stderr = FALSE, env = "R_DEFAULT_PACKAGES=NULL")
  expect_identical(status, 0L)
  child <- readRDS(result)
  expect_false(child$attached)
  expect_identical(child$tidy, tidy(fit))
  expect_identical(child$glance, glance(fit))
  expect_identical(child$nobs, nobs(fit))
})
