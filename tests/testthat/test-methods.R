test_that("print and summary show the coefficient, the counts and the distributions", {
  fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                   progress = FALSE)
  expect_output(expect_identical(print(fit), fit),
                paste0("Set-valued agreement alpha \\(nominal metric\\)\n\n",
                       "alpha = 0.6874  \\(observed disagreement 0.2721, expected 0.8705\\)\n",
                       "50 units \\(49 pairable\\), 4 coders, 175 pairable sets, 10 categories"))
  report <- summary(fit)
  expect_s3_class(report, "summary.set_alpha")
  expect_identical(report$sizes$sets, as.vector(fit$sizes))
  expect_equal(sum(report$sizes$proportion), 1)
  expect_identical(report$frequencies$category, setdiff(levels(news_topics$topic), "none"))
  expect_output(print(report), "computed by enumeration.*Units: +50, of which 49 pairable.*science +9")
  expect_output(print(report),
                sprintf(paste0("Sets: +%d, of which %d empty \\(no category applies\\)\n",
                               "Not coded: +%d of 200 unit-coder cells"),
                        200 - fit$missing, fit$empty_sets, fit$missing))
})

test_that("print rejects a number of decimals it cannot show", {
  fit <- quiet_alpha(textbook_ratings)
  expect_output(print(fit, digits = 1), "alpha = 0.7  \\(observed disagreement 0.2, expected 0.8\\)")
  report <- summary(fit)
  expect_snapshot(error = TRUE, {
    print(fit, digits = NA)
    print(fit, digits = "a")
    print(fit, digits = 0)
    print(fit, digits = -1)
    print(fit, digits = 2.5)
    print(fit, digits = 16)
    print(fit, digits = c(2, 3))
    print(fit, digits = NULL)
    print(report, digits = NA)
    print(report, digits = 16)
  })
})

test_that("printed output shortens very long labels", {
  long_label <- strrep("x", 1e6)
  study <- data.frame(unit = rep(1:4, each = 2), coder = c("a", "b"),
                      value = c(long_label, long_label, "b", "b", long_label, "b", "b", "b"))
  printed <- capture.output(summary(set_alpha(study)))
  expect_lt(sum(nchar(printed)), 5000)
  expect_match(printed, "xxx...", fixed = TRUE, all = FALSE)
})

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
      term = "alpha", estimate = fit$alpha,
      std.error = if (is.null(bootstrap)) NA_real_ else stats::sd(defined),
      conf.low = if (is.null(bootstrap)) NA_real_ else bootstrap$interval[1],
      conf.high = if (is.null(bootstrap)) NA_real_ else bootstrap$interval[2],
      conf.level = if (is.null(bootstrap)) NA_real_ else 0.95,
      metric = fit$metric, distance = "set", stringsAsFactors = FALSE), info = name)
    expect_identical(tidy(fit, what = "alpha"), tidied, info = name)
    expect_identical(tidy(fit, "thresholds"), data.frame(
      term = "alpha", threshold = c(0.667, 0.8),
      share.below = if (is.null(bootstrap)) NA_real_ else c(mean(defined < 0.667),
                                                             mean(defined < 0.8)),
      stringsAsFactors = FALSE), info = name)
    # The diagnostics in the same layout: the category or coder as `term`,
    # its coefficient as `estimate`, the interval columns with or without a
    # bootstrap, then the diagnostic's own columns.
    na_interval <- function(table) {
      if (is.null(table$conf.low)) table$conf.low <- table$conf.high <- NA_real_
      table
    }
    categories <- na_interval(category_agreement(fit))
    expect_identical(tidy(fit, "categories"), data.frame(
      term = categories$category, estimate = categories$alpha, conf.low = categories$conf.low,
      conf.high = categories$conf.high, sets = categories$sets, share = categories$share,
      stringsAsFactors = FALSE), info = name)
    coders <- na_interval(coder_agreement(fit))
    expect_identical(tidy(fit, "cod"), data.frame(
      term = coders$coder, estimate = coders$alpha_without, conf.low = coders$conf.low,
      conf.high = coders$conf.high, units = coders$units, mean.distance = coders$distance,
      stringsAsFactors = FALSE), info = name)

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
    tidy(fit, conf_level = 0.9)
    tidy(fit, "categories", conf.level = 0.9)
    tidy(method_fits$plain(0.95), conf.level = 0.9)
    confint(fit, conf.level = 0.9)
    confint(fit, 1, 0.9, TRUE)
  })
})

test_that("tidy() gives the interval at `conf.level`, as confint() does", {
  fit <- method_fits$bootstrap(0.95)
  at_half <- tidy(fit, conf.level = 0.5)
  expect_identical(unlist(at_half[c("conf.low", "conf.high")], use.names = FALSE),
                   as.vector(confint(fit, level = 0.5)))
  expect_identical(at_half$conf.level, 0.5)
  # broom's conf.int changes nothing: the interval is always there.
  expect_identical(tidy(fit, conf.int = TRUE), tidy(fit))
  # set_alpha() takes broom's spelling of the level too.
  expect_identical(method_fits$bootstrap(0.5), quiet_alpha(textbook_ratings, "interval",
                                                           boot = 100, seed = 4,
                                                           conf.level = 0.5))
})

test_that("the summary names the weakest categories and the coder to drop", {
  fit <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none")
  categories <- category_agreement(fit)
  weakest <- head(categories[order(categories$alpha), ], 3)
  coders <- coder_agreement(fit)
  best <- coders[which.max(coders$alpha_without), ]
  expect_gt(best$alpha_without, fit$alpha)
  report <- summary(fit)
  expect_identical(report$weakest_categories$category, weakest$category)
  expect_output(print(report), paste0(
    "Where the coders disagree .*\n",
    "  weakest categories: ", paste(weakest$category, sprintf("%.4f", weakest$alpha),
                                    collapse = ", "), "\n",
    "  without coder ", best$coder, ", alpha rises most, to ",
    sprintf("%.4f", best$alpha_without)))

  # Two coders: no alpha without one of them.
  two <- summary(quiet_alpha(textbook_ratings[1:2, ]))
  expect_identical(nrow(two$coder_removal), 0L)
  expect_output(print(two), "no coder's removal raises alpha")
})

test_that("intervals at any level have distinct labels", {
  fit <- quiet_alpha(textbook_ratings, boot = 200, seed = 1)
  expect_identical(colnames(confint(fit)), c("2.5 %", "97.5 %"))
  expect_identical(colnames(confint(fit, level = 1e-6)), c("49.9999 %", "50.0001 %"))
})

test_that("print writes counts alike and in the singular for one", {
  one <- rbind(a = c("x", "x", NA), b = c("x", "x", "x"))
  expect_output(print(suppressWarnings(quiet_alpha(one))),
                "3 units \\(2 pairable\\), 2 coders, 4 pairable sets, 1 category$")
})
