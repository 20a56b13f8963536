test_that("rows become flat sets sorted by unit and coder; NA is the empty set", {
  study <- data.frame(unit = c("u2", "u1", "u1", "u1", "u2", "u3"),
                      coder = c("x", "x", "x", "y", "y", "x"),
                      value = c("b", "c", "a", NA, "b", "a"))
  reliability <- reliability_data(study, "nominal")
  expect_identical(reliability$levels, c("a", "b", "c"))
  expect_identical(reliability[c("units", "coders", "set_unit", "set_coder", "set_size", "value")],
                   list(units = c("u1", "u2", "u3"), coders = c("x", "y"),
                        set_unit = c(1L, 1L, 2L, 2L, 3L), set_coder = c(1L, 2L, 1L, 2L, 1L),
                        set_size = c(2L, 0L, 1L, 1L, 1L), value = c(1L, 3L, 2L, 2L, 1L)))
  sets <- pairable_sets(reliability)
  counts <- reliability_counts(sets, 3L)
  # u3's set is not pairable and is not counted.
  expect_identical(sets$units, 1:2)
  expect_identical(counts$pairable_sets, 4L)
  expect_identical(counts$frequencies, c(1L, 2L, 1L))
  expect_identical(counts$size_counts, c(1L, 2L, 1L))
})

test_that("matrix cells are split, trimmed and collapsed", {
  cells <- rbind(x = c(u1 = " a ; c;a", u2 = "b", u3 = "a"),
                 y = c(u1 = "  ", u2 = "b", u3 = NA))
  expect_identical(reliability_data(cells, "nominal", sep = ";"),
                   reliability_data(data.frame(unit = c("u1", "u1", "u1", "u2", "u2", "u3"),
                                               coder = c("x", "x", "y", "x", "y", "x"),
                                               value = c("a", "c", NA, "b", "b", "a")),
                                    "nominal"))
  unnamed <- reliability_data(matrix(c("1|2", "2", NA, "3"), 2), "ordinal", sep = "|")
  expect_identical(unnamed$units, c("1", "2"))
  expect_identical(unnamed$levels, c(1, 2, 3))
  expect_identical(unnamed[c("set_unit", "set_coder", "set_size", "value")],
                   list(set_unit = c(1L, 1L, 2L), set_coder = c(1L, 2L, 2L),
                        set_size = c(2L, 1L, 1L), value = c(1L, 2L, 2L, 3L)))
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
