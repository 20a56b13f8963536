# polynomial_one() against the native engine, which visits every C-K pair.

engine_de <- function(case) {
  arguments <- case[names(case) != "progress"]
  names(arguments)[names(arguments) == "metric"] <- "type"
  utils::capture.output(result <- do.call(calc_svDe_cpp, c(arguments, n_threads = 1L)))
  result
}

# polynomial_one() on the same case: the weight frequencies are those that the
# engine reads after its offset, the ordinal frequencies its first n_values.
polynomial_de <- function(case) {
  values <- seq_len(case$n_values)
  case$ordinal_frequencies <- case$frequencies[values]
  case$frequencies <- case$frequencies[case$frequency_offset + values]
  case$frequency_offset <- NULL
  do.call(polynomial_one, case)
}

# A random small input that the engine accepts: zero, NaN and unit frequencies
# (and now and then a fractional or negative one, which gives negative
# weights), an offset, size pairs with 0 and above n_values, values that repeat
# (so that some differences are NaN) and, now and then, interval bounds that
# coincide.
random_de_case <- function() {
  n <- sample(c(1, 2, 3, 4, 4, 5, 5), 1)
  offset <- sample(0:2, 1)
  frequencies <- sample(c(0, NaN, 1, 2, 2, 3, 4, 5, 7, 0.5, -2), n + offset + 1,
                        replace = TRUE, prob = c(rep(1, 9), 0.3, 0.3))
  pairs <- sample(c(0, 1, 2, 2, 3, 4), 1)
  values <- sample(c(0, 0, 1, 2, 5, 10), n, replace = TRUE)
  counted <- frequencies[seq_len(n)]
  counted[is.na(counted)] <- 0
  list(
    n_values = n, c_sizes = sample(0:(n + 1), pairs, replace = TRUE),
    k_sizes = sample(0:(n + 1), pairs, replace = TRUE), frequencies = frequencies,
    frequency_offset = offset, c_size_weights = runif(pairs), k_size_weights = runif(pairs),
    metric = sample(c("nominal", "ordinal", "interval", "ratio"), 1),
    ordinal_total = sum(counted) + sample(c(0, 0, 0, 5), 1), ordinal_first = counted[1],
    ordinal_last = counted[n], interval_min = min(values),
    interval_max = sample(c(max(values), max(values), min(values)), 1), values = values
  )
}

expect_same_result <- function(actual, expected, case) {
  label <- paste(deparse(case), collapse = " ")
  if (is.finite(expected)) {
    expect_equal(actual, expected, tolerance = 1e-12, label = label)
  } else {
    expect_identical(actual, expected, label = label)
  }
}

test_that("random small inputs give the engine's result", {
  set.seed(20240501)
  for (i in 1:500) {
    case <- random_de_case()
    expect_same_result(polynomial_de(case), engine_de(case), case)
  }
})

de_case <- function(...) {
  case <- list(n_values = 3L, c_sizes = 1L, k_sizes = 1L, frequencies = c(3, 5, 2),
               frequency_offset = 0L, c_size_weights = 1, k_size_weights = 1,
               metric = "nominal", ordinal_total = 10, ordinal_first = 3, ordinal_last = 2,
               interval_min = 1, interval_max = 3, values = c(1, 2, 3))
  utils::modifyList(case, list(...))
}

test_that("zero weights keep NaN and infinite distances out of the sums", {
  cases <- list(
    # value 2 has frequency 0 or NaN: its NaN and infinite differences are never read
    de_case(metric = "ratio", values = c(0, 0, 4), frequencies = c(2, 0, 3),
            c_sizes = c(1L, 2L, 1L), k_sizes = c(1L, 2L, 2L), c_size_weights = c(1, 1, 1),
            k_size_weights = c(1, 1, 1)),
    de_case(metric = "ordinal", frequencies = c(0, NaN, 4), ordinal_total = 4,
            ordinal_first = 0, ordinal_last = 4, c_sizes = 0:1, k_sizes = c(1L, 1L),
            c_size_weights = c(1, 1), k_size_weights = c(1, 1)),
    # one value in use: min = max makes every difference infinite or NaN
    de_case(metric = "interval", frequencies = c(0, 4, 0), interval_min = 2, interval_max = 2),
    # frequency 1: every pair that reads the NaN difference delta(3, 4) shares
    # value 1 or 2
    de_case(n_values = 4L, metric = "ratio", values = c(1, 2, 0, 0), frequencies = c(1, 1, 2, 2),
            c_sizes = 3L, k_sizes = 3L)
  )
  for (case in cases) {
    expected <- engine_de(case)
    expect_true(is.finite(expected))
    expect_same_result(polynomial_de(case), expected, case)
  }
})

