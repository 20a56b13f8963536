test_that("set distances match worked examples for every metric", {
  frequencies <- c(`1` = 2, `2` = 4, `3` = 6)
  cases <- list(
    list(integer(), integer(), "ratio", 0),
    list(integer(), 2, "interval", 1),
    list(1, integer(), "nominal", 1),
    list(c(1, 3), c(3, 1), "ordinal", 0),
    list(c(1, 2), c(2, 3), "nominal", 0.5),
    list(c(0, 10), c(10, 20), "interval", 0.3125),
    list(1, 3, "ratio", 0.25),
    list(1, 3, "ordinal", 1),
    list(c(1, 2), c(2, 3), "ordinal", 0.31640625)
  )
  for (case in cases) {
    distance <- set_distance(case[[1]], case[[2]], case[[3]],
                             frequencies = if (case[[3]] == "ordinal") frequencies)
    expect_equal(distance, case[[4]], info = paste(case[[3]], deparse(case[1:2])))
  }
  # Single categories are at their metric difference: 2 and 3 out of 1..5.
  expect_equal(set_distance(2, 3, "interval", levels = 1:5), (1 / 4)^2)
  expect_equal(set_distance(c("a", "b", "a"), factor("b")), 1 - 2 / 3)
})

test_that("large sets are measured without comparing every element with every other", {
  # {1..n} against {2..n}: only 1 is unmatched, at mean difference
  # sum(k^2, k = 1..n-1) / (n - 1)^3 from {2..n}, on a scale of n - 1 (the
  # range, and the ordinal scale when each value is used once).
  n <- 1e5
  expect_equal(set_distance(1:n, 2:n), 1 / (2 * n - 1))
  expect_equal(set_distance(1:n, 2:n, "interval"), n / (6 * (n - 1)^2))
  expect_equal(set_distance(1:n, 2:n, "ordinal", frequencies = rep(1, n)), n / (6 * (n - 1)^2))
})

test_that("the interval range covers only the levels in use", {
  expect_equal(set_distance(1, 2, "interval", levels = c(1, 2, 3), frequencies = c(1, 1, 0)), 1)
  expect_equal(set_distance(1, 2, "interval", levels = c(1, 2, 3)), 0.25)
})

test_that("a study's levels and frequencies can be passed on", {
  fit <- set_alpha(news_topics, "ordinal", unit = "article", value = "topic",
                   levels = levels(news_topics$topic), empty = "none", progress = FALSE)
  distance <- set_distance("politics", "international", "ordinal", frequencies = fit$frequencies)
  expect_equal(distance, 1)
  expect_equal(set_distance("politics", "economy", "ordinal", frequencies = fit$frequencies),
               ((35 + 28 - (35 + 28) / 2) / (227 - (35 + 28) / 2))^2)
})

test_that("set distances reject what they cannot measure", {
  cases <- list(
    list(list("a", "b", "ordinal", levels = c("b", "a")), "give `frequencies`"),
    list(list("a", "b", "ordinal"), "needs the order of the categories"),
    list(list(1, 2, "ordinal", frequencies = c(1, 2, 3)), "3 entries for 2 levels"),
    list(list(1, 2, "ordinal", frequencies = c(`1` = 1, `3` = 2), levels = 1:2),
         "no entry named '2'"),
    list(list(1, 2, "ordinal", frequencies = c(1, NA)), "numbers >= 0"),
    list(list(c(1, NA), 2), "without NA"),
    list(list("a", 2, "interval"), "interval metric needs numeric categories"),
    list(list(1, 2, "cosine"), "`metric` must be one of"),
    list(list(1, 4, levels = 1:3), "'4' is not among `levels`")
  )
  for (case in cases) expect_error(do.call(set_distance, case[[1]]), case[[2]], info = case[[2]])
})

test_that("numbers near the largest double give the distances of the same data at scale 1", {
  huge <- 2^1020
  cases <- list(
    list(1.5, 1, "ratio", c(1, 1.5)),
    list(c(0, 5), 7, "ratio", c(0, 5, 7)),
    list(c(-3, 1), c(1, 6), "interval", c(-3, 1, 6)),
    list(c(-3, 6), 2.5, "interval", c(-3, 2.5, 6))
  )
  for (case in cases) {
    at_one <- set_distance(case[[1]], case[[2]], case[[3]], levels = case[[4]])
    expect_identical(set_distance(case[[1]] * huge, case[[2]] * huge, case[[3]],
                                  levels = case[[4]] * huge), at_one, label = deparse(case))
  }
  expect_equal(set_distance(1.5e308, 1e308, "ratio"), 0.04)
  expect_equal(set_distance(-1e308, c(-1e308, 1e308), "interval"), 1 / 3)
  # set_alpha() takes its values from the same scale.
  ratings <- textbook_ratings
  expect_identical(quiet_alpha(ratings * huge, "interval")$alpha,
                   quiet_alpha(ratings, "interval")$alpha)
})

test_that("large nominal sets need memory for their elements only", {
  # 1e5 x 1e5 element pairs would need tens of gigabytes.
  expect_equal(set_distance(1:1e5, 2:1e5), 1 / 199999, tolerance = 1e-12)
})

test_that("set_distance() reads ordered factors and rejects what it cannot measure", {
  ranks <- factor(c("low", "mid", "high"), levels = c("low", "mid", "high"), ordered = TRUE)
  frequencies <- c(2, 4, 6)
  expect_identical(set_distance(ranks[1], ranks[3], "ordinal", frequencies = frequencies),
                   set_distance("low", "high", "ordinal", levels = levels(ranks),
                                frequencies = frequencies))
  expect_snapshot(error = TRUE, {
    set_distance(1, 2, "ordinal", frequencies = c(0, 0))
    set_distance(1, 2, "interval", levels = 1:3, frequencies = c(1, 0, 0))
    set_distance(1, 2, frequencies = c(1, Inf))
    set_distance(1 + 2i, 2)
    set_distance(matrix(1:4, 2), 2)
    set_distance("a", c("b", NA))
  })
  # The ratio metric: a tiny number beside a huge one differs by 1, but beside
  # 0 it has no ratio left at the huge one's scale.
  expect_identical(set_distance(5e-324, 1e308, "ratio"), 1)
  expect_snapshot(error = TRUE, set_distance(c(0, 5e-324), 1e308, "ratio"))
})
