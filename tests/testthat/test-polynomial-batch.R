# de_polynomial_batch() and count_arguments(): many count vectors
# at once give what each gives alone.

batch_de <- function(frequencies, size_counts, metric, values, ...) {
  arguments <- count_arguments(frequencies, size_counts, metric, values)
  do.call(de_polynomial_batch, c(arguments, list(...)))
}

# The arguments of one replicate's counts, and its expected disagreement by
# the polynomial method and by the engine, which visits every C-K pair.
single_arguments <- function(frequencies, size_counts, metric, values) {
  single_count_arguments(list(frequencies = frequencies, size_counts = size_counts), metric,
                         values)
}
single_polynomial <- function(arguments) {
  do.call(de_polynomial, arguments)
}
single_engine <- function(arguments) {
  names(arguments)[names(arguments) == "metric"] <- "type"
  do.call(quiet_engine_call, arguments)
}

# Equal within 1e-12 relative, element by element; NaN, NA and infinities
# exactly.
expect_same_de <- function(actual, expected, label) {
  finite <- is.finite(expected)
  expect_identical(actual[!finite], expected[!finite], label = label)
  difference <- abs(actual[finite] - expected[finite])
  expect_identical(which(is.na(difference) | difference > 1e-12 * abs(expected[finite])),
                   integer(), label = label)
}

# Counts of `replicates` replicates over n values and set sizes 0..4, with
# the cases that need care in the first rows: a single value in use, no value
# in use, huge frequencies, widely spread ones, a NaN frequency, and only
# empty sets. Every other row has at least two sets of one value.
random_counts <- function(replicates, n) {
  frequencies <- matrix(sample(c(0, 0, 1, 2, 3, 5, 8, 40), replicates * n, replace = TRUE),
                        replicates)
  frequencies[1, ] <- replace(numeric(n), sample(n, 1), 7)
  frequencies[2, ] <- 0
  frequencies[3, ] <- frequencies[3, ] * 1e200
  frequencies[4, 1] <- 1e150
  frequencies[5, n] <- NaN
  size_counts <- matrix(sample(0:3, replicates * 5, replace = TRUE, prob = c(3, 1, 1, 1)),
                        replicates)
  size_counts[, 2] <- size_counts[, 2] + 2L
  size_counts[6, ] <- c(3L, 0L, 0L, 0L, 0L)
  list(frequencies = frequencies, size_counts = size_counts)
}

test_that("a batch gives each replicate its own expected disagreement", {
  set.seed(20240611)
  # -1 and 1 make the ratio differences between them infinite, and a single
  # value in use makes the interval range 0.
  all_values <- c(-1, 1, 2.5, 4, 9, 12)
  for (metric in c("nominal", "ordinal", "interval", "ratio")) {
    for (trial in 1:6) {
      n <- sample(1:6, 1)
      values <- all_values[seq_len(n)]
      counts <- random_counts(9, n)
      batch <- batch_de(counts$frequencies, counts$size_counts, metric, values)
      single <- lapply(seq_along(batch), function(b) {
        single_arguments(counts$frequencies[b, ], counts$size_counts[b, ], metric, values)
      })
      label <- sprintf("%s, n = %d, trial %d", metric, n, trial)
      expect_same_de(batch, vapply(single, single_polynomial, numeric(1)), label)
      # The engine's weights overflow with the huge frequencies of rows 3 and 4.
      moderate <- -(3:4)
      expect_same_de(batch[moderate], vapply(single[moderate], single_engine, numeric(1)), label)
      reversed <- nrow(counts$frequencies):1
      expect_identical(batch_de(counts$frequencies[reversed, , drop = FALSE],
                                counts$size_counts[reversed, , drop = FALSE], metric, values),
                       batch[reversed])
    }
  }
})

