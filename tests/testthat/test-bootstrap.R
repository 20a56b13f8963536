# Units with empty sets, sets of several categories, two and three coders,
# and one unit coded once (not pairable).
bootstrap_cells <- rbind(ann = c("1;2", "3", "", "2;5", "4", "1;3;5", "2", "5"),
                         bob = c("1;2", "3;4", "1", NA, "4", "3;5", "7", NA),
                         cem = c("1", "2;3", "", "2;5", NA, "1;5", NA, NA))

# Alpha of the replicate of a study that holds pairable unit `draw[i]` for
# each i, as the bootstrap computes it; with `cell_terms = FALSE` the ordinal
# spreads are computed for the replicate itself, as for large sets.
replicate_of <- function(cells, metric, draw, levels = NULL, cell_terms = TRUE) {
  measured <- measured_study(reliability_data(cells, metric, levels = levels, empty = ""),
                             metric_of(metric),
                             reweighted = cell_terms, unmatched = !cell_terms)
  multiplicity <- matrix(tabulate(draw, length(measured$sets$units)))
  chunk_alphas(multiplicity, unit_terms(measured), measured,
               study_expected(measured, "polynomial"))
}

test_that("a replicate is the coefficient of the units it draws", {
  pairable <- which(colSums(!is.na(bootstrap_cells)) >= 2)
  for (metric in c("nominal", "ordinal", "interval", "ratio")) {
    # Every unit once: the point estimate, whose expected disagreement is enumerated.
    expect_equal(replicate_of(bootstrap_cells, metric, seq_along(pairable), levels = 1:7),
                 quiet_alpha(bootstrap_cells, metric, levels = 1:7)$alpha,
                 tolerance = 1e-12, info = metric)
    # Units repeated and left out: the study made of the drawn units.
    draw <- c(3, 3, 1, 6, 6, 6, 2)
    drawn_cells <- bootstrap_cells[, pairable][, draw]
    colnames(drawn_cells) <- seq_along(draw)
    expect_equal(replicate_of(bootstrap_cells, metric, draw, levels = 1:7),
                 quiet_alpha(drawn_cells, metric, levels = 1:7)$alpha,
                 tolerance = 1e-12, info = metric)
  }
  # The ordinal spreads of each replicate computed from its own positions.
  expect_equal(replicate_of(bootstrap_cells, "ordinal", draw, levels = 1:7, cell_terms = FALSE),
               quiet_alpha(drawn_cells, "ordinal", levels = 1:7)$alpha, tolerance = 1e-12)

  # Sets of few of many categories: the unit terms are mostly zeros, and the
  # replicates' sums come from a sparse product.
  many <- with_seed(2, matrix(vapply(1:36, function(i) {
    paste(sample(60, sample(1:2, 1)), collapse = ";")
  }, ""), 3, dimnames = list(c("A", "B", "C"), NULL)))
  many[2, 5] <- ""
  measured <- measured_study(reliability_data(many, "nominal", levels = 1:60, empty = ""),
                             nominal_metric())
  expect_false(unit_terms(measured)$dense)
  draw <- c(1, 1, 4, 7, 7, 9, 12, 12, 12, 2, 5)
  expect_equal(replicate_of(many, "nominal", draw, levels = 1:60),
               quiet_alpha(many[, draw], "nominal", levels = 1:60, empty = "")$alpha,
               tolerance = 1e-12)

  # A replicate that uses one number only has an interval range of 0: the
  # differences of the numbers it does not use are undefined and must not
  # reach its disagreement.
  cells <- rbind(c("1", "", "5;10", "1"), c("1", "1", "10", "5"))
  expect_equal(replicate_of(cells, "interval", c(1, 2, 2), levels = c(1, 5, 10)),
               quiet_alpha(cells[, c(1, 2, 2)], "interval")$alpha, tolerance = 1e-12)
})

