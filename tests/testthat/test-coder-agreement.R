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
  # As if the cell terms did not fit in memory: every study derived from the
  # fit computes its spreads itself.
  local_mocked_bindings(cell_terms_fit = function(...) FALSE)
  set.seed(7)
  cells <- matrix(vapply(1:18, function(i) paste(sort(sample(40, sample(20:30, 1))),
                                                 collapse = ";"), ""), 3,
                  dimnames = list(c("A", "B", "C"), paste0("u", 1:6)))
  fit <- quiet_alpha(cells, "ordinal", levels = 1:40)
  expect_null(measured_study(fit$study, "ordinal", reweighted = TRUE)$cell_terms)
  by_hand <- vapply(1:3, function(k) alpha_or_na(cells[-k, ], "ordinal", 1:40), numeric(1))
  expect_equal(coder_agreement(fit)$alpha_without, by_hand, tolerance = 1e-10)
  pairs <- utils::combn(3, 2)
  by_hand <- apply(pairs, 2, function(two) alpha_or_na(cells[two, ], "ordinal", 1:40))
  expect_equal(coder_agreement(fit, pairs = TRUE)$alpha, by_hand, tolerance = 1e-10)
})