test_that("NaN and infinite distances of weighted pairs reach the result", {
  cases <- list(
    list(de_case(metric = "ratio", values = c(0, 0, 4)), NaN),
    list(de_case(metric = "interval", values = c(1, 2, Inf)), Inf),
    # negative weights: all pairs reading the infinite difference weigh < 0
    list(de_case(metric = "interval", values = c(Inf, 2, 3), frequencies = c(-2, 3, 3)), -Inf),
    list(de_case(metric = "interval", values = c(1, Inf, 3), frequencies = c(-2, 3, 3)), NaN),
    list(de_case(metric = "ordinal", ordinal_total = 5, ordinal_first = 3, ordinal_last = 7), Inf),
    list(de_case(metric = "ordinal", frequencies = c(3, NaN, 2)), NaN)
  )
  for (case in cases) {
    expect_identical(engine_de(case[[1]]), case[[2]])
    expect_identical(polynomial_de(case[[1]]), case[[2]])
  }
})

test_that("size pairs follow the engine's contribution rule", {
  cases <- list(
    de_case(c_sizes = integer(), k_sizes = integer(), c_size_weights = numeric(),
            k_size_weights = numeric()),
    # (0, 0) weighs 1 at distance 0, so a NaN size weight still reaches the result
    de_case(c_sizes = c(0L, 1L), k_sizes = c(0L, 1L), c_size_weights = c(NaN, 1),
            k_size_weights = c(1, 1)),
    # sizes above n_values, or above the number of values in use, add 0 whatever their weights
    de_case(c_sizes = c(4L, 1L, 3L), k_sizes = c(1L, 4L, 3L), c_size_weights = c(NaN, Inf, NaN),
            k_size_weights = c(1, 1, 1), frequencies = c(3, 0, 2)),
    de_case(n_values = 0L, c_sizes = c(0L, 1L), k_sizes = c(0L, 0L), c_size_weights = c(0.5, 1),
            k_size_weights = c(0.25, 1), frequencies = numeric()),
    # frequency 1 on every value: no pair may share a value
    de_case(frequencies = c(1, 1, 1), c_sizes = c(2L, 2L, 1L), k_sizes = c(2L, 1L, 2L),
            c_size_weights = c(0.1, 0.2, 0.3), k_size_weights = c(0.4, 0.5, NaN)),
    # the weights read frequencies after the offset, the ordinal differences before it
    de_case(metric = "ordinal", frequencies = c(9, 1, 4, 3, 5, 2), frequency_offset = 3L,
            c_sizes = c(1L, 2L, 3L, 0L), k_sizes = c(2L, 2L, 1L, 3L),
            c_size_weights = c(0.1, 0.2, 0.3, 0.4), k_size_weights = c(0.5, 0.6, 0.7, 0.8))
  )
  for (case in cases) {
    expect_same_result(polynomial_de(case), engine_de(case), case)
  }
})

# With n values of equal frequency f, a pair that shares s values weighs
# f^(c + k - s) (f - 1)^s, and the pairs of each s read every difference
# delta(a, b), a != b, equally often. So the weighted mean distance of a size
# pair is the mean over s of (c + k - 2 s) / (c + k), times the mean
# difference (1 for the nominal metric). Computed in logs, for any n and f.
equal_frequency_de <- function(n, f, c_sizes, k_sizes, mean_difference = 1) {
  result <- 0
  for (i in seq_along(c_sizes)) {
    c <- c_sizes[i]
    k <- k_sizes[i]
    s <- max(0, c + k - n):min(c, k)
    log_weight <- lchoose(n, s) + lchoose(n - s, c - s) + lchoose(n - c, k - s) +
      (c + k - s) * log(f) + s * log(f - 1)
    p <- exp(log_weight - max(log_weight))
    mean_distance <- sum(p * (c + k - 2 * s)) / sum(p) / (c + k)
    if (c > 0 && k > 0) mean_distance <- mean_distance * mean_difference
    result <- result + if (c != k) 2 * mean_distance else mean_distance
  }
  result
}

