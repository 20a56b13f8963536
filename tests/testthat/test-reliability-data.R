test_that("rows become per-unit coder sets; NA is the empty set, no row is missing", {
  study <- data.frame(unit = c("u2", "u1", "u1", "u1", "u2", "u3"),
                      coder = c("x", "x", "x", "y", "y", "x"),
                      value = c("b", "c", "a", NA, "b", "a"))
  reliability <- reliability_data(study, "nominal")
  expect_identical(reliability$levels, c("a", "b", "c"))
  expect_identical(reliability$sets,
                   list(u1 = list(x = c(1L, 3L), y = integer()),
                        u2 = list(x = 2L, y = 2L),
                        u3 = list(x = 1L)))
  counts <- reliability_counts(reliability$sets, 3L)
  expect_identical(counts$pairable, c(u1 = TRUE, u2 = TRUE, u3 = FALSE))
  expect_identical(counts$pairable_sets, 4L)
  # u3's set is not pairable and is not counted.
  expect_identical(counts$frequencies, c(1L, 2L, 1L))
  expect_identical(counts$size_counts, c(1L, 2L, 1L))
})

test_that("matrix cells are split, trimmed and collapsed", {
  cells <- rbind(x = c(u1 = " a ; c;a", u2 = "b", u3 = "a"),
                 y = c(u1 = "  ", u2 = "b", u3 = NA))
  expect_identical(reliability_data(cells, "nominal", sep = ";")$sets,
                   reliability_data(data.frame(unit = c("u1", "u1", "u1", "u2", "u2", "u3"),
                                               coder = c("x", "x", "y", "x", "y", "x"),
                                               value = c("a", "c", NA, "b", "b", "a")),
                                    "nominal")$sets)
  unnamed <- reliability_data(matrix(c("1|2", "2", NA, "3"), 2), "ordinal", sep = "|")
  expect_identical(unnamed$units, c("1", "2"))
  expect_identical(unnamed$levels, c(1, 2, 3))
  expect_identical(unnamed$sets, list(`1` = list(`1` = 1:2, `2` = 2L), `2` = list(`2` = 3L)))
})

test_that("the value scale follows levels, factors or numbers", {
  scale_of <- function(categories, metric, levels = NULL) {
    category_scale(categories, metric, levels)[c("levels", "values")]
  }
  expect_identical(scale_of(c("10", "9", "b", "a"), "nominal")$levels, c("9", "10", "a", "b"))
  expect_identical(scale_of(c(3, 1, NA, 3), "ordinal"), list(levels = c(1, 3), values = c(1, 2)))
  expect_identical(scale_of(factor("b", levels = c("b", "a")), "nominal")$levels, c("b", "a"))
  expect_identical(scale_of(c(5, 0.5), "ratio", levels = c(8, 5, 0.5)),
                   list(levels = c(0.5, 5, 8), values = c(0.5, 5, 8)))
  expect_identical(scale_of(factor(c("2", "10")), "interval")$values, c(2, 10))
  expect_identical(category_scale(c("2", "x", NA), "nominal", levels = c("x", "2"))$index,
                   c(2L, 1L, NA))
})
