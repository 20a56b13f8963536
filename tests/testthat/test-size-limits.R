test_that("requests too large stop before they allocate, saying what and what to do instead", {
  # One unit of 40 coders rating on a continuous scale: 780 pairs of sets.
  continuous <- matrix(as.character(seq_len(40) / 7), 40, 1)
  # 30 coders of one unit: removing each coder reweighs every pair.
  crowded <- quiet_alpha(matrix(as.character(rep(1:3, 10)), 30, 1))
  # 200 coders, two to a unit: 19,900 pairs of coders for 100 pairs of sets.
  scattered <- matrix(NA_character_, 200, 100)
  scattered[cbind(1:200, rep(1:100, 2))] <- as.character(rep(1:4, 50))
  scattered <- quiet_alpha(scattered)
  # 400 categories, one per set.
  categories <- quiet_alpha(matrix(as.character(1:400), 2, 200))
  # Two sets of 100 categories each: one pair, 200 categories to compare and
  # share out to the categories.
  large_sets <- quiet_alpha(matrix(c(paste(1:100, collapse = ";"),
                                     paste(51:150, collapse = ";")), 2, 1))
  requests <- list(
    list(limit = 5000, code = quote(quiet_alpha(continuous))),
    list(limit = 1000, code = quote(category_agreement(large_sets))),
    list(limit = 20000, code = quote(coder_agreement(crowded))),
    list(limit = 20000, code = quote(coder_agreement(scattered, pairs = TRUE))),
    list(limit = 20000, code = quote(coincidences(categories))))
  for (request in requests) {
    error <- with_max_cells(request$limit, tryCatch(eval(request$code), error = identity))
    expect_s3_class(error, c("tessary_too_large", "tessary_error", "error"))
    expect_gt(error$cells, request$limit)
    # Within the default limit the same request runs.
    expect_no_error(eval(request$code))
  }
  expect_snapshot(error = TRUE, {
    with_max_cells(5000, quiet_alpha(continuous))
    with_max_cells(1000, category_agreement(large_sets))
    with_max_cells(20000, coder_agreement(crowded))
    with_max_cells(20000, coder_agreement(scattered, pairs = TRUE))
    with_max_cells(20000, coincidences(categories))
  })
  # The sparse table is what the error offers instead.
  expect_s4_class(with_max_cells(20000, coincidences(categories, sparse = TRUE)), "dsCMatrix")

  expect_snapshot(error = TRUE, {
    with_max_cells("a lot", set_alpha(continuous))
    with_max_cells(-1, set_alpha(continuous))
  })
})

test_that("sizes read in the binary unit that keeps them at or above 1", {
  # The dense coincidences of 100,000 categories and the empty set.
  expect_identical(format_bytes(8 * 100001^2), "74.5 GB")
  expect_identical(format_bytes(512), "512.0 bytes")
  expect_identical(format_bytes(1536), "1.5 KB")
})
