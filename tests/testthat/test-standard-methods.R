# Fits with and without a bootstrap, and one whose bootstrap has undefined
# replicates (unit 1 alone gives only the set {a}: no variation). Each is a
# function of the interval level, so that confint() at another level can be
# compared with the interval that set_alpha() stores at that level.
undefined_study <- data.frame(unit = c(1, 1, 2, 2), coder = c(1, 2, 1, 2),
                              value = c("a", "a", "a", "b"))
method_fits <- list(
  plain = function(level) quiet_alpha(textbook_ratings, conf_level = level),
  bootstrap = function(level) {
    quiet_alpha(textbook_ratings, "interval", boot = 100, seed = 4, conf_level = level)
  },
  # Fewer than 100 replicates are defined: set_alpha() warns about it.
  undefined = function(level) suppressWarnings(quiet_alpha(undefined_study, boot = 60, seed = 1,
                                                           conf_level = level))
)

test_that("coef, nobs, tidy, glance and as.data.frame report the fit", {
  for (name in names(method_fits)) {
    fit <- method_fits[[name]](0.95)
    bootstrap <- fit$bootstrap
    expect_identical(coef(fit), c(alpha = fit$alpha), info = name)
    expect_identical(nobs(fit), fit$pairable_units, info = name)

    tidied <- tidy(fit)
    defined <- bootstrap$replicates[!is.na(bootstrap$replicates)]
    expect_identical(tidied, data.frame(
      metric = fit$metric, distance = "set", estimate = fit$alpha,
      std.error = if (is.null(bootstrap)) NA_real_ else stats::sd(defined),
      conf.low = if (is.null(bootstrap)) NA_real_ else bootstrap$interval[1],
      conf.high = if (is.null(bootstrap)) NA_real_ else bootstrap$interval[2],
      conf.level = if (is.null(bootstrap)) NA_real_ else 0.95,
      below.0.667 = if (is.null(bootstrap)) NA_real_ else mean(defined < 0.667),
      below.0.8 = if (is.null(bootstrap)) NA_real_ else mean(defined < 0.8),
      stringsAsFactors = FALSE), info = name)
    expect_identical(tidy(fit, what = "alpha"), tidied, info = name)
    # The diagnostics' coefficient column is `estimate`, as in tidy(fit).
    categories <- category_agreement(fit)
    names(categories)[names(categories) == "alpha"] <- "estimate"
    expect_identical(tidy(fit, "categories"), categories, info = name)
    coders <- coder_agreement(fit)
    names(coders)[names(coders) == "alpha_without"] <- "estimate"
    expect_identical(tidy(fit, "cod"), coders, info = name)

    expect_identical(glance(fit), data.frame(
      alpha = fit$alpha, observed = fit$observed, expected = fit$expected, units = fit$units,
      pairable.units = fit$pairable_units, coders = fit$coders,
      pairable.sets = fit$pairable_sets, categories = fit$categories, distance = "set",
      method = fit$method,
      replicates = length(bootstrap$replicates), stringsAsFactors = FALSE), info = name)

    replicates <- as.data.frame(fit)
    if (is.null(bootstrap)) {
      expect_identical(replicates, tidied, info = name)
    } else {
      expect_identical(replicates, data.frame(replicate = seq_along(bootstrap$replicates),
                                              alpha = bootstrap$replicates, distance = "set",
                                              stringsAsFactors = FALSE), info = name)
    }
  }
  # The classic example has 12 units, one of them coded once.
  expect_identical(nobs(method_fits$plain(0.95)), 11L)
  expect_identical(nrow(as.data.frame(method_fits$bootstrap(0.95))), 100L)
})

test_that("confint() is the stored percentile interval at any level", {
  for (name in c("bootstrap", "undefined")) {
    fit <- method_fits[[name]](0.95)
    at_fit_level <- confint(fit)
    expect_identical(dimnames(at_fit_level), list("alpha", c("2.5 %", "97.5 %")), info = name)
    expect_identical(as.vector(at_fit_level), fit$bootstrap$interval, info = name)
    expect_identical(confint(fit, "alpha"), at_fit_level, info = name)
    expect_identical(confint(fit, 1, level = 0.95), at_fit_level, info = name)
    # Another level gives what a fit at that level stores, from the same replicates.
    other <- method_fits[[name]](0.5)
    expect_identical(other$bootstrap$replicates, fit$bootstrap$replicates, info = name)
    at_half <- confint(fit, level = 0.5)
    expect_identical(colnames(at_half), c("25 %", "75 %"), info = name)
    expect_identical(as.vector(at_half), other$bootstrap$interval, info = name)
    expect_identical(confint(other), at_half, info = name)
  }
  expect_gt(method_fits$undefined(0.95)$bootstrap$undefined, 0L)
  expect_identical(colnames(confint(method_fits$bootstrap(0.9), level = 0.999)),
                   c("0.05 %", "99.95 %"))
})

test_that("bad arguments of the standard methods are rejected", {
  fit <- method_fits$bootstrap(0.95)
  expect_snapshot(error = TRUE, {
    confint(method_fits$plain(0.95))
    confint(fit, level = 95)
    confint(fit, level = 0)
    confint(fit, level = NA)
    confint(fit, level = c(0.9, 0.95))
    confint(fit, level = "0.9")
    confint(fit, "beta")
    confint(fit, 2)
    confint(fit, c("alpha", "alpha"))
    confint(fit, NA)
    tidy(fit, what = "units")
    tidy(fit, what = 1)
    tidy(fit, what = c("alpha", "x"))
  })
})

test_that("tidy() and glance() dispatch through generics without tessary attached", {
  fit <- method_fits$bootstrap(0.95)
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
