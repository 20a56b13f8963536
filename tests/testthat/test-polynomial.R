# de_polynomial() against the native engine, which visits every C-K pair.

engine_de <- function(case) {
  arguments <- case[names(case) != "progress"]
  names(arguments)[names(arguments) == "metric"] <- "type"
  utils::capture.output(result <- do.call(calc_svDe_cpp, c(arguments, n_threads = 1L)))
  result
}

# de_polynomial() on the same case: the weight frequencies are those that the
# engine reads after its offset, the ordinal frequencies its first n_values.
polynomial_de <- function(case) {
  values <- seq_len(case$n_values)
  case$ordinal_frequencies <- case$frequencies[values]
  case$frequencies <- case$frequencies[case$frequency_offset + values]
  case$frequency_offset <- NULL
  do.call(de_polynomial, case)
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
    de_polynomial(n, c_sizes, k_sizes, rep(f, n), rep(1, 5), rep(1, 5), metric,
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
    # Offset 0: de_polynomial() takes the engine's vector of frequencies as it is.
    expect_identical(do.call(de_polynomial, case[names(case) != "frequency_offset"]),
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
  n <- 150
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
  # Continuous ratings: sets of one or two values, many values, one replicate
  # or many. The tree keeps its memory bounded by blocks, so no number of
  # values sends it to the sweep, whose R calls grow with every value.
  for (size_max in 1:2) {
    grid <- coefficient_grid(size_max)
    for (shape in list(c(1, 2e5), c(20, 1e5))) {
      one_set <- matrix(0.5, shape[1], shape[2])
      expect_true(tree_fits(one_set, one_set * 0.25, grid))
    }
    # Twice the values cost about twice the time, one replicate or twenty.
    seconds <- function(values, replicates) {
      polynomial_seconds(values, 0:size_max, 0:size_max, "interval", replicates)
    }
    for (replicates in c(1, 20)) {
      expect_lt(seconds(2e5, replicates) / seconds(1e5, replicates), 2.2)
      expect_lt(seconds(1e5, replicates) / seconds(5e4, replicates), 2.2)
    }
    expect_gt(seconds(1e5, 20) / seconds(1e5, 1), 10)
  }
})
