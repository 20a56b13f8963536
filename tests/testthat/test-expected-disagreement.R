test_that("the derived parameters match explicit ones", {
  # Value 3 is unused: the interval range is that of values 1 and 2.
  base <- list(n_values = 3L, c_sizes = c(1L, 1L, 2L), k_sizes = c(1L, 2L, 2L),
               frequencies = c(3, 2, 0), c_size_weights = c(0.5, 0.5, 0.25),
               k_size_weights = c(0.4, 0.3, 0.2), values = c(1, 2.5, 10))
  explicit <- list(ordinal = list(ordinal_total = 5, ordinal_first = 3, ordinal_last = 0),
                   interval = list(interval_min = 1, interval_max = 2.5))
  for (metric in names(explicit)) {
    derived <- do.call(expected_disagreement, c(base, metric = metric, progress = FALSE))
    oracle <- do.call(oracle_expected_disagreement, c(base, explicit[[metric]], type = metric))
    expect_identical(derived, oracle, info = metric)
  }
  # Given parameters win over derived ones.
  expect_identical(
    do.call(expected_disagreement, c(base, metric = "interval", interval_max = 10,
                                     threads = 1, progress = FALSE)),
    do.call(oracle_expected_disagreement, c(base, type = "interval", interval_min = 1,
                                            interval_max = 10)))
})

test_that("the offset moves the weights and the interval range, not the ordinal differences", {
  # The weights read frequencies[offset + v], the ordinal differences
  # frequencies[v]. Value 5 has weight 0, so the interval range is that of
  # values 1 to 4.
  ordinal <- c(4, 1, 3, 6, 2)
  weights <- c(2, 1, 5, 3, 0)
  offset <- 6
  frequencies <- c(ordinal, 7, weights, 9)
  base <- list(n_values = 5, c_sizes = c(1, 1, 2, 0), k_sizes = c(1, 2, 3, 2),
               c_size_weights = c(0.3, 0.2, 0.4, 0.1), k_size_weights = c(0.5, 0.3, 0.2, 0.6),
               values = c(0, 1.5, 2, 7, 9), progress = FALSE)
  # The ordinal difference is the squared difference of the values'
  # positions on the line of their (unshifted) frequencies: the interval
  # metric on those positions, over the ordinal normaliser.
  positions <- cumsum(ordinal) - ordinal / 2
  normaliser <- sum(ordinal) - (ordinal[1] + ordinal[5]) / 2
  for (method in c("enumerate", "polynomial")) {
    shifted <- function(metric) {
      do.call(expected_disagreement, c(base, list(frequencies = frequencies, metric = metric,
                                                  frequency_offset = offset, method = method)))
    }
    sliced <- c(base, list(frequencies = weights, method = method))
    expect_identical(shifted("interval"),
                     do.call(expected_disagreement, c(sliced, metric = "interval")),
                     label = method)
    sliced$values <- positions
    ordinal_result <- shifted("ordinal")
    expect_equal(ordinal_result,
                 do.call(expected_disagreement, c(sliced, metric = "interval", interval_min = 0,
                                                  interval_max = normaliser)),
                 tolerance = 1e-12, label = method)
    # Read at the offset, the ordinal differences would give another number.
    expect_gt(abs(ordinal_result - do.call(expected_disagreement, c(sliced, metric = "ordinal"))),
              1e-3)
  }
})

test_that("progress lines are printed only on request", {
  call_it <- function(progress) {
    expected_disagreement(3, 1, 1, c(2, 2, 2), 1, 1, progress = progress)
  }
  expect_silent(expect_equal(call_it(FALSE), 24 / 30))
  expect_output(call_it(TRUE), "C-K pairs to evaluate = 9\n\nTotal combinations: 9")
})

test_that("the polynomial method agrees with enumeration", {
  arguments <- list(n_values = 6L, c_sizes = c(0L, 1L, 2L), k_sizes = c(2L, 3L, 2L),
                    frequencies = c(4, 1, 0, 7, 2, 3), c_size_weights = c(0.2, 0.3, 0.1),
                    k_size_weights = c(0.5, 0.4, 0.6), values = c(0, 1, 2, 4, 8, 16),
                    progress = FALSE)
  for (metric in c("nominal", "ordinal", "interval", "ratio")) {
    expect_equal(do.call(expected_disagreement, c(arguments, metric = metric,
                                                  method = "polynomial")),
                 do.call(expected_disagreement, c(arguments, metric = metric,
                                                  method = "enumerate")),
                 tolerance = 1e-12, info = metric)
  }
})

