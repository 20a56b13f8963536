test_that("single values reduce to the classical coefficient for every metric", {
  published <- c(nominal = 0.743, ordinal = 0.815, interval = 0.849, ratio = 0.797)
  for (metric in names(published)) {
    fit <- quiet_alpha(textbook_ratings, metric = metric)
    expect_equal(fit$alpha, coincidence_alpha(textbook_ratings, metric), tolerance = 1e-12,
                 info = metric)
    expect_equal(round(fit$alpha, 3), published[[metric]], info = metric)
  }
  fit <- quiet_alpha(textbook_ratings)
  expect_identical(fit[c("units", "pairable_units", "coders", "pairable_sets", "categories")],
                   list(units = 12L, pairable_units = 11L, coders = 4L, pairable_sets = 40L,
                        categories = 5L))
  expect_identical(fit$sizes, c(`0` = 0L, `1` = 40L))
  expect_identical(fit$frequencies, c(`1` = 9L, `2` = 13L, `3` = 10L, `4` = 5L, `5` = 3L))
})

test_that("a small set-valued study matches the hand computation", {
  # Unit 1: {a} and {a, b}; unit 2: {b} and {b}. N = 4, f = (2, 3), sizes 1 x3 and 2 x1.
  # Do = 2 * (1 - 2/3) / 1 / 4 = 1/6. De = (3/4)(2/3)(12/20) + 2 (3/4)(1/3)(6/18) = 7/15.
  study <- data.frame(unit = c(1, 1, 1, 2, 2), coder = c("x", "y", "y", "x", "y"),
                      value = c("a", "a", "b", "b", "b"))
  fit <- quiet_alpha(study)
  expect_equal(fit$observed, 1 / 6)
  expect_equal(fit$expected, 7 / 15)
  expect_equal(fit$alpha, 9 / 14)
  expect_identical(fit$sizes, c(`0` = 0L, `1` = 3L, `2` = 1L))

  # With numbers 0 and 10 and an empty set (written NA, as some exports do)
  # every metric has the one difference 1:
  # Do = (2/3 + 2) / 6 = 4/9; De = 2 (1/6)(4/5) + 2 (1/6)(1/5) + (4/6)(3/5)(16/30)
  # + 2 (4/6)(1/5)(1/3) = 143/225; alpha = 43/143.
  study <- data.frame(unit = c(1, 1, 1, 2, 2, 3, 3), coder = c(1, 2, 2, 1, 2, 1, 2),
                      value = c(0, 0, 10, 10, NA, 10, 10))
  for (metric in c("nominal", "ordinal", "interval", "ratio")) {
    fit <- quiet_alpha(study, metric = metric, empty = NA)
    expect_equal(c(fit$observed, fit$expected, fit$alpha), c(4 / 9, 143 / 225, 43 / 143),
                 info = metric)
  }
})

test_that("the expected disagreement is the engine's sum over the data's size pairs", {
  cells <- rbind(ann = c("1;2", "3", "", "2;5", "4", "1;3;5", "2"),
                 bob = c("1;2", "3;4", "1", NA, "4", "3;5", "7"),
                 cem = c("1", "2;3", "", "2;5", NA, "1;5", NA))
  for (metric in c("nominal", "ordinal", "interval", "ratio")) {
    measured <- measured_study(reliability_data(cells, metric, empty = ""), metric_of(metric))
    arguments <- single_count_arguments(measured$counts, metric, measured$values)
    oracle <- do.call(oracle_expected_disagreement,
                      c(arguments[setdiff(names(arguments), "metric")], type = metric))
    expect_equal(quiet_alpha(cells, metric)$expected, oracle, tolerance = 1e-12, info = metric)
  }
  # The size-pair weights of (c, k) and (k, c) add up to 1.
  doubled <- ifelse(arguments$c_sizes == arguments$k_sizes, 1, 2)
  expect_equal(sum(doubled * arguments$c_size_weights * arguments$k_size_weights), 1)
})

