test_that("the distances of the kinds of pairs are the same computed in blocks", {
  for (metric in metrics) {
    for (study in random_fits(metric)) {
      measured <- measured_study(study$fit$study, metric_of(metric))
      whole <- kind_parts(measured$sets, measured$kinds, measured$metric, measured$values,
                          measured$counts$frequencies, keep_unmatched = TRUE)
      # Blocks of some ten values: many blocks, each kind in one of them.
      blocks <- kind_parts(measured$sets, measured$kinds, measured$metric, measured$values,
                           measured$counts$frequencies, keep_unmatched = TRUE,
                           block_values = 10)
      expect_identical(blocks[c("constant", "spread", "scale")],
                       whole[c("constant", "spread", "scale")], info = metric)
      # The unmatched values come block after block: the same, in another order.
      in_order <- function(unmatched) {
        as.data.frame(unmatched)[do.call(order, unmatched[c("pair", "against", "value")]), ]
      }
      expect_equal(in_order(blocks$unmatched), in_order(whole$unmatched), ignore_attr = TRUE,
                   tolerance = 0, info = metric)
    }
  }
})

test_that("pairs of the same two kinds of sets read one distance, that of their sets", {
  # Six coders of 30 units choosing among three sets: few kinds, many pairs.
  set.seed(3)
  sets <- c("1;2", "2", "3;1")
  cells <- matrix(sample(sets, 180, replace = TRUE), 6, 30)
  for (metric in metrics) {
    measured <- measured_study(quiet_alpha(cells, metric)$study, metric_of(metric))
    expect_lte(length(measured$kinds$first), 2 * choose(3, 2))
    expect_gt(length(measured$pairs$first), length(measured$kinds$first))
    # Each pair's distance is set_distance() of its two sets.
    text <- vapply(seq_along(measured$sets$size), function(set) {
      paste(measured$values[elements_of(measured$sets, set)], collapse = ";")
    }, "")
    frequencies <- measured$counts$frequencies
    names(frequencies) <- measured$values
    expected <- mapply(function(first, second) {
      set_distance(strsplit(text[first], ";")[[1]], strsplit(text[second], ";")[[1]], metric,
                   frequencies = frequencies)
    }, measured$pairs$first, measured$pairs$second)
    expect_equal(measured$distances, expected, tolerance = 1e-12, info = metric)
  }
})

test_that("sums by group add each group's entries in their order, whatever the groups' type", {
  # Groups in any order, one without entries, given as integers or as
  # doubles; a vector and a matrix; no entries at all.
  x <- c(0.1, 0.2, 0.3, 1e16, 1, -1e16)
  group <- c(3L, 1L, 3L, 4L, 4L, 4L)
  by_loop <- vapply(1:4, function(g) Reduce(`+`, x[group == g], 0), 0)
  expect_identical(group_sums(x, group, 4L), by_loop)
  expect_identical(group_sums(x, as.double(group), 4), by_loop)
  expect_identical(group_sums(cbind(x, 2 * x), group, 4L), cbind(x = by_loop, 2 * by_loop))
  expect_identical(group_sums(1:6, group, 4L), as.double(tapply(1:6, factor(group, 1:4), sum,
                                                                default = 0)))
  expect_identical(group_sums(numeric(), integer(), 2L), c(0, 0))
  expect_identical(group_sums(matrix(0, 0, 2), integer(), 3L), matrix(0, 3, 2))
})