test_that("a resample draws as many units as there are, each with the same chance", {
  # Units of different profiles are drawn one by one: the multinomial counts
  # of 3 draws of 3 units, each order of the counts (3, 0, 0), (2, 1, 0) and
  # (1, 1, 1) with probability 1/27, 3/27 and 6/27.
  resamples <- 27000
  counts <- with_seed(1, draw_multiplicities(1:3, resamples))
  expect_identical(dim(counts), c(3L, as.integer(resamples)))
  expect_true(all(colSums(counts) == 3))
  drawn <- table(factor(apply(counts, 2L, paste, collapse = ""),
                        c("300", "030", "003", "210", "201", "120", "021", "102", "012", "111")))
  chance <- c(1, 1, 1, 3, 3, 3, 3, 3, 3, 6) / 27
  standard_error <- sqrt(chance * (1 - chance) / resamples)
  expect_true(all(abs(drawn / resamples - chance) < 4.5 * standard_error))

  # Units of one profile are drawn together, their count given to the first
  # of them: 12 units of 3 profiles, whose counts are multinomial with 12
  # draws of chance 1/3 each (mean 4, variance 8/3, covariance -4/3).
  profile <- rep(1:3, each = 4)
  counts <- with_seed(1, draw_multiplicities(profile, resamples))
  expect_true(all(colSums(counts) == 12) && all(counts[-c(1, 5, 9), ] == 0))
  moments <- stats::cov(t(counts[c(1, 5, 9), ]))
  expect_equal(rowMeans(counts[c(1, 5, 9), ]), rep(4, 3), tolerance = 0.01)
  expect_equal(moments, matrix(-4 / 3, 3, 3) + diag(4, 3), tolerance = 0.05)

  # Many units: each draws 0 times with chance (1 - 1/n)^n.
  counts <- with_seed(2, draw_multiplicities(1:500, 400L))
  expect_true(all(colSums(counts) == 500))
  expect_equal(mean(counts == 0), (1 - 1 / 500)^500, tolerance = 0.01)
  expect_true(all(with_seed(3, draw_multiplicities(1L, 5L)) == 1))

  # Chunks drawn one after the other are the resamples drawn at once.
  for (profile in list(1:50, rep(1:5, 10))) {
    expect_identical(with_seed(4, cbind(draw_multiplicities(profile, 3L),
                                        draw_multiplicities(profile, 2L))),
                     with_seed(4, draw_multiplicities(profile, 5L)))
  }
})

test_that("the interval and the shares describe the replicates at the level asked for", {
  fit <- quiet_alpha(news_topics, "ordinal", unit = "article", value = "topic", boot = 300,
                     seed = 2, levels = levels(news_topics$topic), empty = "none")
  bootstrap <- fit$bootstrap
  expect_identical(c(length(bootstrap$replicates), bootstrap$undefined, bootstrap$units),
                   c(300L, 0L, 49L))
  expect_true(bootstrap$interval[1] < fit$alpha && fit$alpha < bootstrap$interval[2])
  inside <- mean(bootstrap$replicates >= bootstrap$interval[1] &
                   bootstrap$replicates <= bootstrap$interval[2])
  expect_true(abs(inside - 0.95) <= 0.01)
  expect_equal(bootstrap$below, c(`0.667` = mean(bootstrap$replicates < 0.667),
                                  `0.8` = mean(bootstrap$replicates < 0.8)))

  # The same replicates at a lower level give a narrower interval inside the first.
  narrow <- quiet_alpha(news_topics, "ordinal", unit = "article", value = "topic", boot = 300,
                        seed = 2, levels = levels(news_topics$topic), empty = "none",
                        conf_level = 0.5)
  expect_identical(narrow$bootstrap$replicates, bootstrap$replicates)
  expect_true(bootstrap$interval[1] < narrow$bootstrap$interval[1] &&
                narrow$bootstrap$interval[2] < bootstrap$interval[2])
})

test_that("a seed reproduces the replicates and leaves the session's stream alone", {
  # The polynomial method, as the enumeration engine's entry point creates a
  # stream when there is none.
  fit_with <- function(seed) {
    suppressWarnings(quiet_alpha(textbook_ratings, method = "polynomial", boot = 20,
                                 seed = seed))$bootstrap
  }
  set.seed(11)
  untouched <- runif(3)
  set.seed(11)
  first <- fit_with(5)
  expect_identical(runif(3), untouched)
  expect_identical(fit_with(5), first)
  expect_false(identical(fit_with(6)$replicates, first$replicates))

  # A session without a stream yet is left without one.
  saved <- .Random.seed
  on.exit(assign(".Random.seed", saved, envir = globalenv()))
  rm(".Random.seed", envir = globalenv())
  expect_identical(fit_with(5), first)
  expect_false(exists(".Random.seed", envir = globalenv(), inherits = FALSE))

  # Without a seed the session's stream decides.
  set.seed(3)
  unseeded <- fit_with(NULL)
  set.seed(3)
  expect_identical(fit_with(NULL), unseeded)
  expect_null(unseeded$seed)

  # A seed draws alike under any kind of generator, which it leaves as it was.
  kinds <- RNGkind()
  on.exit(RNGkind(kinds[1], kinds[2], kinds[3]), add = TRUE)
  RNGkind("L'Ecuyer-CMRG", "Box-Muller")
  expect_identical(fit_with(5)$replicates, first$replicates)
  expect_identical(RNGkind()[1:2], c("L'Ecuyer-CMRG", "Box-Muller"))
})