test_that("bad arguments are rejected before any work, by both methods alike", {
  base <- list(n_values = 3, c_sizes = c(1, 2), k_sizes = c(1, 2), frequencies = c(2, 2, 2),
               c_size_weights = c(0.5, 0.5), k_size_weights = c(0.5, 0.5))
  whole <- "must be a whole number >= 0, not"
  zero_range <- paste("`interval_max` must be above `interval_min` when two or more values are",
                      "in use, not")
  lengths_differ <- paste("`c_sizes`, `k_sizes`, `c_size_weights` and `k_size_weights` need",
                          "one entry per size pair each, not")
  cases <- list(
    list(list(metric = "nominal "), "`metric` must be one of"),
    list(list(method = "fast"), "`method` must be one of 'auto', 'enumerate', 'polynomial', not 'fast'"),
    list(list(threads = -1), "`threads` must be a whole number from 0 to"),
    list(list(threads = 1.5), "`threads` must be a whole number from 0 to"),
    list(list(threads = 1025), "`threads` must be a whole number from 0 to"),
    list(list(threads = .Machine$integer.max), "`threads` must be a whole number from 0 to"),
    list(list(progress = "no"), "`progress` must be TRUE or FALSE"),
    list(list(n_values = 2.5), paste("`n_values`", whole, "2.5")),
    list(list(n_values = NA), paste("`n_values`", whole, "NA")),
    list(list(n_values = Inf), paste("`n_values`", whole, "Inf")),
    list(list(n_values = -1), paste("`n_values`", whole, "-1")),
    list(list(n_values = c(3, 3)), paste("`n_values`", whole, "3, 3")),
    list(list(frequency_offset = 0.5), paste("`frequency_offset`", whole, "0.5")),
    list(list(frequencies = c("2", "2", "2")), "`frequencies` must be numeric"),
    list(list(c_sizes = c(1, 1.5)), "`c_sizes` must hold whole numbers >= 0, not 1.5"),
    list(list(k_sizes = c(-1, 2)), "`k_sizes` must hold whole numbers >= 0, not -1"),
    list(list(k_sizes = c(1, NA)), "`k_sizes` must hold whole numbers >= 0, not NA"),
    list(list(c_sizes = c(1, 2, 1)), paste(lengths_differ, "3, 2, 2, 2 entries")),
    list(list(k_size_weights = 0.5), paste(lengths_differ, "2, 2, 2, 1 entries")),
    list(list(frequencies = c(2, -1, 2)), "`frequencies` must hold finite numbers >= 0, not -1"),
    list(list(frequencies = c(2, NA, 2)), "`frequencies` must hold finite numbers >= 0, not NA"),
    # Infinite frequencies or weights have no expected disagreement: refused
    # before either method runs (enumeration used to send them to the
    # polynomial method, which returned NaN).
    list(list(frequencies = c(2, Inf, 2)), "`frequencies` must hold finite numbers >= 0, not Inf"),
    list(list(c_size_weights = c(Inf, 0.5)),
         "`c_size_weights` must hold finite numbers >= 0, not Inf"),
    list(list(c_size_weights = c(-0.5, 0.5)),
         "`c_size_weights` must hold finite numbers >= 0, not -0.5"),
    list(list(k_size_weights = c(0.5, NaN)),
         "`k_size_weights` must hold finite numbers >= 0, not NaN"),
    list(list(frequencies = c(2, 2)),
         "`frequencies` has 2 entries; 3 values with `frequency_offset` 0 need 3"),
    list(list(frequency_offset = 1),
         "`frequencies` has 3 entries; 3 values with `frequency_offset` 1 need 4"),
    list(list(values = c(1, 2)), "`values` has 2 entries for 3 values; give one per value"),
    list(list(ordinal_total = c(1, 2)), "`ordinal_total` must be a single number, not 1, 2"),
    list(list(interval_min = "0"), "`interval_min` must be a single number, not '0'"),
    list(list(metric = "interval", values = c(1, NA, 3)),
         "the interval metric needs finite `values`, not NA"),
    list(list(metric = "ratio", values = c(-1, 2, 3)),
         "the ratio metric needs `values` >= 0, not -1"),
    list(list(metric = "interval", interval_min = 2, interval_max = 2),
         paste(zero_range, "2 and 2")),
    list(list(metric = "interval", values = c(5, 5, 5)), paste(zero_range, "5 and 5"))
  )
  for (case in cases) {
    for (method in c("enumerate", "polynomial")) {
      arguments <- utils::modifyList(c(base, method = method, progress = TRUE), case[[1]])
      output <- capture.output(err <- tryCatch(do.call(expected_disagreement, arguments),
                                               error = identity))
      expect_s3_class(err, "tessary_input_error")
      expect_match(conditionMessage(err), case[[2]], fixed = TRUE, label = case[[2]])
      expect_identical(output, character())
    }
  }
})

test_that("the interval range may be 0 while at most one value is in use", {
  # Only value 2 is in use: every weighted pair compares it with itself.
  for (method in c("enumerate", "polynomial")) {
    expect_identical(expected_disagreement(3, 1, 1, c(0, 4, 0), 1, 1, metric = "interval",
                                           interval_min = 1, interval_max = 1, method = method,
                                           progress = FALSE), 0)
  }
})