test_that("a size pair that a replicate lacks adds nothing to it", {
  # The first replicate has only empty sets, but uses -1 and 1, whose ratio
  # difference is infinite: its cells of the second replicate's size pairs
  # are infinite or NaN, and must not reach it through a weight of 0.
  frequencies <- rbind(c(2, 2, 0), c(1, 0, 4))
  size_counts <- rbind(c(2L, 0L, 0L), c(0L, 3L, 1L))
  batch <- batch_de(frequencies, size_counts, "ratio", c(-1, 1, 3))
  expect_identical(batch[1], 0)
  expect_equal(batch[2], single_polynomial(single_arguments(frequencies[2, ], size_counts[2, ],
                                                            "ratio", c(-1, 1, 3))),
               tolerance = 1e-12)
})

test_that("chunks of replicates and blocks of values change nothing", {
  set.seed(11)
  n <- 100
  values <- sort(runif(n, 0, 50))
  replicates <- 110
  expect_lt(sweep_layout(n, coefficient_grid(2L), "pairs")$replicates, replicates)
  frequencies <- matrix(rpois(replicates * n, 3), replicates)
  size_counts <- cbind(0L, matrix(rpois(replicates * 2, 20), replicates))
  batch <- batch_de(frequencies, size_counts, "interval", values)
  for (b in c(1, 101, 102, 110)) {
    arguments <- single_arguments(frequencies[b, ], size_counts[b, ], "interval", values)
    expect_equal(batch[b], single_polynomial(arguments), tolerance = 1e-12)
  }

  # Every block of values sweeps in the same frame, so the sums add up.
  grid <- coefficient_grid(3L)
  one_set <- matrix(runif(3 * 7), 3)
  both_sets <- one_set * matrix(runif(3 * 7), 3)
  differences <- array(0, c(3, 7, 7))
  for (b in 1:3) {
    d <- matrix(runif(49), 7)
    differences[b, , ] <- d + t(d)
  }
  column <- function(value, passed) matrix(differences[, passed, value], 3)
  whole <- pair_marked_sweep(one_set, both_sets, column, grid, 7, function() NULL)
  for (block_values in c(1, 3)) {
    blocked <- pair_marked_sweep(one_set, both_sets, column, grid, block_values, function() NULL)
    expect_identical(blocked$exponent, whole$exponent)
    expect_equal(blocked$sums, whole$sums, tolerance = 1e-12)
  }
})

test_that("the metric parameters of many count vectors are those of each", {
  frequencies <- rbind(c(3, 0, 2, 5), c(0, 0, 0, 0), c(0, 4, 0, 0), c(1, NA, 1, 0))
  values <- c(2, -1, 7, 3)
  batch <- metric_parameters(4, frequencies, values)
  for (b in seq_len(nrow(frequencies))) {
    expect_identical(lapply(batch, `[`, b), metric_parameters(4, frequencies[b, ], values))
  }
  expect_identical(batch$interval_min, c(2, NA, -1, 2))
})

test_that("a long batch shows one progress bar that ends at 100%", {
  set.seed(5)
  n <- 60
  replicates <- 300
  # Half the replicates use -1 and 1 (an infinite ratio difference), which
  # takes three more sweeps over them.
  frequencies <- matrix(rpois(replicates * n, 50) + 1, replicates)
  frequencies[seq_len(replicates / 2), 1] <- 0
  size_counts <- cbind(0L, matrix(rpois(replicates * 4, 100), replicates))
  shown <- capture.output(
    batch <- batch_de(frequencies, size_counts, "ratio", c(-1, seq_len(n - 1)), progress = TRUE),
    type = "message")
  percentages <- regmatches(shown, gregexpr("[0-9]+%", shown))[[1]]
  expect_identical(percentages[length(percentages)], "100%")
  expect_identical(is.finite(batch), rep(c(TRUE, FALSE), each = replicates / 2))

  small <- capture.output(few <- batch_de(frequencies[1:3, ], size_counts[1:3, ], "ratio",
                                          c(-1, seq_len(n - 1)), progress = TRUE),
                          type = "message")
  expect_identical(small, character())
})
