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

# confused_pairs(): the off-diagonal cells of the table, ranked.

# The pairs of `table` written out cell by cell: every c < d that meet, with
# the share 2 o[c, d] / (n[c] + n[d]) from the row totals.
pairs_by_hand <- function(table) {
  totals <- rowSums(table)
  rows <- list()
  for (c in seq_len(nrow(table))) for (d in seq_len(ncol(table))) {
    if (c < d && table[c, d] > 0) {
      rows[[length(rows) + 1L]] <- data.frame(
        category.1 = rownames(table)[c], category.2 = rownames(table)[d],
        coincidences = table[c, d], share = 2 * table[c, d] / (totals[c] + totals[d]))
    }
  }
  do.call(rbind, rows)
}

# The pairs as unordered sets of labels, in one order, for comparisons that
# do not depend on the ranking of ties or the order of the categories.
canonical_pairs <- function(pairs) {
  first <- pmin(pairs$category.1, pairs$category.2)
  second <- pmax(pairs$category.1, pairs$category.2)
  pairs <- data.frame(first, second, coincidences = pairs$coincidences, share = pairs$share)
  pairs <- pairs[order(pairs$first, pairs$second), ]
  row.names(pairs) <- NULL
  pairs
}

test_that("with one category per set the pairs come from the classical coincidences", {
  fit <- quiet_alpha(textbook_ratings)
  table <- coincidence_matrix(textbook_ratings)
  dimnames(table) <- list(as.character(1:5), as.character(1:5))
  all_pairs <- confused_pairs(fit, n = Inf)
  expect_equal(canonical_pairs(all_pairs), canonical_pairs(pairs_by_hand(table)))
  # Most confused first: by share, then by coincidences.
  expect_false(is.unsorted(rev(all_pairs$share)))
  expect_identical(confused_pairs(fit, n = 2), all_pairs[1:2, ])
  expect_identical(confused_pairs(fit), head(all_pairs, 10))
})

test_that("set-valued pairs are the table's entries, whatever the labels", {
  fit <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none")
  table <- coincidences(fit)
  pairs <- confused_pairs(fit, n = Inf)
  expect_equal(canonical_pairs(pairs), canonical_pairs(pairs_by_hand(table)))
  # The table is symmetric: the entry is the same either way round.
  expect_equal(pairs$coincidences, table[cbind(pairs$category.2, pairs$category.1)])
  expect_true(all(pairs$share > 0 & pairs$share <= 1))

  # Categories renamed so that their order reverses: the pairs are the same
  # pairs with the same numbers, in another order of the table.
  renamed <- news_topics
  topics <- setdiff(unique(as.character(news_topics$topic)), "none")
  new_names <- setNames(sprintf("t%02d", rank(-rank(topics))), topics)
  renamed$topic <- ifelse(renamed$topic == "none", "none", new_names[as.character(renamed$topic)])
  moved <- confused_pairs(quiet_alpha(renamed, unit = "article", value = "topic",
                                      empty = "none"), n = Inf)
  old_names <- c(setNames(names(new_names), new_names), "<empty>" = "<empty>")
  moved$category.1 <- old_names[moved$category.1]
  moved$category.2 <- old_names[moved$category.2]
  expect_equal(canonical_pairs(moved), canonical_pairs(pairs))
})

test_that("ties are ranked by coincidences, then in the table's order", {
  # a-b: met twice among 4 + 4 pairings; c-d: once among 2 + 2 (the same
  # share, fewer coincidences); e-f and g-h: each once among 2 + 2.
  cells <- rbind(c("a", "a", "c", "e", "g", "x"),
                 c("b", "b", "d", "f", "h", "x"))
  pairs <- confused_pairs(quiet_alpha(cells), n = Inf)
  expect_identical(paste(pairs$category.1, pairs$category.2),
                   c("a b", "c d", "e f", "g h"))
  expect_equal(pairs$share, rep(1, 4))
  expect_equal(pairs$coincidences, c(2, 1, 1, 1))
  expect_identical(confused_pairs(quiet_alpha(cells), n = 3), pairs[1:3, ])
  # Coders who always agree confuse nothing.
  same <- suppressWarnings(quiet_alpha(rbind(c("x", "y"), c("x", "y"))))
  expect_identical(nrow(confused_pairs(same)), 0L)
})

test_that("groups stack their pairs; bad arguments are errors", {
  batches <- news_topics
  batches$batch <- ifelse(as.integer(factor(batches$article)) <= 30, "early", "late")
  fits <- quiet_alpha(batches, unit = "article", value = "topic", empty = "none", by = "batch")
  stacked <- confused_pairs(fits, n = 3)
  expect_identical(names(stacked), c("batch", "category.1", "category.2", "coincidences",
                                     "share"))
  late <- stacked[stacked$batch == "late", -1L]
  row.names(late) <- NULL
  expect_identical(late, confused_pairs(fits[["late"]], n = 3))

  fit <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none")
  expect_snapshot(error = TRUE, {
    confused_pairs(fit, n = 0)
    confused_pairs(fit, n = 2.5)
    confused_pairs(fit, n = "all")
    confused_pairs(quiet_alpha(news_topics, unit = "article", value = "topic",
                               distance = "masi"))
    confused_pairs(list())
  })
})
