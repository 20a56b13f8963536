random_engine_case <- function(type) {
  n <- sample(1:6, 1)
  offset <- sample(0:2, 1)
  pool <- c(0, 1, 1.5, 2, 3, 7, 12.25)
  frequencies <- c(runif(offset, 1, 9), sample(pool, n, replace = TRUE))
  sizes <- sample(0:(n + 1), 6, replace = TRUE)
  list(n_values = n, c_sizes = sizes[1:3], k_sizes = sizes[4:6],
       frequencies = frequencies, type = type, frequency_offset = offset,
       c_size_weights = runif(3), k_size_weights = runif(3),
       values = sort(runif(n, 0.5, 20)),
       # The ordinal parameters read the frequencies without the offset.
       ordinal_total = sum(frequencies[seq_len(n)]), ordinal_first = frequencies[1],
       ordinal_last = frequencies[n])
}

test_that("one thread reproduces the pair-by-pair sums to the bit", {
  set.seed(20261216)
  for (type in c("nominal", "ordinal", "interval", "ratio")) {
    for (i in 1:12) {
      case <- random_engine_case(type)
      expected <- do.call(oracle_expected_disagreement, case)
      expect_identical(do.call(quiet_engine_call, case), expected,
                       info = paste(deparse(case), collapse = ""))
    }
  }
})

test_that("several threads agree up to rounding, more threads than C sets included", {
  set.seed(7)
  for (type in c("nominal", "ordinal", "interval", "ratio")) {
    case <- list(n_values = 9L, c_sizes = c(1L, 3L, 4L, 9L), k_sizes = c(2L, 3L, 0L, 8L),
                 frequencies = runif(9, 1, 20), type = type)
    expected <- do.call(oracle_expected_disagreement, case)
    for (threads in c(2L, 3L, 8L, 0L)) {
      expect_equal(do.call(quiet_engine_call, c(case, n_threads = threads)), expected,
                   tolerance = 1e-12)
    }
  }
})

test_that("hand-computed size pairs", {
  # n = 3, all frequencies 2, nominal, size pair (1, 1): the 6 pairs of
  # distinct values weigh 4 and lie at distance 1, the 3 equal pairs weigh 2.
  expect_equal(quiet_engine_call(3L, 1L, 1L, c(2, 2, 2)), 24 / 30)
  # Weight sum 0 (every frequency 1 on one value) gives no contribution, even
  # with infinite size weights.
  expect_identical(quiet_engine_call(1L, 1L, 1L, 1, c_size_weights = Inf), 0)
  # Two empty sets: weight 1, distance 0.
  expect_identical(quiet_engine_call(3L, 0L, 0L, numeric()), 0)
  # An empty and a non-empty set are always at distance 1; the pair is doubled.
  expect_identical(quiet_engine_call(3L, 0L, 2L, c(1, 2, 3), k_size_weights = 0.25), 0.5)
})

test_that("zero, NaN and infinite weights follow the weighting rules", {
  # Ratio distance of values 0 and 0 is NaN, but pairs of weight 0 never reach it.
  expect_identical(quiet_engine_call(2L, 1L, 1L, c(1, 0), "ratio", values = c(0, 0)), 0)
  expect_true(is.nan(quiet_engine_call(2L, 1L, 1L, c(2, 2), "ratio", values = c(0, 0))))
  # Inf * (1 - 1) is a NaN weight, which is not skipped.
  expect_true(is.nan(quiet_engine_call(2L, 2L, 2L, c(Inf, 1))))
  # A NaN size weight matters only where the weight sum is not zero.
  expect_identical(quiet_engine_call(3L, c(4L, 1L), c(4L, 1L), c(2, 2, 2),
                                     c_size_weights = c(NaN, 1)), 24 / 30)
  expect_true(is.nan(quiet_engine_call(3L, 1L, 1L, c(2, 2, 2), c_size_weights = NaN)))
})

test_that("the result is a plain double of length 1", {
  result <- quiet_engine_call(4L, c(1L, 2L), c(2L, 2L), c(1L, 2L, 3L, 4L))
  expect_identical(attributes(result), NULL)
  expect_type(result, "double")
  expect_length(result, 1)
})