test_that("a lower OpenMP thread limit lowers the thread cap, in R and in the engine", {
  skip_on_cran()
  skip_if_not_installed("processx")
  child <- start_r_child(c(
    "show <- function(expr) cat(tryCatch(expr, error = conditionMessage), sep = '\n')",
    "show(expected_disagreement(3, 1, 1, c(2, 2, 2), 1, 1, threads = 4, progress = FALSE))",
    "show(tessary:::calc_svDe_cpp(3, 1, 1, c(2, 2, 2), 0, 1, 1, 'nominal', 6, 2, 2, 1, 3,",
    "                             c(1, 2, 3), 4L))",
    "show(expected_disagreement(3, 1, 1, c(2, 2, 2), 1, 1, threads = 3, progress = FALSE))"
  ), env = c(OMP_THREAD_LIMIT = "3"))
  on.exit(child$kill())
  child$wait(20000)
  expect_identical(child$read_all_output_lines(),
                   c("`threads` must be a whole number from 0 to 3 (0 = the OpenMP default) or NULL (by the size of the work), not 4",
                     "n_threads is 4; it must lie in 0..3", "0.8"))
})

test_that("values near the largest double give the result of the same data at scale 1", {
  base <- list(n_values = 4, c_sizes = c(1, 1, 2), k_sizes = c(1, 2, 2),
               frequencies = c(3, 1, 4, 2), c_size_weights = c(0.5, 0.5, 0.2),
               k_size_weights = c(0.4, 0.3, 0.6), progress = FALSE)
  huge <- 2^1020
  cases <- list(
    list(metric = "interval", values = c(-3, 0.5, 2, 6)),
    list(metric = "ratio", values = c(0, 0.5, 2, 6)),
    # Given bounds take the values' scale.
    list(metric = "interval", values = c(-3, 0.5, 2, 6), interval_min = -4, interval_max = 8)
  )
  for (case in cases) {
    scaled <- case
    numbers <- setdiff(names(case), "metric")
    scaled[numbers] <- lapply(case[numbers], `*`, huge)
    for (method in c("enumerate", "polynomial")) {
      at_one <- do.call(expected_disagreement, c(base, case, method = method))
      expect_true(is.finite(at_one))
      expect_identical(do.call(expected_disagreement, c(base, scaled, method = method)), at_one,
                       label = paste(method, deparse(case)))
    }
  }
})

test_that("a size above n_values adds nothing under either method", {
  arguments <- list(n_values = 70, frequencies = rep(2, 70), progress = FALSE)
  alone <- do.call(expected_disagreement, c(arguments, list(c_sizes = 1, k_sizes = 1,
                                                               c_size_weights = 1,
                                                               k_size_weights = 1)))
  for (method in c("enumerate", "polynomial")) {
    with_empty_pairs <- do.call(expected_disagreement,
                                c(arguments, list(c_sizes = c(1, 35, 71), k_sizes = c(1, 71, 35),
                                                  c_size_weights = c(1, 1, 1),
                                                  k_size_weights = c(1, 1, 1), method = method)))
    expect_equal(with_empty_pairs, alone, tolerance = 1e-12, label = method)
  }
})

test_that("expected_disagreement() is right or a clear error at extreme frequencies", {
  base <- list(n_values = 4, c_sizes = c(1, 2, 3), k_sizes = c(2, 3, 3),
               c_size_weights = c(0.2, 0.3, 0.5), k_size_weights = c(0.3, 0.3, 0.4),
               progress = FALSE)
  # So large that f - 1 is f: the value no longer changes with the scale.
  at_scale <- function(scale, method) {
    do.call(expected_disagreement, c(base, list(frequencies = c(2, 4, 6, 1) * scale,
                                                metric = "ordinal", method = method)))
  }
  reference <- at_scale(1e20, "enumerate")
  for (scale in c(1e154, 1e300)) {
    expect_equal(at_scale(scale, "auto"), reference, tolerance = 1e-12, info = scale)
    expect_error(at_scale(scale, "enumerate"), "use method = \"polynomial\"")
  }
  expect_snapshot(error = TRUE, {
    do.call(expected_disagreement, c(base[-(2:5)], list(c_sizes = 1, k_sizes = 1,
      frequencies = c(3, 3, 3, 3), c_size_weights = 1, k_size_weights = 1, metric = "ratio",
      values = c(0, 5e-324, 1, 1e308))))
    expected_disagreement(3, 1, 1, c(2, 2, 2), 1, 1, method = "fast")
    # Sets of 20 of 40 values: more pairs of sets than enumeration counts.
    expected_disagreement(40, 20, 20, rep(1, 40), 1, 1, method = "enumerate")
  })
  expect_identical(expected_disagreement(40, 20, 20, rep(1, 40), 1, 1),
                   expected_disagreement(40, 20, 20, rep(1, 40), 1, 1, method = "polynomial"))
})
