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

test_that("units coded alike have one profile, told by coder and set", {
  # Units 1 and 3 hold the same sets from the same coders; unit 2 the same
  # sets from other coders; unit 4 other sets.
  cells <- rbind(c("a", "a", "a", "a"), c("b", NA, "b", "a;b"), c(NA, "b", NA, "b"))
  study <- reliability_data(cells, "nominal")
  expect_identical(unit_profiles(pairable_unit_sets(study)), c(1L, 2L, 1L, 3L))
})

test_that("the kinds of sets are the same whether each set is one number or read position by position", {
  # Sets of up to 5 of 40 values are written as numbers in base 41; the same
  # sets over values spread past 10^6 are too large for that and are told
  # apart position by position. Equal sets are equal either way.
  size <- with_seed(8, sample(0:5, 400, replace = TRUE, prob = c(1, 4, 4, 2, 2, 1)))
  small <- list(size = size, start = cumsum(size) - size + 1L,
                element = unlist(with_seed(9, lapply(size, function(s) sort(sample(40, s))))))
  large <- small
  large$element <- small$element * 1e6 + 7
  expect_lt(41^5, 2^53)
  expect_gt((max(large$element) + 1)^5, 2^53)
  expect_identical(set_kinds(large), set_kinds(small))
  expect_identical(max(set_kinds(small)), length(unique(split(small$element,
                                                              rep(seq_along(size), size)))) +
                     any(size == 0))
})

test_that("few numbers are numbered by hashing as many are by a table or a sort", {
  # Whole numbers of a small range (the table), of a wide range and fractions
  # (the sort), with repeats: every numbering is the same either way.
  numbers <- list(table = with_seed(10, sample(60, 500, replace = TRUE)),
                  wide = with_seed(11, sample(1e7, 500, replace = TRUE)),
                  fractions = with_seed(12, sample(c(-2.5, 0, 1 / 3, 7), 500, replace = TRUE)))
  sets <- list(unit = rep(1:100, each = 5), kind = numbers$table)
  hashed <- list(lapply(numbers, dense_ranks), lapply(numbers, renumbered),
                 first_of_kind_in_unit(sets))
  local_mocked_bindings(hashed_below = 0L)
  expect_identical(list(lapply(numbers, dense_ranks), lapply(numbers, renumbered),
                        first_of_kind_in_unit(sets)), hashed)
  expect_identical(hashed[[1]]$fractions[1:4], match(numbers$fractions[1:4], c(-2.5, 0, 1 / 3, 7)))
})