test_that("the order of rows, coders and units does not matter", {
  fit <- quiet_alpha(news_topics, metric = "ordinal", unit = "article", value = "topic",
                     levels = levels(news_topics$topic), empty = "none")
  set.seed(3)
  shuffled <- news_topics[sample(nrow(news_topics)), ]
  shuffled$coder <- factor(shuffled$coder, levels = c("D", "B", "A", "C"))
  shuffled$article <- factor(shuffled$article, levels = sample(unique(shuffled$article)))
  refit <- quiet_alpha(shuffled, metric = "ordinal", unit = "article", value = "topic",
                       levels = levels(news_topics$topic), empty = "none")
  expect_equal(refit[c("alpha", "observed", "expected")], fit[c("alpha", "observed", "expected")],
               tolerance = 1e-12)
  expect_identical(refit$frequencies, fit$frequencies)
})

test_that("the long, the matrix and the wide form give the same result", {
  cells <- tapply(as.character(news_topics$topic),
                  list(news_topics$coder, news_topics$article),
                  function(topics) paste(topics[topics != "none"], collapse = " ; "))
  expect_true(is.matrix(cells) && anyNA(cells) && any(cells == "", na.rm = TRUE))
  from_frame <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none")
  # The tables write the empty set as a blank cell.
  topics <- setdiff(levels(news_topics$topic), "none")
  expect_equal(quiet_alpha(cells, levels = topics, empty = ""), from_frame)
  wide <- data.frame(article = colnames(cells), t(cells))
  expect_equal(quiet_alpha(wide, unit = "article", levels = topics, empty = ""), from_frame)

  # A numeric matrix holds single values: the same as its long form.
  expect_equal(quiet_alpha(textbook_ratings, metric = "interval"),
               quiet_alpha(long_form(textbook_ratings), metric = "interval"))
})

test_that("the classic example reshaped to long form keeps its NA as not coded", {
  x <- textbook_ratings
  long <- data.frame(unit = rep(1:12, each = 4), coder = rep(1:4, 12), value = as.vector(x))
  for (metric in c("nominal", "interval")) {
    expect_equal(quiet_alpha(long, metric)$alpha, quiet_alpha(x, metric)$alpha,
                 tolerance = 1e-12, info = metric)
  }
  fit <- quiet_alpha(long)
  expect_identical(c(fit$empty_sets, fit$missing), c(0, 48 - 41))
})

test_that("empty sets and cells not coded are counted over the whole study", {
  fit <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none")
  coded <- unique(news_topics[c("article", "coder")])
  expect_identical(fit$empty_sets, sum(news_topics$topic == "none"))
  expect_identical(fit$missing, 50 * 4 - nrow(coded))
})

test_that("numeric units and categories and their names keep their exact values", {
  study <- data.frame(unit = c(0.3, 0.3, 0.1 + 0.2, 0.1 + 0.2, 1, 1), coder = rep(1:2, 3),
                      value = c(0.3, 0.1 + 0.2, 0.3, 0.3, 1, 1))
  fit <- quiet_alpha(study, "interval")
  expect_identical(fit$units, 3L)
  expect_identical(names(fit$unit_disagreement), c("0.3", "0.30000000000000004", "1"))
  expect_identical(fit$levels, c(0.3, 0.1 + 0.2, 1))
  expect_identical(fit$frequencies, c(`0.3` = 3L, `0.30000000000000004` = 1L, `1` = 2L))
})

test_that("categories map to values as the metric needs", {
  study <- data.frame(unit = c(1, 1, 2, 2, 3, 3), coder = rep(1:2, 3),
                      value = c("low", "mid", "mid", "mid", "high", "low"))
  ranks <- c("low", "mid", "high", "top")
  by_levels <- quiet_alpha(study, "ordinal", levels = ranks)
  by_factor <- quiet_alpha(transform(study, value = factor(value, ranks, ordered = TRUE)),
                           "ordinal")
  expect_identical(by_levels, by_factor)
  expect_identical(by_levels$frequencies, c(low = 2L, mid = 3L, high = 1L, top = 0L))
  # Numbers as strings in a matrix are numbers for interval data.
  cells <- rbind(c("1;10", "2"), c("10", "2.5"))
  expect_identical(quiet_alpha(cells, "interval")$levels, c(1, 2, 2.5, 10))
})