test_that("hundreds of values and frequencies beyond the double range work", {
  c_sizes <- c(1L, 3L, 10L, 0L, 2L)
  k_sizes <- c(1L, 7L, 10L, 5L, 10L)
  mean_square <- function(x) sum(outer(x, x, "-")^2) / (length(x) * (length(x) - 1))
  run <- function(n, f, metric, values = seq_len(n)) {
    polynomial_one(n, c_sizes, k_sizes, rep(f, n), rep(1, 5), rep(1, 5), metric,
                  n * f, f, f, min(values), max(values), values)
  }
  expect_equal(run(300, 6, "nominal"), equal_frequency_de(300, 6, c_sizes, k_sizes),
               tolerance = 1e-12)
  n <- 150
  set.seed(7)
  values <- sort(runif(n, 1, 50))
  for (f in c(3, 1e200)) {
    expect_equal(run(n, f, "ordinal"),
                 equal_frequency_de(n, f, c_sizes, k_sizes, mean_square(1:n) / (n - 1)^2),
                 tolerance = 1e-12)
    expect_equal(run(n, f, "interval", values),
                 equal_frequency_de(n, f, c_sizes, k_sizes,
                                    mean_square(values) / diff(range(values))^2),
                 tolerance = 1e-12)
    ratios <- outer(values, values, "-") / outer(values, values, "+")
    expect_equal(run(n, f, "ratio", values),
                 equal_frequency_de(n, f, c_sizes, k_sizes, sum(ratios^2) / (n * (n - 1))),
                 tolerance = 1e-12)
  }
})

test_that("widely spread frequencies lose no size pair", {
  # Divided by the largest frequency, the other values' factors are ~1e-100,
  # and the coefficients of sets of 7 would underflow without their own scale.
  for (frequencies in list(c(1e100, 2, 2, 2, 3, 3, 3, 3), c(2, 2, 2, 3, 3, 3, 3, 1e100),
                           c(1e-100, 2, 2, 2, 3, 3, 3, 3))) {
    for (metric in c("nominal", "interval")) {
      case <- de_case(n_values = 8L, frequencies = frequencies, metric = metric,
                      c_sizes = c(7L, 8L, 6L, 1L), k_sizes = c(7L, 5L, 8L, 1L),
                      c_size_weights = c(0.2, 0.3, 0.4, 0.1), k_size_weights = c(0.5, 0.1, 0.2, 0.9),
                      interval_min = 1, interval_max = 8, values = 1:8)
      expect_same_result(polynomial_de(case), engine_de(case), case)
    }
  }
})

test_that("what no size pair reads need not be supplied", {
  unread <- list(
    # only (0, 0) and sizes above n_values: no frequency is read
    de_case(metric = "ratio", frequencies = numeric(), values = numeric(),
            c_sizes = c(0L, 4L), k_sizes = c(0L, 1L), c_size_weights = c(0.5, 1),
            k_size_weights = c(1, 1)),
    # one empty set, or both sets holding every value: no difference is read
    de_case(metric = "interval", values = numeric(), c_sizes = c(0L, 3L), k_sizes = c(2L, 3L),
            c_size_weights = c(0.5, 1), k_size_weights = c(1, 1))
  )
  for (case in unread) {
    # Offset 0: polynomial_one() takes the engine's vector of frequencies as it is.
    expect_identical(do.call(polynomial_one, case[names(case) != "frequency_offset"]),
                     engine_de(case))
  }
})

test_that("a progress bar appears only for long work", {
  small <- capture.output(result <- polynomial_de(de_case(progress = TRUE)),
                          type = "message")
  expect_identical(small, character())
  shown <- capture.output({
    tick <- progress_ticker(TRUE, list(cells = 1e12, steps = 2))
    tick()
    tick()
    tick(done = TRUE)
  }, type = "message")
  expect_match(paste(shown, collapse = ""), "100%")
})