test_that("replicates without variation are counted as undefined and left out", {
  # Unit 1 alone gives only the set {a}: no variation. Unit 2 twice gives
  # alpha -0.5, one of each gives 0.
  study <- data.frame(unit = c(1, 1, 2, 2), coder = c(1, 2, 1, 2), value = c("a", "a", "a", "b"))
  bootstrap <- quiet_alpha(study, boot = 400, seed = 1)$bootstrap
  undefined <- is.na(bootstrap$replicates)
  expect_identical(bootstrap$undefined, sum(undefined))
  expect_true(abs(bootstrap$undefined / 400 - 0.25) < 0.06)
  expect_setequal(round(bootstrap$replicates[!undefined], 12), c(0, -0.5))
  expect_equal(bootstrap$below[["0.8"]], 1)
  expect_output(print(quiet_alpha(study, boot = 400, seed = 1)),
                sprintf("%d undefined \\(no variation in the resample\\)", bootstrap$undefined))

  # With no variation at all every replicate is undefined.
  same <- data.frame(unit = c(1, 1, 2, 2), coder = c(1, 2, 1, 2), value = "a")
  expect_warning(expect_warning(fit <- quiet_alpha(same, boot = 10, seed = 1),
                                "expected disagreement is 0"),
                 "only 0 defined bootstrap replicates")
  expect_identical(fit$bootstrap$undefined, 10L)
  expect_identical(fit$bootstrap$interval, c(NA_real_, NA_real_))
  expect_output(print(fit), "95% interval: NA to NA\n.*below 0.667: NA")
  local_null_device()
  expect_snapshot(error = TRUE, plot(fit))
})

test_that("print, summary and plot report the bootstrap", {
  fit <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none", boot = 100,
                     seed = 1)
  report <- paste0("Bootstrap: 100 replicates over the 49 pairable units, none undefined\n",
                   "  95% interval: [-0-9.]+ to [0-9.]+\n",
                   "  standard error: 0[.][0-9]+\n",
                   "  replicates below 0.667: [0-9.]+%\n",
                   "  replicates below 0.8: +[0-9.]+%")
  expect_output(print(fit), report)
  expect_output(print(summary(fit)), paste0("science +9 .*", report))

  file <- tempfile(fileext = ".pdf")
  grDevices::pdf(file)
  expect_identical(plot(fit, breaks = 10), fit)
  expect_identical(plot(fit, xlim = c(0, 1)), fit)
  grDevices::dev.off()
  expect_gt(file.size(file), 0)
  unlink(file)

  unbooted <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none")
  local_null_device()
  expect_snapshot(error = TRUE, plot(unbooted, type = "bootstrap"))
  expect_output(suppressWarnings(set_alpha(textbook_ratings, boot = 5, seed = 1, progress = TRUE)),
                "=+\\| 100%")
})

test_that("an interval from fewer than 100 replicates is flagged", {
  expect_warning(fit <- quiet_alpha(textbook_ratings, boot = 1, seed = 1),
                 "only 1 defined bootstrap replicate stands behind the interval")
  expect_output(print(fit), "1 replicate over .*too few replicates for a dependable interval")
  expect_no_warning(quiet_alpha(textbook_ratings, boot = 100, seed = 1))
})

test_that("bad bootstrap arguments are rejected", {
  expect_snapshot(error = TRUE, {
    quiet_alpha(textbook_ratings, boot = -1)
    quiet_alpha(textbook_ratings, boot = 2.5)
    quiet_alpha(textbook_ratings, boot = NA_real_)
    quiet_alpha(textbook_ratings, boot = "100")
    quiet_alpha(textbook_ratings, boot = c(10, 20))
    quiet_alpha(textbook_ratings, boot = 10, conf_level = 1)
    quiet_alpha(textbook_ratings, boot = 10, conf_level = 0)
    quiet_alpha(textbook_ratings, boot = 10, conf_level = 95)
    quiet_alpha(textbook_ratings, boot = 10, conf_level = NA)
    quiet_alpha(textbook_ratings, boot = 10, conf_level = c(0.9, 0.95))
    quiet_alpha(textbook_ratings, boot = 10, seed = 1.5)
    quiet_alpha(textbook_ratings, boot = 10, seed = "a")
    quiet_alpha(textbook_ratings, boot = 10, seed = NA)
    quiet_alpha(textbook_ratings, boot = 10, seed = 1:2)
  })
})

