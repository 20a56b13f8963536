test_that("alpha without a coder is the alpha of the other coders' data", {
  for (metric in metrics) {
    for (study in random_fits(metric)) {
      cells <- study$cells
      table <- coder_agreement(study$fit)
      expect_identical(table$coder, rownames(cells))
      pairable <- colSums(!is.na(cells)) >= 2
      expect_identical(table$units, as.integer(rowSums(!is.na(cells[, pairable]))))
      by_hand <- vapply(seq_len(nrow(cells)), function(k) {
        alpha_or_na(cells[-k, , drop = FALSE], metric)
      }, numeric(1))
      expect_equal(table$alpha_without, by_hand, tolerance = 1e-10, info = metric)
    }
  }
})

test_that("the alpha of two coders is the alpha of their data alone", {
  for (metric in metrics) {
    for (study in random_fits(metric)) {
      cells <- study$cells
      table <- coder_agreement(study$fit, pairs = TRUE)
      pairs <- utils::combn(nrow(cells), 2)
      expect_identical(table$coder1, rownames(cells)[pairs[1, ]])
      expect_identical(table$coder2, rownames(cells)[pairs[2, ]])
      both <- apply(pairs, 2, function(two) sum(colSums(!is.na(cells[two, ])) == 2))
      expect_identical(table$units, both)
      by_hand <- apply(pairs, 2, function(two) alpha_or_na(cells[two, ], metric))
      expect_equal(table$alpha, by_hand, tolerance = 1e-10, info = metric)
    }
  }
})

test_that("a coder's distance is the mean distance of its sets to the others' sets", {
  for (metric in c("nominal", "ordinal")) {
    study <- random_fits(metric, seeds = 1)[[1]]
    cells <- study$cells
    set_of <- function(cell) as.numeric(strsplit(cell, ";")[[1]])
    by_hand <- vapply(seq_len(nrow(cells)), function(k) {
      distances <- unlist(lapply(which(!is.na(cells[k, ])), function(u) {
        others <- setdiff(which(!is.na(cells[, u])), k)
        vapply(others, function(j) {
          set_distance(set_of(cells[k, u]), set_of(cells[j, u]), metric,
                       levels = random_categories, frequencies = study$fit$frequencies)
        }, numeric(1))
      }))
      mean(distances)
    }, numeric(1))
    expect_equal(coder_agreement(study$fit)$distance, by_hand, info = metric)
  }
})

test_that("coders without shared units or without the others have no alpha", {
  # Coder C codes only units that nobody else codes; A and B alone are the study.
  cells <- rbind(A = c("1", "2;3", "1", NA, NA), B = c("1", "3", "2", NA, NA),
                 C = c(NA, NA, NA, "1", "2"))
  fit <- quiet_alpha(cells, "ordinal", levels = 1:3)
  table <- coder_agreement(fit)
  expect_identical(table$units, c(3L, 3L, 0L))
  expect_identical(table$distance[3], NA_real_)
  expect_identical(table$alpha_without[1:2], c(NA_real_, NA_real_))
  expect_equal(table$alpha_without[3], fit$alpha)
  pairs <- coder_agreement(fit, pairs = TRUE)
  expect_identical(pairs$units, c(3L, 0L, 0L))
  expect_equal(pairs$alpha, c(fit$alpha, NA, NA))

  # The enumeration and the polynomial method agree.
  study <- random_fits("ordinal", seeds = 2)[[1]]
  by_polynomial <- quiet_alpha(study$cells, "ordinal", levels = random_categories,
                               method = "polynomial")
  expect_equal(coder_agreement(by_polynomial), coder_agreement(study$fit), tolerance = 1e-10)
  expect_equal(coder_agreement(by_polynomial, pairs = TRUE),
               coder_agreement(study$fit, pairs = TRUE), tolerance = 1e-10)

  expect_snapshot(error = TRUE, coder_agreement(fit, pairs = NA))
})

test_that("ordinal studies of large sets are reweighted from their own positions", {
  # A memory limit that the cell terms do not fit: every study derived from
  # the fit computes its spreads itself.
  with_max_cells(1e5, {
    set.seed(7)
    cells <- matrix(vapply(1:18, function(i) paste(sort(sample(40, sample(20:30, 1))),
                                                   collapse = ";"), ""), 3,
                    dimnames = list(c("A", "B", "C"), paste0("u", 1:6)))
    fit <- quiet_alpha(cells, "ordinal", levels = 1:40)
    expect_null(measured_study(fit$study, ordinal_metric(), reweighted = TRUE)$cell_terms)
    by_hand <- vapply(1:3, function(k) alpha_or_na(cells[-k, ], "ordinal", 1:40), numeric(1))
    expect_equal(coder_agreement(fit)$alpha_without, by_hand, tolerance = 1e-10)
    pairs <- utils::combn(3, 2)
    by_hand <- apply(pairs, 2, function(two) alpha_or_na(cells[two, ], "ordinal", 1:40))
    expect_equal(coder_agreement(fit, pairs = TRUE)$alpha, by_hand, tolerance = 1e-10)
  })
})

