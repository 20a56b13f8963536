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
  # Sets of 12 to 18 of 24 ordered categories, as if their cell terms did
  # not fit in memory: the ordinal spreads of every replicate are computed
  # from its own positions.
  local_mocked_bindings(cell_terms_fit = function(...) FALSE)
  large_sets <- with_seed(3, matrix(vapply(1:40, function(i) {
    paste(sort(sample(24, sample(12:18, 1))), collapse = ";")
  }, ""), 4, dimnames = list(LETTERS[1:4], paste0("u", 1:10))))
  cases <- list(list("nominal", random_study_cells(5, coders = 4, units = 14), random_categories),
                list("interval", random_study_cells(5, coders = 4, units = 14), random_categories),
                list("ordinal", large_sets, 1:24))
  for (case in cases) {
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
  }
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