test_that("an expected disagreement of 0 gives NA with a warning", {
  same <- data.frame(unit = c(1, 1, 2, 2), coder = c(1, 2, 1, 2), value = "a")
  expect_warning(fit <- quiet_alpha(same), "expected disagreement is 0")
  expect_identical(fit$alpha, NA_real_)
  expect_identical(fit$observed, 0)
})

test_that("progress lines appear only when asked for", {
  expect_silent(set_alpha(textbook_ratings, progress = FALSE))
  expect_output(set_alpha(textbook_ratings, progress = TRUE), "C-K pairs to evaluate = 25")
})

test_that("the method used is recorded", {
  expect_identical(quiet_alpha(textbook_ratings)$method, "enumerate")
  by_polynomial <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                               method = "polynomial")
  expect_identical(by_polynomial$method, "polynomial")
  expect_equal(by_polynomial$alpha,
               quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none")$alpha,
               tolerance = 1e-12)
  # Unused levels take no part in the work: they change neither alpha nor the
  # estimated cost, so "auto" makes the same choice.
  cells <- rbind(c("1;2;3;4;5", "6;7;8;9;10", "21"), c("1;2;3;4;25", "6;7;8;9;11", "22"))
  for (metric in c("nominal", "ordinal")) {
    enumerated <- quiet_alpha(cells, metric)
    with_unused <- quiet_alpha(cells, metric, levels = 1:30)
    expect_identical(with_unused$method, enumerated$method)
    expect_equal(with_unused$alpha, enumerated$alpha, tolerance = 1e-12, info = metric)
  }
})

test_that("metric and coders_in may be abbreviated", {
  expect_identical(quiet_alpha(textbook_ratings, "int"), quiet_alpha(textbook_ratings, "interval"))
  expect_identical(quiet_alpha(t(textbook_ratings), "o", coders_in = "col"),
                   quiet_alpha(textbook_ratings, "ordinal"))
})

test_that("bad input is rejected with a message that says what and where", {
  study <- data.frame(unit = c(1, 1, 2, 2), coder = c("x", "y", "x", "y"),
                      value = c(1, 2, 2, 2))
  expect_snapshot(error = TRUE, {
    set_alpha(study, unit = "article")
    set_alpha(study, metric = "Nominal")
    set_alpha(study, metric = "")
    set_alpha(study, metric = c("nominal", "ordinal"))
    set_alpha(transform(study, value = c("a", 2, 2, 2)), "interval")
    set_alpha(transform(study, value = c("a", 2, 2, 2)), "ordinal")
    set_alpha(transform(study, value = factor(value)), "ordinal")
    set_alpha(transform(study, value = c(-1, 2, 2, 2)), "ratio")
    set_alpha(transform(study, value = c(1, 2, 2, Inf)), "interval")
    set_alpha(study, levels = c(2, 3))
    set_alpha(study, levels = c(1, 2, 1))
    set_alpha(rbind(study, study[3, ]))
    set_alpha(rbind(study, data.frame(unit = 2, coder = "x", value = NA)), empty = NA)
    set_alpha(rbind(study, data.frame(unit = 2, coder = "x", value = "none")), empty = "none")
    set_alpha(rbind(study, data.frame(unit = 2, coder = "x", value = c("none", "none"))),
              empty = "none")
    set_alpha(rbind(c("a;none", "a"), c("a", "b")), empty = "none")
    set_alpha(study, empty = list("none"))
    set_alpha(study, empty = character())
    set_alpha(study[c(1, 3), ])
    set_alpha(transform(study, coder = c("x", NA, "x", "y")))
    set_alpha(as.list(study))
    set_alpha(setNames(study, c("article", "rater", "value")))
    set_alpha(study, coders_in = "rows")
    set_alpha(textbook_ratings, coders_in = "diagonal")
    set_alpha(data.frame(unit = 1:2))
    set_alpha(data.frame(unit = c(1, 1), a = 1:2, b = 1:2))
    set_alpha(data.frame(a = 1:2, b = I(list(1, list(2)))), unit = NULL)
    set_alpha(transform(study, unit = as.complex(unit)))
    set_alpha(array(1, c(2, 2, 2)))
    set_alpha(rbind(c("1;;2", "1"), c("1", NA)))
    set_alpha(rbind(c("1; ;", "1"), c("1", NA)))
    set_alpha(rbind(a = c("1", "2"), a = c("1", "2")))
    set_alpha(rbind(c("1", "2"), c("1", "2")), sep = "")
    set_alpha(study, sep = NA)
    set_alpha(study, progress = NA)
  })
  # The largest thread count depends on OMP_THREAD_LIMIT, so only the start is fixed.
  expect_error(set_alpha(study, threads = 1.5), "`threads` must be a whole number")
})

