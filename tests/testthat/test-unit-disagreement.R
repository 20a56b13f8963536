test_that("the units' disagreements average to the observed disagreement", {
  for (metric in metrics) {
    for (study in random_fits(metric)) {
      table <- unit_disagreement(study$fit)
      pairable <- colSums(!is.na(study$cells)) >= 2
      expect_setequal(table$unit, colnames(study$cells)[pairable])
      expect_equal(table$coders, unname(colSums(!is.na(study$cells))[table$unit]))
      expect_false(is.unsorted(rev(table$disagreement)))
      expect_equal(sum(table$coders * table$disagreement) / sum(table$coders),
                   study$fit$observed, info = metric)
    }
  }

  # One unit by hand: the mean distance over the three pairs of its sets; units
  # that disagree alike keep their order.
  cells <- rbind(c("1;2", "3", "1", NA), c("1", "3", "2", "1"), c("2", "3", "3", NA))
  table <- unit_disagreement(quiet_alpha(cells))
  expect_identical(table$unit, c(3L, 1L, 2L))
  expect_equal(table$disagreement, c(1, (1 / 3 + 1 / 3 + 1) / 3, 0))
})

test_that("the codings column writes out each coder's set of the unit", {
  written <- function(cells, unit) {
    coded <- cells[!is.na(cells[, unit]), unit]
    sets <- vapply(coded, function(cell) {
      if (cell == "") return("<empty>")
      paste(sort(unique(as.numeric(strsplit(cell, ";")[[1]]))), collapse = ", ")
    }, "")
    paste(paste0(names(coded), ": ", sets), collapse = " | ")
  }
  for (study in random_fits("ordinal")) {
    table <- unit_disagreement(study$fit)
    expect_identical(table$codings, vapply(table$unit, written, "", cells = study$cells,
                                           USE.NAMES = FALSE))
  }

  long <- data.frame(unit = c(1, 1, 1, 1, 2, 2, 3),
                     coder = c("ann", "ann", "bob", "cem", "ann", "bob", "ann"),
                     value = c("spam", "insult", "spam", "none", "ok", "ok", "ok"))
  table <- unit_disagreement(quiet_alpha(long, empty = "none", levels = c("spam", "insult", "ok")))
  expect_identical(table$codings, c("ann: spam, insult | bob: spam | cem: <empty>",
                                    "ann: ok | bob: ok"))
})