test_that("progress lines show grouped counts and running rates", {
  lines <- capture.output(invisible(engine_call(20L, c(1L, 2L, 21L), c(1L, 2L, 1L), rep(2, 20))))
  expect_length(lines, 5)
  expect_identical(lines[1], "|C| = 1, |K| = 1, C-K pairs to evaluate = 400")
  expect_match(lines[2], "^\\|C\\| = 2, \\|K\\| = 2, C-K pairs to evaluate = 36,100, avg\\. rate so far = [0-9,]+ pairs/sec$")
  expect_match(lines[3], "^\\|C\\| = 21, \\|K\\| = 1, C-K pairs to evaluate = 0, avg\\. rate so far = [0-9,]+ pairs/sec$")
  expect_identical(lines[4], "")
  expect_match(lines[5], "^Total combinations: 36,500, Overall rate: [0-9,]+ pairs/sec$")
  # A new call starts its totals afresh: no rate on its first line.
  again <- capture.output(invisible(engine_call(20L, 1L, 1L, rep(2, 20))))
  expect_identical(again[1], "|C| = 1, |K| = 1, C-K pairs to evaluate = 400")
  expect_identical(capture.output(invisible(engine_call(3L, integer(), integer(), numeric()))),
                   c("", "Total combinations: 0, Overall rate: 0 pairs/sec"))
})

test_that("bad calls fail before any output, naming what is wrong", {
  # The engine caps the thread count as the R functions do.
  most <- max_threads()
  ok <- list(n_values = 3L, c_sizes = c(1L, 2L), k_sizes = c(1L, 2L), frequencies = c(1, 2, 3))
  cases <- list(
    list(list(k_sizes = 1L), "subscript out of bounds (index 1 >= vector size 1)"),
    list(list(c_size_weights = numeric()), "subscript out of bounds (index 0 >= vector size 0)"),
    list(list(k_size_weights = 1), "subscript out of bounds (index 1 >= vector size 1)"),
    list(list(c_sizes = c(1L, -2L)), "c_sizes[2] is -2; sizes must be 0 or more"),
    list(list(k_sizes = c(NA, 1L)), "k_sizes[1] is NA; sizes must be 0 or more"),
    list(list(n_threads = -1L), sprintf("n_threads is -1; it must lie in 0..%d", most)),
    list(list(n_threads = NA_integer_), sprintf("n_threads is NA; it must lie in 0..%d", most)),
    list(list(n_threads = most + 1L),
         sprintf("n_threads is %d; it must lie in 0..%d", most + 1L, most)),
    list(list(n_threads = .Machine$integer.max),
         sprintf("n_threads is %d; it must lie in 0..%d", .Machine$integer.max, most)),
    list(list(frequency_offset = -1L), "frequency_offset is -1; it must be 0 or more"),
    list(list(frequencies = c(1, 2), ordinal_last = 2),
         "frequencies[3] is needed for value 3 with frequency_offset 0, but frequencies has length 2"),
    list(list(frequency_offset = 2L, ordinal_total = 1),
         "frequencies[5] is needed for value 3 with frequency_offset 2, but frequencies has length 3"),
    list(list(type = "interval", values = c(1, 2), interval_min = 1, interval_max = 3),
         "values[3] is needed by the interval differences, but values has length 2"),
    list(list(type = "ratio", values = numeric(), interval_min = 1, interval_max = 3),
         "values[3] is needed by the ratio differences, but values has length 0"),
    list(list(n_values = 70L, c_sizes = 35L, k_sizes = 0L, frequencies = rep(1, 70)),
         "size pair 1 (|C| = 35, |K| = 0) has more C-K pairs than a 64-bit count holds"),
    list(list(n_values = 61L, c_sizes = c(1L, 30L), k_sizes = c(1L, 30L), frequencies = rep(1, 61)),
         "size pair 2 (|C| = 30, |K| = 30) has more C-K pairs than a 64-bit count holds"),
    list(list(n_values = 64L, c_sizes = rep(32L, 6), k_sizes = rep(0L, 6), frequencies = rep(1, 64)),
         "the size pairs have more C-K pairs in all than a 64-bit count holds"),
    list(list(type = "Ordinal"), "Unknown type: Ordinal")
  )
  for (case in cases) {
    args <- utils::modifyList(ok, case[[1]])
    output <- capture.output(err <- tryCatch(do.call(engine_call, args), error = identity))
    expect_s3_class(err, "error")
    expect_identical(conditionMessage(err), case[[2]])
    expect_identical(output, character())
  }
})

test_that("errors carry the R call that reached the routine", {
  partition <- function(A) .Call("_tessary_set_ops_r", A, 1L, 3L, "nominal", PACKAGE = "tessary")
  calls <- list(
    quote(engine_call(3L, 1L, 1L, c(1, 2, 3), n_threads = -1L)),
    quote(engine_call(3L, 1L, 1L, c(1, 2, 3), type = "cosine")),
    quote(engine_call(3L, 1L, 1L, c(1, 2, 3), n_threads = "x")),
    quote(partition("1"))
  )
  for (call in calls) {
    err <- tryCatch(eval(call), error = identity)
    expect_s3_class(err, "C++Error")
    expect_identical(err$call, call)
  }
})