# The coder diagnostics' intervals come from the fit's own bootstrap: each
# replicate recomputes the study without a coder, or of two coders alone, on
# the units that the replicate drew. Refits of the resampled data say what
# these alphas must be.

# The coders x units matrix of the units that a replicate drew, each as often
# as it was drawn, from the pairable units of `cells` in the order of `fit`.
resampled_cells <- function(cells, fit, multiplicity) {
  pairable <- names(fit$unit_disagreement)
  drawn <- cells[, rep(pairable, multiplicity), drop = FALSE]
  colnames(drawn) <- seq_len(ncol(drawn))
  drawn
}

# Alpha of a refit, NA where undefined; by the polynomial method, as the
# replicates compute it, and much faster than enumeration on many refits.
refit_alpha <- function(cells, metric, levels = random_categories) {
  if (!any(colSums(!is.na(cells)) >= 2)) return(NA_real_)
  suppressWarnings(quiet_alpha(cells, metric, levels = levels, method = "polynomial")$alpha)
}

test_that("coder intervals equal those of refits on the replicates' units", {
  # Sets of 12 to 18 of 24 ordered categories under a memory limit that
  # their cell terms do not fit: the ordinal spreads of every replicate are
  # computed from its own positions.
  large_sets <- with_seed(3, matrix(vapply(1:40, function(i) {
    paste(sort(sample(24, sample(12:18, 1))), collapse = ";")
  }, ""), 4, dimnames = list(LETTERS[1:4], paste0("u", 1:10))))
  cases <- list(list("nominal", random_study_cells(5, coders = 4, units = 14), random_categories),
                list("interval", random_study_cells(5, coders = 4, units = 14), random_categories),
                list("ordinal", large_sets, 1:24))
  with_max_cells(1e5, for (case in cases) {
    metric <- case[[1]]
    cells <- case[[2]]
    levels <- case[[3]]
    # 30 replicates keep the refits quick; the warning about so few is expected.
    fit <- suppressWarnings(quiet_alpha(cells, metric, levels = levels, boot = 30, seed = 11))
    draws <- do.call(cbind, tessary:::replay_resamples(fit, identity))
    replicates <- lapply(seq_len(ncol(draws)), function(r) {
      resampled_cells(cells, fit, draws[, r])
    })
    # The construction of the resamples reproduces the fit's own replicates.
    expect_equal(vapply(replicates, refit_alpha, 0, metric, levels), fit$bootstrap$replicates,
                 tolerance = 1e-9, info = metric)

    refit_interval <- function(coders) {
      alphas <- vapply(replicates, function(drawn) {
        refit_alpha(drawn[coders, , drop = FALSE], metric, levels)
      }, 0)
      tessary:::percentile_interval(alphas, fit$bootstrap$conf_level)
    }
    without <- coder_agreement(fit)
    expected <- vapply(seq_len(4), function(coder) refit_interval(-coder), numeric(2))
    expect_equal(without$conf.low, expected[1, ], tolerance = 1e-9, info = metric)
    expect_equal(without$conf.high, expected[2, ], tolerance = 1e-9, info = metric)

    pairs <- coder_agreement(fit, pairs = TRUE)
    expected <- mapply(function(a, b) refit_interval(c(a, b)), pairs$coder1, pairs$coder2,
                       USE.NAMES = FALSE)
    expect_equal(pairs$conf.low, expected[1, ], tolerance = 1e-9, info = metric)
    expect_equal(pairs$conf.high, expected[2, ], tolerance = 1e-9, info = metric)
  })
})

test_that("coder intervals come without a bootstrap only when there is one", {
  plain <- quiet_alpha(textbook_ratings, "interval")
  expect_named(coder_agreement(plain), c("coder", "units", "distance", "alpha_without"))
  expect_named(coder_agreement(plain, pairs = TRUE), c("coder1", "coder2", "units", "alpha"))

  # A pair of coders who share no unit has no alpha and no interval; the
  # caller's random number stream is left alone.
  cells <- rbind(A = c("a", "b", "a", "b"), B = c("a", "b", NA, NA), C = c(NA, NA, "b", "b"))
  fit <- suppressWarnings(quiet_alpha(cells, boot = 50, seed = 2))
  set.seed(1)
  untouched <- runif(2)
  set.seed(1)
  pairs <- coder_agreement(fit, pairs = TRUE)
  expect_identical(runif(2), untouched)
  expect_identical(pairs$units, c(2L, 2L, 0L))
  expect_true(all(is.na(unlist(pairs[pairs$units == 0L, c("conf.low", "conf.high")]))))
  expect_true(all(pairs$conf.low <= pairs$conf.high, na.rm = TRUE))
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
