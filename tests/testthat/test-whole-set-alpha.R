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
