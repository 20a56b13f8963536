set_ops_call <- function(A, B, n_values, type) {
  .Call("_tessary_set_ops_r", A, B, n_values, type, PACKAGE = "tessary")
}

expect_parts <- function(result, intersect, a_diff, b_diff) {
  expect_identical(names(result), c("A_intersect_B", "A_diff_B", "B_diff_A"))
  expect_identical(names(attributes(result)), "names")
  expect_identical(result$A_intersect_B, intersect)
  expect_identical(result$A_diff_B, a_diff)
  expect_identical(result[[3]], b_diff)
}

test_that("the partition keeps each set's order and repeats", {
  cases <- list(
    list(c(5L, 1L, 3L), c(3L, 5L), 5L, "ordinal", c(5L, 3L), 1L, integer()),
    list(c(5L, 1L, 3L), c(3L, 5L), 5L, "nominal", c(5L, 3L), 1L, NULL),
    list(c(2L, 2L, 4L), 2L, 4L, "interval", c(2L, 2L), 4L, integer()),
    list(integer(), c(1L, 1L, 3L), 3L, "ratio", integer(), integer(), c(1L, 1L, 3L)),
    list(1:2, 3L, 3L, "nominal", integer(), 1:2, NULL),
    list(0L, 0L, 0L, "ordinal", 0L, integer(), integer()),
    list(integer(), integer(), 0L, "interval", integer(), integer(), integer()),
    list(integer(), integer(), 0L, "nominal", integer(), integer(), NULL)
  )
  for (case in cases) {
    result <- set_ops_call(case[[1]], case[[2]], case[[3]], case[[4]])
    expect_parts(result, case[[5]], case[[6]], case[[7]])
    expect_length(result, 3)
  }
})

test_that("arguments are converted as R coerces them", {
  expect_identical(set_ops_call(c(1.9, 2), 2L, 5.9, "ordinal"),
                   set_ops_call(1:2, 2L, 5L, "ordinal"))
  expect_identical(set_ops_call(TRUE, 1L, TRUE, "ratio")$A_intersect_B, 1L)
  a <- c(3L, 1L, 3L)
  b <- c(3L, 2L)
  set_ops_call(a, b, 3L, "ordinal")
  expect_identical(a, c(3L, 1L, 3L))
  expect_identical(b, c(3L, 2L))
})

test_that("conversion failures carry Rcpp's messages and classes", {
  cases <- list(
    list(list(1L, 1L, 3L, c("a", "b")), "Expecting a single string value: [type=character; extent=2]."),
    list(list(1L, 1L, 3L, 1), "Expecting a single string value: [type=double; extent=1]."),
    list(list(1L, 1L, 3L, NULL), "Expecting a single string value: [type=NULL; extent=0]."),
    list(list(1L, 1L, 1:2, "nominal"), "Expecting a single value: [extent=2]."),
    list(list(1L, 1L, integer(), "nominal"), "Expecting a single value: [extent=0]."),
    list(list(1L, 1L, "5", "nominal"), "Not compatible with requested type: [type=character; target=integer]."),
    list(list("1", 1L, 3L, "nominal"), "Not compatible with requested type: [type=character; target=integer]."),
    list(list(NULL, 1L, 3L, "nominal"), "Not compatible with requested type: [type=NULL; target=integer]."),
    # A is converted before the type is parsed.
    list(list("1", 1L, 3L, "bogus"), "Not compatible with requested type: [type=character; target=integer].")
  )
  for (case in cases) {
    err <- tryCatch(do.call(set_ops_call, case[[1]]), error = identity)
    expect_identical(conditionMessage(err), case[[2]])
    expect_s3_class(err, "C++Error")
  }
  err <- tryCatch(set_ops_call("1", 1L, 3L, "nominal"), error = identity)
  expect_identical(class(err), c("Rcpp::not_compatible", "C++Error", "error", "condition"))
  expect_null(err$cppstack)
})

test_that("unknown metric names fail first, matched exactly", {
  for (type in c("Nominal", NA_character_, "", " ordinal", "ratio ")) {
    err <- tryCatch(set_ops_call(99L, -1L, -5L, type), error = identity)
    expected <- paste0("Unknown type: ", if (is.na(type)) "NA" else type)
    expect_identical(conditionMessage(err), expected)
    expect_identical(class(err), c("Rcpp::exception", "C++Error", "error", "condition"))
    expect_identical(names(unclass(err)), c("message", "call", "cppstack"))
  }
})

test_that("values and n_values outside the membership range are rejected", {
  cases <- list(
    list(list(1L, 1L, -1L), "n_values is -1; it must lie in 0..2147483646"),
    list(list(1L, 1L, NA_integer_), "n_values is NA; it must lie in 0..2147483646"),
    list(list(1L, 1L, .Machine$integer.max), "n_values is 2147483647; it must lie in 0..2147483646"),
    list(list(c(1L, 2L, 7L), 1L, 5L), "A[3] is 7; every element of A must lie in 0..5"),
    list(list(1L, c(1L, NA), 5L), "B[2] is NA; every element of B must lie in 0..5"),
    list(list(-2L, 1L, 5L), "A[1] is -2; every element of A must lie in 0..5")
  )
  for (case in cases) {
    err <- tryCatch(do.call(set_ops_call, c(case[[1]], "ordinal")), error = identity)
    expect_identical(conditionMessage(err), case[[2]])
    expect_s3_class(err, "Rcpp::exception")
  }
})

test_that("a call after a failed call works normally", {
  expect_error(set_ops_call(1L, 1L, 3L, "bogus"), "Unknown type")
  expect_error(set_ops_call(9L, 1L, 3L, "ordinal"), "A\\[1\\]")
  expect_parts(set_ops_call(c(5L, 1L, 3L), c(3L, 5L), 5L, "ordinal"),
               c(5L, 3L), 1L, integer())
})

test_that("only the registered routine names resolve", {
  expect_error(.Call("set_ops_r", 1L, 1L, 1L, "nominal", PACKAGE = "tessary"))
  expect_error(.Call("_tessary_set_ops_r", 1L, 1L, 1L, PACKAGE = "tessary"))
  expect_error(.Call("_tessary_set_ops_r", 1L, 1L, 1L, "nominal", 1L, PACKAGE = "tessary"))
})
