test_that("the pairs of a unit join its different sets, whatever the number of coders", {
  # 60 coders of three units, each a set out of two categories: at most four
  # different sets in a unit, where every two coders would make 1770 pairs.
  cells <- with_seed(3, random_cells(60, 3, 2, missing = 0.1, empty = 0.2))
  levels <- c(1, 4)
  cells[] <- vapply(cells, function(cell) {
    if (is.na(cell) || cell == "") cell else
      paste(levels[as.integer(strsplit(cell, ";")[[1]])], collapse = ";")
  }, "")
  for (metric in c("nominal", "ordinal", "interval", "ratio")) {
    fit <- quiet_alpha(cells, metric, levels = levels)
    expect_lte(length(measured_study(fit$study, metric_of(metric))$pairs$first), 3 * choose(4, 2))
    expect_equal(fit$observed, oracle_observed_disagreement(cells, metric, levels),
                 tolerance = 1e-12, info = metric)
  }

  # Joined or not, the pairs give the same sums to every study that weighs
  # the units anew (the bootstrap replicates, the units alone), and the same
  # unit disagreements.
  cells <- random_study_cells(4, coders = 9, units = 8)
  cells[, 1:3] <- cells[1, 1:3]
  for (metric in c("nominal", "ordinal", "interval", "ratio")) {
    study <- quiet_alpha(cells, metric, levels = random_categories)$study
    joined <- measured_study(study, metric_of(metric), reweighted = TRUE)
    every <- measured_study(study, metric_of(metric), reweighted = TRUE, every_pair = TRUE)
    expect_lt(length(joined$pairs$first), length(every$pairs$first))
    expect_equal(lapply(unit_terms(joined), as.matrix), lapply(unit_terms(every), as.matrix),
                 tolerance = 1e-12, info = metric)
    expect_equal(unit_mean_distances(joined$distances, joined$pairs, joined$sets),
                 unit_mean_distances(every$distances, every$pairs, every$sets),
                 tolerance = 1e-12, info = metric)
  }
})

test_that("which sets are equal is told by their values, in the study and unit by unit", {
  # Sets of sizes 2, 1, 2, 0 in unit 1 and 1, 1, 2, 2 in unit 2: {1, 2} twice
  # in unit 1; {3} twice in unit 2, and {1, 3} beside {2, 3}, which share
  # their last value and not their first.
  sets <- list(unit = rep(1:2, each = 4), size = c(2L, 1L, 2L, 0L, 1L, 1L, 2L, 2L),
               element = c(1L, 2L, 3L, 1L, 2L, 3L, 3L, 1L, 3L, 2L, 3L),
               sets_per_unit = c(4L, 4L))
  sets$start <- cumsum(sets$size) - sets$size + 1L
  # Kinds in the order they first appear, across units: {1, 2}, {3}, {}, {1, 3},
  # {2, 3}.
  sets$kind <- set_kinds(sets)
  expect_identical(sets$kind, c(1L, 2L, 1L, 3L, 2L, 2L, 4L, 5L))
  expect_identical(first_of_kind_in_unit(sets), c(1L, 2L, 1L, 4L, 5L, 5L, 7L, 8L))
  # Random sets of up to four of five values, 30 to a unit: the first set of
  # each unit that reads the same.
  set.seed(5)
  size <- sample(0:4, 600, replace = TRUE)
  random_sets <- list(unit = rep(1:20, each = 30), size = size,
                      element = unlist(lapply(size, function(s) sort(sample(5, s)))))
  random_sets$start <- cumsum(size) - size + 1L
  content <- vapply(seq_along(size), function(set) {
    paste(random_sets$element[random_sets$start[set] + seq_len(size[set]) - 1L], collapse = ",")
  }, "")
  random_sets$kind <- set_kinds(random_sets)
  expect_identical(random_sets$kind, match(content, unique(content)))
  text <- paste(random_sets$unit, content)
  expect_identical(first_of_kind_in_unit(random_sets), match(text, text))
  pairs <- set_pairs(sets)
  expect_identical(pairs$first, c(1L, 1L, 2L, 5L, 5L, 7L))
  expect_identical(pairs$second, c(2L, 4L, 4L, 7L, 8L, 8L))
  expect_identical(pairs$multiplicity, c(2, 2, 1, 2, 2, 1))
  # With the pairs of equal sets, every pair of sets of a unit is counted once.
  counted <- set_pairs(sets, equal_pairs = TRUE)
  expect_identical(sum(counted$multiplicity), 2 * choose(4, 2))
})

test_that("requests too large stop before they allocate, saying what and what to do instead", {
  # One unit of 40 coders rating on a continuous scale: 780 pairs of sets.
  continuous <- matrix(as.character(seq_len(40) / 7), 40, 1)
  # 30 coders of one unit: removing each coder reweighs every pair.
  crowded <- quiet_alpha(matrix(as.character(rep(1:3, 10)), 30, 1))
  # 200 coders, two to a unit: 19,900 pairs of coders for 100 pairs of sets.
  scattered <- matrix(NA_character_, 200, 100)
  scattered[cbind(1:200, rep(1:100, 2))] <- as.character(rep(1:4, 50))
  scattered <- quiet_alpha(scattered)
  # 400 categories, one per set.
  categories <- quiet_alpha(matrix(as.character(1:400), 2, 200))
  # Two sets of 100 categories each: one pair, 200 categories to compare and
  # share out to the categories.
  large_sets <- quiet_alpha(matrix(c(paste(1:100, collapse = ";"),
                                     paste(51:150, collapse = ";")), 2, 1))
  requests <- list(
    list(limit = 5000, code = quote(quiet_alpha(continuous))),
    list(limit = 1000, code = quote(category_agreement(large_sets))),
    list(limit = 20000, code = quote(coder_agreement(crowded))),
    list(limit = 20000, code = quote(coder_agreement(scattered, pairs = TRUE))),
    list(limit = 20000, code = quote(coincidences(categories))))
  for (request in requests) {
    error <- with_max_cells(request$limit, tryCatch(eval(request$code), error = identity))
    expect_s3_class(error, c("tessary_too_large", "tessary_error", "error"))
    expect_gt(error$cells, request$limit)
    # Within the default limit the same request runs.
    expect_no_error(eval(request$code))
  }
  expect_snapshot(error = TRUE, {
    with_max_cells(5000, quiet_alpha(continuous))
    with_max_cells(1000, category_agreement(large_sets))
    with_max_cells(20000, coder_agreement(crowded))
    with_max_cells(20000, coder_agreement(scattered, pairs = TRUE))
    with_max_cells(20000, coincidences(categories))
  })
  # The sparse table is what the error offers instead.
  expect_s4_class(with_max_cells(20000, coincidences(categories, sparse = TRUE)), "dsCMatrix")

  expect_snapshot(error = TRUE, {
    with_max_cells("a lot", set_alpha(continuous))
    with_max_cells(-1, set_alpha(continuous))
  })
})

test_that("sizes read in the binary unit that keeps them at or above 1", {
  # The dense coincidences of 100,000 categories and the empty set.
  expect_identical(format_bytes(8 * 100001^2), "74.5 GB")
  expect_identical(format_bytes(512), "512.0 bytes")
  expect_identical(format_bytes(1536), "1.5 KB")
})
