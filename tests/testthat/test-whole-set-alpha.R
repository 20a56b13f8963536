whole_set_fit <- function(cells, distance, ...) {
  quiet_alpha(cells, distance = distance, ...)
}

test_that("whole-set alpha is the classical alpha of the distinct sets' coincidences", {
  # Random studies with empty sets, missing codings and units coded once.
  for (seed in 1:4) {
    cells <- random_study_cells(seed, coders = 3 + seed %% 2, units = 15)
    for (distance in whole_set_distances) {
      fit <- whole_set_fit(cells, distance)
      reference <- oracle_whole_set_alpha(cells, distance)
      info <- paste(distance, "seed", seed)
      expect_equal(fit$observed, reference$observed, tolerance = 1e-12, info = info)
      expect_equal(fit$expected, reference$expected, tolerance = 1e-12, info = info)
      expect_equal(fit$alpha, reference$alpha, tolerance = 1e-12, info = info)
      # Category names and the order of units and coders do not matter.
      relabelled <- cells
      relabelled[] <- chartr("0124.5", "qrstuv", cells)
      shuffled <- relabelled[rev(seq_len(nrow(cells))), sample(ncol(cells))]
      expect_equal(whole_set_fit(shuffled, distance)$alpha, fit$alpha, tolerance = 1e-12,
                   info = info)
    }
  }
})

test_that("NLTK's alpha agrees: Jaccard and exact match, and MASI with rounded weights", {
  skip_if_not(nltk_available(), "python3 with nltk is not available")
  # NLTK cannot compare two empty sets, so these studies have none.
  for (seed in 1:3) {
    cells <- with_seed(seed, random_cells(3 + seed %% 2, 20, 5, empty = 0))
    dimnames(cells) <- list(LETTERS[seq_len(nrow(cells))], paste0("u", seq_len(ncol(cells))))
    for (distance in c("jaccard", "exact")) {
      expect_equal(whole_set_fit(cells, distance)$alpha, nltk_alpha(cells, distance),
                   tolerance = 1e-12, info = paste(distance, seed))
    }
    # NLTK 3.8 weighs MASI's containment and overlap with 0.67 and 0.33.
    expect_equal(oracle_whole_set_alpha(cells, "masi", c(0.67, 0.33))$alpha,
                 nltk_alpha(cells, "masi"), tolerance = 1e-12, info = seed)
  }
})

test_that("with one category in every set all distances give the classical nominal alpha", {
  nominal <- coincidence_alpha(textbook_ratings, "nominal")
  expect_equal(quiet_alpha(textbook_ratings)$alpha, nominal, tolerance = 1e-12)
  for (distance in whole_set_distances) {
    expect_equal(whole_set_fit(textbook_ratings, distance)$alpha, nominal, tolerance = 1e-12,
                 info = distance)
  }
})

test_that("the distances between whole sets follow their definitions", {
  cases <- list(
    list(character(), character(), c(masi = 0, jaccard = 0, exact = 0)),
    list(character(), "a", c(masi = 1, jaccard = 1, exact = 1)),
    list(c("a", "b"), c("b", "a"), c(masi = 0, jaccard = 0, exact = 0)),
    list(c("a", "b"), "a", c(masi = 1 - 2 / 3 / 2, jaccard = 1 / 2, exact = 1)),
    list(c("a", "b"), c("b", "c"), c(masi = 1 - 1 / 3 / 3, jaccard = 2 / 3, exact = 1)),
    list("a", "b", c(masi = 1, jaccard = 1, exact = 1))
  )
  for (case in cases) {
    for (distance in whole_set_distances) {
      expect_equal(set_distance(case[[1]], case[[2]], distance = distance),
                   case[[3]][[distance]], info = paste(distance, deparse(case[1:2])))
    }
  }
})

test_that("the distinct sets are compared in blocks as they are at once", {
  cells <- random_study_cells(5, coders = 4, units = 30)
  fits <- function() {
    lapply(c(masi = "masi", jaccard = "jaccard"), function(distance) {
      suppressWarnings(whole_set_fit(cells, distance, boot = 20, seed = 3))
    })
  }
  whole <- fits()
  local_mocked_bindings(comparison_block = 3, .package = "tessary")
  blocked <- fits()
  for (distance in names(whole)) {
    expect_equal(blocked[[distance]]$expected, whole[[distance]]$expected, tolerance = 1e-14,
                 info = distance)
    expect_equal(blocked[[distance]]$bootstrap$replicates,
                 whole[[distance]]$bootstrap$replicates, tolerance = 1e-12, info = distance)
  }
})

test_that("a bootstrap replicate is the whole-set alpha of the units it drew", {
  cells <- random_study_cells(2, coders = 4, units = 15)
  for (distance in whole_set_distances) {
    fit <- suppressWarnings(quiet_alpha(cells, distance = distance, boot = 30, seed = 9))
    # The pairable units in the order of the study, which the draws number.
    pairable <- cells[, names(fit$unit_disagreement)]
    draws <- do.call(cbind, replay_resamples(fit, identity))
    by_hand <- apply(draws[, 1:5], 2, function(multiplicity) {
      drawn <- pairable[, rep.int(seq_along(multiplicity), multiplicity)]
      colnames(drawn) <- seq_len(ncol(drawn))
      suppressWarnings(quiet_alpha(drawn, distance = distance)$alpha)
    })
    expect_equal(fit$bootstrap$replicates[1:5], by_hand, tolerance = 1e-12, info = distance)
  }
})

