# The binary coding of `category` in a coders x units matrix of sets: "1"
# where the set holds it, "0" where it does not, NA where not coded.
binary_cells <- function(cells, category) {
  holds <- vapply(strsplit(cells, ";"), function(set) category %in% as.numeric(set), logical(1))
  binary <- cells
  binary[] <- ifelse(holds, "1", "0")
  binary[is.na(cells)] <- NA
  binary
}

test_that("each category's alpha is the nominal alpha of its binary coding", {
  for (metric in c("nominal", "interval")) {
    for (study in random_fits(metric, seeds = 1:4)) {
      table <- category_agreement(study$fit)
      expect_identical(table$category, random_categories)
      expect_identical(table$sets, unname(study$fit$frequencies))
      by_hand <- vapply(random_categories, function(category) {
        alpha_or_na(binary_cells(study$cells, category), "nominal", levels = NULL)
      }, numeric(1))
      expect_equal(table$alpha, by_hand, tolerance = 1e-12, info = metric)
    }
  }

  # A category held by every pairable set, or by none, does not vary.
  cells <- rbind(c("1;2", "1", "1;3", NA), c("1", "1;3", "1", "2"))
  table <- category_agreement(quiet_alpha(cells, levels = 1:4))
  expect_identical(table$sets, c(6L, 1L, 2L, 0L))
  expect_identical(is.na(table$alpha), c(TRUE, FALSE, FALSE, TRUE))
})

test_that("the shares split the observed disagreement over the unmatched values", {
  for (metric in metrics) {
    for (study in random_fits(metric)) {
      expect_equal(sum(category_agreement(study$fit)$share), 1, tolerance = 1e-12,
                   info = metric)
      # The charges to the values add up to the whole observed disagreement.
      charges <- category_charges(measured_study(study$fit$study, metric_of(metric), unmatched = TRUE))
      expect_equal(sum(charges), study$fit$observed * study$fit$pairable_sets, tolerance = 1e-12,
                   info = metric)
    }
  }

  # {1, 2} against {2, 10}: 1 differs from the other set by (d(1, 2) + d(1, 10)) / 2,
  # 10 by (d(10, 2) + d(10, 1)) / 2, with interval differences 1/81, 1 and
  # 64/81; the empty set against {1, 10} splits its distance 1 evenly.
  cells <- rbind(c("1;2", ""), c("2;10", "1;10"))
  fit <- quiet_alpha(cells, "interval", levels = c(1, 2, 10))
  expect_equal(category_agreement(fit)$share, c(406, 0, 469) / 875)

  # With one category per set, the disagreement of each pair of values splits
  # evenly over them: each category's part is its row of the coincidences
  # times the differences.
  for (metric in metrics) {
    fit <- quiet_alpha(textbook_ratings, metric)
    difference <- outer(1:5, 1:5, Vectorize(function(c, k) {
      set_distance(c, k, metric, levels = 1:5, frequencies = fit$frequencies)
    }))
    part <- rowSums(coincidences(fit) * difference)
    expect_equal(category_agreement(fit)$share, unname(part / sum(part)), info = metric)
  }

  # Without any disagreement there is nothing to split.
  same <- rbind(c("1;2", "3"), c("1;2", "3"))
  expect_identical(category_agreement(quiet_alpha(same))$share, rep(NA_real_, 3))
})

test_that("bootstrap intervals of the categories come from the fit's own draws", {
  # Every set is {a} or {b}: the binary coding of each category is the study's
  # own coding, so each category's replicates are the fit's.
  cells <- with_seed(4, matrix(sample(c("a", "b", NA), 90, TRUE, c(0.45, 0.45, 0.1)), 3))
  seeded <- quiet_alpha(cells, boot = 200, seed = 7)
  set.seed(9)
  unseeded <- quiet_alpha(cells, boot = 200)
  for (fit in list(seeded, unseeded)) {
    set.seed(1)
    untouched <- runif(2)
    set.seed(1)
    table <- category_agreement(fit)
    expect_identical(runif(2), untouched)
    expect_equal(table$conf.low, rep(fit$bootstrap$interval[1], 2), tolerance = 1e-12)
    expect_equal(table$conf.high, rep(fit$bootstrap$interval[2], 2), tolerance = 1e-12)
  }

  # The interval is at the fit's level, and absent without a bootstrap.
  fit <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none", boot = 300, seed = 2,
                     conf_level = 0.5)
  table <- category_agreement(fit)
  wide <- category_agreement(quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                                         boot = 300, seed = 2))
  varies <- !is.na(table$alpha) & table$alpha < 1
  expect_true(all(wide$conf.low[varies] <= table$conf.low[varies] &
                    table$conf.high[varies] <= wide$conf.high[varies]))
  expect_named(category_agreement(quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none")),
               c("category", "sets", "alpha", "share"))
})

test_that("the diagnostics ask for a fit", {
  expect_snapshot(error = TRUE, {
    category_agreement(news_topics)
    coder_agreement(news_topics)
    unit_disagreement(news_topics)
    coincidences(news_topics)
  })
})
