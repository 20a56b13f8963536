# What the functions say at the edges: studies without categories, too few
# replicates, levels close together, numbers at the limits of doubles, and
# the computation that must leave the session's random state alone.

test_that("a study whose sets are all empty is reported in words by every function", {
  study <- data.frame(unit = c(1, 1, 2, 2), coder = c("a", "b", "a", "b"), value = "none")
  expect_warning(fit <- quiet_alpha(study, empty = "none"), "every pairable set is empty")
  expect_output(print(summary(fit)), "weakest categories: none, as no pairable set holds a category")
  expect_identical(nrow(category_agreement(fit)), 0L)
  expect_identical(coincidences(fit), matrix(4, 1, 1, dimnames = list("<empty>", "<empty>")))
  expect_true(all(is.na(coder_agreement(fit)$alpha_without)))
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  expect_snapshot(error = TRUE, plot(fit))
  # Declared levels that no set holds have no rows of zeros in the coincidences.
  fit <- suppressWarnings(quiet_alpha(study, empty = "none", levels = paste0("c", 1:10000)))
  expect_identical(dim(coincidences(fit)), c(1L, 1L))
  expect_true(all(is.na(category_agreement(fit)$share)))
})

test_that("computing alpha leaves no random state in a session that had none", {
  had_state <- exists(".Random.seed", envir = globalenv(), inherits = FALSE)
  if (had_state) {
    saved <- get(".Random.seed", envir = globalenv())
    on.exit(assign(".Random.seed", saved, envir = globalenv()))
    rm(".Random.seed", envir = globalenv())
  }
  fit <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                     method = "enumerate")
  summary(fit)
  coder_agreement(fit, pairs = TRUE)
  expect_false(exists(".Random.seed", envir = globalenv(), inherits = FALSE))
})

test_that("intervals at any level have distinct labels", {
  fit <- quiet_alpha(textbook_ratings, boot = 200, seed = 1)
  expect_identical(colnames(confint(fit)), c("2.5 %", "97.5 %"))
  expect_identical(colnames(confint(fit, level = 1e-6)), c("49.9999 %", "50.0001 %"))
})

test_that("print writes counts alike and in the singular for one", {
  one <- rbind(a = c("x", "x", NA), b = c("x", "x", "x"))
  expect_output(print(suppressWarnings(quiet_alpha(one))),
                "3 units \\(2 pairable\\), 2 coders, 4 pairable sets, 1 category$")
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
  })
})

test_that("pairs of coders that share fewer than min_units units have no alpha", {
  fit <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none")
  all_pairs <- coder_agreement(fit, pairs = TRUE)
  cut <- sort(all_pairs$units)[3]
  kept <- coder_agreement(fit, pairs = TRUE, min_units = cut)
  expect_identical(kept$alpha, ifelse(all_pairs$units < cut, NA, all_pairs$alpha))
  expect_error(coder_agreement(fit, pairs = TRUE, min_units = 0), "`min_units` must be")
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  # Without a bootstrap, plot() draws the categories.
  expect_identical(plot(fit), fit)
  expect_identical(plot(fit, "coders", min_units = cut), fit)
  expect_error(plot(fit, "coders", min_units = 1000), "fewer than 1000 units")
})
