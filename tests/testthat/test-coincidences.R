test_that("with one category per set the coincidences are the classical ones", {
  fit <- quiet_alpha(textbook_ratings)
  expected <- coincidence_matrix(textbook_ratings)
  dimnames(expected) <- list(as.character(1:5), as.character(1:5))
  expect_equal(coincidences(fit), expected)
})

test_that("each set spreads one count over its categories", {
  for (seed in 1:3) {
    cells <- random_study_cells(seed, coders = 4)
    fit <- quiet_alpha(cells, levels = random_categories)
    table <- coincidences(fit)
    # The sparse table is the same table.
    sparse <- coincidences(fit, sparse = TRUE)
    expect_s4_class(sparse, "symmetricMatrix")
    expect_equal(as.matrix(sparse), table)
    pairable <- cells[, colSums(!is.na(cells)) >= 2]
    sets <- strsplit(pairable[!is.na(pairable)], ";")
    size <- lengths(sets)
    by_set <- vapply(random_categories, function(category) {
      sum(vapply(sets, function(set) category %in% as.numeric(set), logical(1)) / pmax(size, 1))
    }, numeric(1))
    expect_equal(unname(rowSums(table)), c(by_set, sum(size == 0)))
    expect_equal(table, t(table))
    expect_identical(rownames(table), c(as.character(random_categories), "<empty>"))
  }

  # A category named like the empty set's row keeps its name; without empty
  # sets there is no such row.
  cells <- rbind(c("<empty>", "", "x"), c("<empty>;x", "x", "x"))
  expect_identical(rownames(coincidences(quiet_alpha(cells))), c("<empty>", "x", "<empty>.1"))
  expect_identical(rownames(coincidences(quiet_alpha(cells[, 3:1][, -2]))), c("<empty>", "x"))
})
