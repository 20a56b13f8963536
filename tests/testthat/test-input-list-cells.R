# Sets as R vectors: list cells must give the very study of the string form.

# The list form of a coders x units matrix of string cells: "" becomes
# character(0), "a;b" the vector c("a", "b"), NA stays NA.
as_list_cells <- function(cells, read = identity) {
  listed <- lapply(cells, function(cell) {
    if (is.na(cell)) NA else if (cell == "") read(character(0)) else read(strsplit(cell, ";")[[1]])
  })
  array(listed, dim(cells), dimnames(cells))
}

# The parts of a fit that describe the study and the coefficient.
fit_study <- function(fit) {
  fit[c("alpha", "observed", "expected", "units", "pairable_units", "coders", "pairable_sets",
        "categories", "empty_sets", "missing", "sizes", "frequencies", "unit_disagreement")]
}

test_that("list matrices, list columns and long list values give the string form's study", {
  for (seed in 1:3) {
    cells <- random_study_cells(seed, coders = 4)
    for (metric in c("nominal", "interval")) {
      strings <- quiet_alpha(cells, metric, levels = random_categories)
      listed <- quiet_alpha(as_list_cells(cells, as.numeric), metric, levels = random_categories)
      expect_identical(fit_study(listed), fit_study(strings), info = metric)
      expect_identical(listed$study, strings$study, info = metric)
    }
    # A wide data frame with one list column per coder, and the long form
    # with one row per unit and coder whose value is the set.
    listed <- as_list_cells(cells)
    wide <- data.frame(unit = colnames(cells))
    for (coder in rownames(cells)) wide[[coder]] <- listed[coder, ]
    long <- data.frame(unit = rep(colnames(cells), each = nrow(cells)),
                       coder = rep(rownames(cells), ncol(cells)))
    long$value <- unname(c(listed))
    long <- long[!is.na(cells), ]
    strings <- quiet_alpha(cells)
    expect_identical(fit_study(quiet_alpha(listed)), fit_study(strings))
    expect_identical(fit_study(quiet_alpha(wide)), fit_study(strings))
    expect_identical(fit_study(quiet_alpha(long)), fit_study(strings))
  }
})

test_that("list cells follow the rules of NA, the empty set and exact values", {
  cells <- rbind(ann = c("a;b", "c", "", "b", "a"),
                 bob = c("a;b", "c", "", "c", NA),
                 cem = c("a", "b;c", "", "b", "a"))
  strings <- quiet_alpha(cells)
  forms <- list(
    empty_label = list(c("a", "b"), c("a", "b"), "a", "c", "c", c("b", "c"), "none", NULL,
                       "none", "b", "c", "b", "a", NA, "a"),
    na_beside = list(c("a", "b", NA), c("b", "a"), "a", "c", "c", c("c", "b", "c"),
                     character(0), character(0), NA_character_, "b", "c", "b", "a",
                     c(NA, NA), "a"),
    factors = lapply(list(c("a", "b"), c("a", "b"), "a", "c", "c", c("b", "c"), NULL, NULL,
                          NULL, "b", "c", "b", "a", NA, "a"),
                     factor, levels = c("a", "b", "c")))
  # NA_character_ with empty = NA would be the empty set: only in its own test.
  forms$na_beside[[9]] <- character(0)
  for (name in names(forms)) {
    listed <- array(forms[[name]], dim(cells), dimnames(cells))
    # Forms that write the empty set as a vector of length 0 have no "none":
    # the warning that the label occurs nowhere is expected there.
    expect_identical(fit_study(suppressWarnings(quiet_alpha(listed, empty = "none"))),
                     fit_study(strings), info = name)
  }
  # With empty = NA every NA cell is the empty set.
  na_empty <- array(list("a", "a", "b", NA, "b", "a"), c(2, 3))
  expect_identical(fit_study(quiet_alpha(na_empty, empty = NA)),
                   fit_study(quiet_alpha(rbind(c("a", "b", "b"), c("a", "", "a")))))

  # Numbers are told apart by their exact values, in every form.
  close <- array(list(0.1 + 0.2, 0.3, 0.3, 0.3, 1, 1), c(2, 3))
  fit <- quiet_alpha(close, "interval")
  expect_identical(fit$categories, 3L)
  expect_identical(fit_study(fit),
                   fit_study(quiet_alpha(matrix(c(0.1 + 0.2, 0.3, 0.3, 0.3, 1, 1), 2),
                                         "interval")))

  # Mixed kinds across cells are read as text, as in a table's columns.
  mixed <- data.frame(unit = 1:3, ann = I(list(1, "b", c(1, 2))), bob = c("1", "b", "2"))
  expect_identical(fit_study(quiet_alpha(mixed)),
                   fit_study(quiet_alpha(data.frame(unit = 1:3, ann = c("1", "b", "1;2"),
                                                    bob = c("1", "b", "2")))))
})

test_that("a list cell that is not a vector of categories is an error naming it", {
  bad <- array(list("a", "b", list("a"), "a"), c(2, 2), list(c("ann", "bob"), c("u1", "u2")))
  dated <- data.frame(unit = 1:2, coder = "ann")
  dated$value <- list("a", Sys.Date())
  # Two rows of a long data frame that give a unit and coder the same
  # category are still repeats.
  repeated <- data.frame(unit = c(1, 1, 1), coder = c("a", "a", "b"))
  repeated$value <- list(c("x", "y"), "x", "x")
  # With no row at all, the long form says what every form says.
  no_rows <- data.frame(unit = character(), coder = character())
  no_rows$value <- list()
  expect_snapshot(error = TRUE, {
    quiet_alpha(bad)
    quiet_alpha(dated)
    quiet_alpha(repeated)
    quiet_alpha(no_rows)
  })
})