test_that("many values on a small grid (the product tree) give the engine's result", {
  set.seed(8)
  n <- 300
  # The position metrics of one study take the tree here.
  expect_true(tree_fits(matrix(0.5, 1, n), matrix(0.1, 1, n), coefficient_grid(2L)))
  for (metric in c("nominal", "ordinal", "interval", "ratio")) {
    frequencies <- as.double(sample(c(0, 1, 2, 5, 40), n, replace = TRUE))
    values <- sort(runif(n, -5, 1e4))
    case <- list(n_values = n, c_sizes = c(0L, 1L, 1L), k_sizes = c(1L, 1L, 2L),
                 frequencies = frequencies, frequency_offset = 0L,
                 c_size_weights = c(0.2, 0.5, 0.3), k_size_weights = c(0.4, 0.6, 0.1),
                 metric = metric, ordinal_total = sum(frequencies),
                 ordinal_first = frequencies[1], ordinal_last = frequencies[n],
                 interval_min = min(values[frequencies > 0]),
                 interval_max = max(values[frequencies > 0]), values = abs(values))
    expect_same_result(polynomial_de(case), engine_de(case), metric)
  }
})

test_that("the product tree and the position sweep give the same sums", {
  set.seed(9)
  grid <- coefficient_grid(2L)
  one_set <- matrix(runif(2 * 40), 2)
  both_sets <- one_set * matrix(runif(2 * 40, -0.5, 1), 2)
  positions <- matrix(runif(2 * 40, -1, 1), 2)
  sweep <- position_sweep(one_set, both_sets, positions, grid, function() NULL)
  # Blocks of values of every size, the last one short or not, and rounds
  # that join the blocks' roots in blocks again.
  for (block_nodes in c(40L, 2L, 3L, 7L)) {
    local_mocked_bindings(tree_block_nodes = function(...) block_nodes)
    tree <- position_tree(one_set, both_sets, positions, grid, function() NULL)
    expect_identical(sweep$exponent, tree$exponent)
    expect_equal(tree$weight, sweep$weight, tolerance = 1e-12)
    expect_equal(tree$pairs, sweep$pairs, tolerance = 1e-12)
  }
})

test_that("the product tree takes any number of values, and the estimate follows it", {
  # Continuous ratings: sets of one or two values, many values. The tree
  # keeps its memory bounded by blocks, so no number of values sends one
  # study to the sweep, whose R calls grow with every value; but its products
  # grow with the grid and the replicates, and many replicates of a grid of
  # sets of one or two go to the sweep, which bench/polynomial-paths.R
  # measures faster there.
  for (size_max in 1:2) {
    grid <- coefficient_grid(size_max)
    for (values in c(1e3, 1e5, 2e5)) {
      one_set <- matrix(0.5, 1, values)
      expect_true(tree_fits(one_set, one_set * 0.25, grid))
    }
    many <- matrix(0.5, 100, 1000)
    expect_false(tree_fits(many, many * 0.25, grid))
    # Twice the values cost about twice the time, one replicate or twenty.
    seconds <- function(values, replicates) {
      polynomial_seconds(values, 0:size_max, 0:size_max, interval_metric(), replicates)
    }
    for (replicates in c(1, 20)) {
      expect_lt(seconds(2e5, replicates) / seconds(1e5, replicates), 2.2)
      expect_lt(seconds(1e5, replicates) / seconds(5e4, replicates), 2.2)
    }
    expect_gt(seconds(1e5, 20) / seconds(1e5, 1), 10)
  }
})

# de_polynomial_batch() and count_arguments(): many count vectors
# at once give what each gives alone.

batch_de <- function(frequencies, size_counts, metric, values, ...) {
  arguments <- count_arguments(frequencies, size_counts, metric_of(metric), values)
  do.call(de_polynomial_batch, c(arguments, list(...)))
}

# The arguments of one replicate's counts, and its expected disagreement by
# the polynomial method and by the engine, which visits every C-K pair.
single_arguments <- function(frequencies, size_counts, metric, values) {
  single_count_arguments(list(frequencies = frequencies, size_counts = size_counts), metric,
                         values)
}
single_polynomial <- function(arguments) {
  do.call(polynomial_one, arguments)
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