test_that("the whole-study observed disagreement equals the pair-by-pair definition", {
  set.seed(42)
  for (study in 1:12) {
    n <- sample(2:7, 1)
    cells <- random_cells(sample(2:5, 1), sample(3:15, 1), n)
    levels <- sort(sample(c(0.5, 1:20), n))
    numbered <- cells
    numbered[] <- vapply(cells, function(cell) {
      if (is.na(cell) || cell == "") cell else
        paste(levels[as.integer(strsplit(cell, ";")[[1]])], collapse = ";")
    }, "")
    if (sum(colSums(!is.na(cells)) >= 2) < 1) next
    for (metric in c("nominal", "ordinal", "interval", "ratio")) {
      fit <- suppressWarnings(quiet_alpha(numbered, metric, levels = levels))
      info <- paste("study", study, metric)
      expect_equal(fit$observed, oracle_observed_disagreement(numbered, metric, levels),
                   tolerance = 1e-12, info = info)
      # The observed disagreement is the mean of the unit disagreements
      # weighted by each unit's number of sets.
      sets_per_unit <- colSums(!is.na(numbered))[colSums(!is.na(numbered)) >= 2]
      expect_equal(sum(sets_per_unit * fit$unit_disagreement) / fit$pairable_sets,
                   fit$observed, tolerance = 1e-12, info = info)
    }
  }

  # Numbers far from 0 and close together: the distances are computed from
  # the sets' means and spreads, which must not lose the small differences.
  cells <- random_cells(4, 10, 12)
  levels <- 1e9 + (1:12) / 4
  numbered <- cells
  numbered[] <- vapply(cells, function(cell) {
    if (is.na(cell) || cell == "") cell else
      paste(format(levels[as.integer(strsplit(cell, ";")[[1]])], digits = 15), collapse = ";")
  }, "")
  for (metric in c("ordinal", "interval")) {
    expect_equal(quiet_alpha(numbered, metric, levels = levels)$observed,
                 oracle_observed_disagreement(numbered, metric, levels), tolerance = 1e-12,
                 info = metric)
  }
})

test_that("a study whose sets are all empty is reported in words by every function", {
  study <- data.frame(unit = c(1, 1, 2, 2), coder = c("a", "b", "a", "b"), value = "none")
  expect_warning(fit <- quiet_alpha(study, empty = "none"), "every pairable set is empty")
  expect_output(print(summary(fit)), "weakest categories: none, as no pairable set holds a category")
  expect_identical(nrow(category_agreement(fit)), 0L)
  expect_identical(coincidences(fit), matrix(4, 1, 1, dimnames = list("<empty>", "<empty>")))
  expect_true(all(is.na(coder_agreement(fit)$alpha_without)))
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  expect_snapshot(error = TRUE, plot(fit))
  # Declared levels that no set holds have no rows of zeros in the coincidences.
  fit <- suppressWarnings(quiet_alpha(study, empty = "none", levels = paste0("c", 1:10000)))
  expect_identical(dim(coincidences(fit)), c(1L, 1L))
  expect_true(all(is.na(category_agreement(fit)$share)))
})