test_that("the replicates are the same by either method, and the method is recorded", {
  fits <- lapply(c("enumerate", "polynomial"), function(method) {
    # 30 replicates keep enumeration quick; the warning about so few is expected.
    suppressWarnings(quiet_alpha(bootstrap_cells, "interval", levels = 1:7, boot = 30, seed = 4,
                                 method = method))
  })
  expect_identical(vapply(fits, function(fit) fit$bootstrap$method, ""),
                   c("enumerate", "polynomial"))
  expect_equal(fits[[1]]$bootstrap$replicates, fits[[2]]$bootstrap$replicates,
               tolerance = 1e-12)
})

test_that("with progress shown, the bar moves chunk by chunk over the same replicates", {
  # Enumeration repeats no work from chunk to chunk: the bar may move 100 times.
  quiet <- quiet_alpha(textbook_ratings, method = "enumerate", boot = 300, seed = 2)
  output <- capture.output(shown <- set_alpha(textbook_ratings, method = "enumerate", boot = 300,
                                              seed = 2, progress = TRUE))
  shares <- regmatches(output, gregexpr("[0-9]+(?=%)", output, perl = TRUE))
  expect_gt(length(unique(unlist(shares))), 50)
  expect_identical(shown$bootstrap$replicates, quiet$bootstrap$replicates)
})

test_that("progress chunks add at most a twentieth of the time, in 100 chunks at most", {
  # boot, estimated seconds of one replicate and of all, chunks expected.
  cases <- data.frame(boot = c(300, 1000, 100, 5),
                      one = c(0.01, 0.3, 0.99, 0.99),
                      all = c(3, 10, 75.2, 4),
                      chunks = c(100, 1, 15, 1))
  for (i in seq_len(nrow(cases))) {
    chunk <- progress_chunk(cases$boot[i], cases$one[i], cases$all[i])
    expect_identical(as.numeric(ceiling(cases$boot[i] / chunk)), cases$chunks[i],
                     label = sprintf("the chunks of case %d", i))
  }
})

test_that("the shares, print, tidy and the plot follow `thresholds`", {
  default <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                         boot = 200, seed = 3)
  fit <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                     boot = 200, seed = 3, thresholds = c(0.9, 0.5, 0.9))
  replicates <- fit$bootstrap$replicates
  # The thresholds change the report only, not the resampling.
  expect_identical(replicates, default$bootstrap$replicates)
  expect_identical(fit$thresholds, c(0.5, 0.9))
  expect_identical(fit$bootstrap$below, c(`0.5` = mean(replicates < 0.5),
                                          `0.9` = mean(replicates < 0.9)))
  expect_identical(fit$bootstrap$std_error, stats::sd(replicates))
  expect_output(print(fit), "standard error: 0[.][0-9]+\n  replicates below 0.5: .*below 0.9:")
  expect_output(print(summary(fit)), "replicates below 0.5: .*below 0.9:")
  tidied <- tidy(fit)
  expect_identical(tidied$std.error, stats::sd(replicates))
  expect_identical(tidy(fit, "thresholds")$share.below, unname(fit$bootstrap$below))
  expect_identical(tidy(fit, "thresholds")$threshold, c(0.5, 0.9))
  # The columns of tidy() do not depend on the thresholds.
  expect_identical(names(tidy(quiet_alpha(textbook_ratings, thresholds = 0.7))), names(tidied))
  file <- tempfile(fileext = ".pdf")
  grDevices::pdf(file)
  expect_identical(plot(fit), fit)
  expect_identical(plot(fit, type = "categories"), fit)
  grDevices::dev.off()
  unlink(file)
})

test_that("`thresholds` must be finite numbers", {
  expect_snapshot(error = TRUE, {
    quiet_alpha(textbook_ratings, thresholds = NULL)
    quiet_alpha(textbook_ratings, thresholds = numeric(0))
    quiet_alpha(textbook_ratings, thresholds = NA)
    quiet_alpha(textbook_ratings, thresholds = c(0.8, Inf))
    quiet_alpha(textbook_ratings, thresholds = "0.8")
  })
})

test_that("computing alpha leaves no random state in a session that had none", {
  had_state <- exists(".Random.seed", envir = globalenv(), inherits = FALSE)
  if (had_state) {
    saved <- get(".Random.seed", envir = globalenv())
    on.exit(assign(".Random.seed", saved, envir = globalenv()))
    rm(".Random.seed", envir = globalenv())
  }
  fit <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                     method = "enumerate")
  summary(fit)
  coder_agreement(fit, pairs = TRUE)
  expect_false(exists(".Random.seed", envir = globalenv(), inherits = FALSE))
})