test_that("a size above n_values counts no pairs, however many sets the other size has", {
  # choose(70, 35)^2 overflows a 64-bit count, but no set holds 71 of 70 values.
  frequencies <- rep(2, 70)
  lines <- capture.output(result <- engine_call(70L, c(1L, 35L, 71L), c(1L, 71L, 35L), frequencies))
  expect_identical(result, quiet_engine_call(70L, 1L, 1L, frequencies))
  expect_match(lines[2], "^\\|C\\| = 35, \\|K\\| = 71, C-K pairs to evaluate = 0(,|$)")
  expect_match(lines[3], "^\\|C\\| = 71, \\|K\\| = 35, C-K pairs to evaluate = 0(,|$)")
})

test_that("only what some size pair reads has to be supplied", {
  # Empty sets only, or sizes above n_values: no frequency is read.
  expect_identical(quiet_engine_call(3L, c(0L, 4L), c(0L, 1L), numeric()), 0)
  # Nominal, interval and ratio never read values or frequencies for differences
  # when both sets always hold every value.
  expect_identical(quiet_engine_call(2L, 2L, 2L, c(3, 3), "interval", values = numeric(),
                                     interval_min = 0, interval_max = 1), 0)
})

test_that("argument conversion follows the wrapper's rules", {
  as_integers <- quiet_engine_call(4L, c(1L, 2L), c(2L, 2L), c(1, 2, 3, 4))
  expect_identical(quiet_engine_call(4L, c(1.7, 2.2), c(2L, 2L), 1:4), as_integers)
  err <- tryCatch(engine_call(4L, 1L, 1L, list(1, 2, 3, 4), ordinal_total = 1,
                              ordinal_first = 1, ordinal_last = 1), error = identity)
  expect_identical(conditionMessage(err), "Not compatible with requested type: [type=list; target=double].")
  err <- tryCatch(engine_call(4L, 1L, 1L, c(1, 2, 3, 4), n_threads = 1:2), error = identity)
  expect_identical(conditionMessage(err), "Expecting a single value: [extent=2].")
  # Vectors are converted before scalars.
  err <- tryCatch(engine_call(4:5, 1L, 1L, "x", values = 1:4, ordinal_total = 1,
                              ordinal_first = 1, ordinal_last = 1), error = identity)
  expect_identical(conditionMessage(err), "Not compatible with requested type: [type=character; target=double].")
  expect_error(.Call("_tessary_calc_svDe_cpp", 1L, PACKAGE = "tessary"))
  expect_identical(quiet_engine_call(4L, c(1L, 2L), c(2L, 2L), c(1, 2, 3, 4)), as_integers)
})

test_that("running out of memory inside a region becomes an R error after the join", {
  skip_on_cran()
  skip_on_os(c("windows", "mac", "solaris"))
  skip_if(grepl("asan", Sys.getenv("LD_PRELOAD")), "the sanitizer runtime reserves its own memory")
  # Two sets of 5e7 values: the copies and weight tables (1.2 GB) fit under the
  # 2.2 GB address-space limit, the region's per-thread sets (0.9 GB) do not.
  script <- tempfile(fileext = ".R")
  writeLines(c(
    "library(tessary)",
    "n <- 50000000L",
    "call_engine <- function(n, f) .Call('_tessary_calc_svDe_cpp', n, n, n, f, 0L, 1, 1,",
    "  'nominal', 1, 1, 1, 0, 1, numeric(), 1L, PACKAGE = 'tessary')",
    "message(tryCatch(call_engine(n, rep(2, n)), error = conditionMessage))",
    "invisible(capture.output(small <- call_engine(2L, c(1, 1))))",
    "message('afterwards: ', small)"
  ), script)
  command <- sprintf("ulimit -v 2200000; R_LIBS=%s '%s' --vanilla '%s'",
                     shQuote(paste(.libPaths(), collapse = ":")),
                     file.path(R.home("bin"), "Rscript"), script)
  output <- suppressWarnings(system2("bash", c("-c", shQuote(command)), stdout = TRUE, stderr = TRUE))
  expect_true("not enough memory to evaluate the size pair |C| = 50000000, |K| = 50000000" %in% output,
              info = paste(output, collapse = "\n"))
  expect_true("afterwards: 0" %in% output, info = paste(output, collapse = "\n"))
})
