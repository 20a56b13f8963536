# The metric differences in R are those of the native library, to the last
# bit. The library's delta(x, y) is read off a call in which only x and y
# have a weight: the size pair (1, 1) then holds the pairs ({x}, {y}) and
# ({y}, {x}), each of weight f_x f_y, so WD / W is delta(x, y) exactly.
engine_difference <- function(metric, x, y, frequencies, values, parameters) {
  n <- length(frequencies)
  weights <- numeric(n)
  weights[c(x, y)] <- 1
  quiet_engine_call(n, 1L, 1L, c(frequencies, weights), type = metric, frequency_offset = n,
                    values = values, ordinal_total = parameters$ordinal_total,
                    ordinal_first = parameters$ordinal_first,
                    ordinal_last = parameters$ordinal_last,
                    interval_min = parameters$interval_min,
                    interval_max = parameters$interval_max)
}

test_that("R's differences equal the library's on real-valued frequencies", {
  set.seed(21)
  n <- 9
  for (metric in c("ordinal", "interval", "ratio")) {
    for (draw in 1:3) {
      frequencies <- runif(n, 0.1, 30) * 10^runif(n, -3, 3)
      values <- sort(runif(n, 0, 50))
      parameters <- metric_parameters(n, frequencies, values)
      cells <- which(upper.tri(diag(n)), arr.ind = TRUE)
      in_r <- metric_of(metric)$differences(cells[, 1], cells[, 2], matrix(frequencies, 1L),
                                 values, parameters)
      in_library <- vapply(seq_len(nrow(cells)), function(i) {
        engine_difference(metric, cells[i, 1], cells[i, 2], frequencies, values, parameters)
      }, numeric(1))
      expect_identical(c(in_r), in_library, info = metric)
      # Either order of the two values, and whole-number counts too.
      expect_identical(metric_of(metric)$differences(cells[, 2], cells[, 1],
                                          matrix(frequencies, 1L), values, parameters), in_r)
    }
  }
  counts <- c(3, 0, 7, 1, 12)
  cells <- c(2L + 4L * 5L, 1L + 4L * 5L, 3L + 2L * 5L)
  lo <- (cells - 1L) %% 5L + 1L
  hi <- (cells - 1L) %/% 5L + 1L
  parameters <- metric_parameters(5, counts, 1:5)
  expect_identical(c(cell_differences(ordinal_metric(), cells, matrix(counts, 1L), 1:5)),
                   vapply(seq_along(cells), function(i) {
                     engine_difference("ordinal", lo[i], hi[i], counts, 1:5, parameters)
                   }, numeric(1)))
})
