test_that("every metric's object answers what the computation asks of it", {
  # The differences of each metric with differences are 0 between equal
  # values and symmetric, under any frequencies; the nominal metric has none.
  values <- c(1, 2, 4, 7)
  frequencies <- matrix(c(3, 1, 5, 2), 1L)
  for (name in metric_names) {
    metric <- metric_of(name)
    expect_identical(metric$name, name)
    expect_identical(labels_only(name), name == "nominal")
    expect_identical(needs_numbers(metric), name %in% c("interval", "ratio"))
    if (is.null(metric$differences)) next
    # The differences take the values' positions.
    x <- rep(1:4, each = 4)
    y <- rep(1:4, 4)
    parameters <- metric_parameters(length(values), frequencies, values)
    forward <- metric$differences(x, y, frequencies, values, parameters)
    backward <- metric$differences(y, x, frequencies, values, parameters)
    expect_equal(forward, backward, info = name)
    expect_true(all(forward[x == y] == 0) && all(forward[x != y] > 0), info = name)
  }
  expect_error(metric_of("cardinal"), "no metric named cardinal")
})