test_that("the coder diagnostics of a whole-set fit are whole-set fits of fewer coders", {
  cells <- random_study_cells(3, coders = 4, units = 15)
  alpha_of <- function(part) {
    if (!any(colSums(!is.na(part)) >= 2)) return(NA_real_)
    suppressWarnings(quiet_alpha(part, distance = distance)$alpha)
  }
  for (distance in whole_set_distances) {
    fit <- quiet_alpha(cells, distance = distance)
    without <- coder_agreement(fit)
    expect_equal(without$alpha_without,
                 vapply(1:4, function(k) alpha_of(cells[-k, ]), numeric(1)),
                 tolerance = 1e-12, info = distance)
    pairs <- coder_agreement(fit, pairs = TRUE)
    expect_equal(pairs$alpha, apply(utils::combn(4, 2), 2, function(two) alpha_of(cells[two, ])),
                 tolerance = 1e-12, info = distance)
  }
})

test_that("a unit's disagreement is the mean whole-set distance of its pairs of sets", {
  cells <- random_study_cells(4, coders = 4, units = 15)
  sets <- unit_sets(cells)
  for (distance in whole_set_distances) {
    table <- unit_disagreement(quiet_alpha(cells, distance = distance))
    by_hand <- vapply(sets[match(table$unit, colnames(cells))], function(unit) {
      pairs <- utils::combn(length(unit), 2)
      mean(apply(pairs, 2, function(two) {
        oracle_set_label_distance(unit[[two[1]]], unit[[two[2]]], distance)
      }))
    }, numeric(1))
    expect_equal(table$disagreement, by_hand, tolerance = 1e-12, info = distance)
  }
})

test_that("the reports name the distance and set the two models side by side", {
  fit <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                     distance = "masi", boot = 100, seed = 1)
  set_valued <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                            boot = 100, seed = 1)
  expect_output(print(fit), paste0("Classical alpha over whole sets \\(MASI distance\\)\n\n",
                                   "alpha = .*175 pairable sets \\(46 distinct\\)"))
  expect_output(print(summary(fit)),
                paste0("classical alpha:\n46 distinct pairable sets, compared by the MASI ",
                       "distance.*",
                       "Where the coders disagree \\(see coder_agreement\\(\\)\\):\n  without"))
  expect_identical(attr(coef(fit), "distance"), "masi")
  expect_identical(attr(confint(fit), "distance"), "masi")
  expect_null(attr(coef(set_valued), "distance"))
  side_by_side <- rbind(tidy(set_valued), tidy(fit))
  expect_identical(side_by_side$distance, c("set", "masi"))
  expect_identical(side_by_side$estimate, c(set_valued$alpha, fit$alpha))
  expect_identical(rbind(glance(set_valued), glance(fit))$method,
                   c(set_valued$method, "coincidences"))
  expect_identical(unique(as.data.frame(fit)$distance), "masi")
})

test_that("by passes the distance to every group", {
  long <- data.frame(news_topics[c("article", "coder", "topic")],
                     half = ifelse(news_topics$article < "a26", "first", "second"))
  fits <- quiet_alpha(long, unit = "article", value = "topic", empty = "none", by = "half",
                      distance = "jaccard")
  for (half in c("first", "second")) {
    rows <- long[long$half == half, c("article", "coder", "topic")]
    expect_identical(fits[[half]], quiet_alpha(rows, unit = "article", value = "topic",
                                               empty = "none", distance = "jaccard"))
  }
  expect_identical(as.data.frame(fits)$distance, c("jaccard", "jaccard"))
  expect_output(print(fits), "^Classical alpha over whole sets \\(Jaccard distance\\) by half")
})

test_that("a whole-set fit whose pairable sets are all one set has no alpha", {
  same <- rbind(A = c("a;b", "a;b", "c"), B = c("a;b", "a;b", NA))
  expect_warning(fit <- quiet_alpha(same, distance = "masi"), "every pairable set is the same set")
  expect_identical(fit$alpha, NA_real_)
})

test_that("whole-set distances reject what they cannot compute", {
  fit <- quiet_alpha(textbook_ratings, distance = "exact")
  long <- data.frame(news_topics[c("article", "coder", "topic")], part = "p")
  expect_snapshot(error = TRUE, {
    set_alpha(textbook_ratings, distance = "cosine")
    set_alpha(textbook_ratings, "ordinal", distance = "masi")
    set_alpha(textbook_ratings, method = "enumerate", distance = "jaccard")
    set_alpha(long, metric = c(p = "ordinal"), unit = "article", value = "topic", by = "part",
              distance = "masi")
    set_distance(1, 2, "interval", distance = "jaccard")
    category_agreement(fit)
    coincidences(fit)
  })
  local_mocked_bindings(most_set_comparisons = 100, .package = "tessary")
  expect_snapshot(error = TRUE, {
    set_alpha(news_topics, unit = "article", value = "topic", empty = "none", distance = "masi")
  })
  too_many <- tryCatch(set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                                 distance = "masi"), error = identity)
  expect_s3_class(too_many, c("tessary_too_large", "tessary_error"))
  expect_gt(too_many$comparisons, too_many$limit)
  # Exact match compares no distinct sets.
  expect_no_error(set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                            distance = "exact"))
})
