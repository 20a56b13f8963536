# Annotation exports as users read them with read.csv(): each form gives the
# alpha of the same study, or an error that says how to call set_alpha().

# Six items, three annotators; "a1" skipped item i5, "a3" found nothing for i4
# ("none") and gave several labels where they apply.
export_sets <- rbind(
  a1 = c(i1 = "cat", i2 = "dog;cat", i3 = "bird", i4 = "none", i5 = NA, i6 = "dog"),
  a2 = c(i1 = "cat", i2 = "dog", i3 = "bird;cat", i4 = "none", i5 = "cat", i6 = "dog"),
  a3 = c(i1 = "dog", i2 = "dog;cat", i3 = "bird", i4 = "none", i5 = "cat", i6 = "bird")
)

# The reference: the coders x units matrix, a form that no data frame rule
# touches.
reference_alpha <- function(metric = "nominal") {
  quiet_alpha(export_sets, metric, empty = "none")$alpha
}

# The long export: one row per item, annotator and label, with a batch column.
long_export <- local({
  coded <- which(!is.na(export_sets), arr.ind = TRUE)
  labels <- strsplit(export_sets[coded], ";")
  data.frame(item_id = rep(colnames(export_sets)[coded[, "col"]], lengths(labels)),
             annotator = rep(rownames(export_sets)[coded[, "row"]], lengths(labels)),
             label = unlist(labels), batch = 1L)
})

# The wide export: one row per item, one column per annotator, blank cells
# where an annotator skipped an item, as read.csv() reads them back.
wide_export_file <- function(encoding = "UTF-8", cells = export_sets) {
  wide <- data.frame(item_id = colnames(cells), t(cells))
  file <- tempfile(fileext = ".csv")
  utils::write.csv(wide, file, row.names = FALSE, na = "", fileEncoding = encoding)
  file
}

test_that("each file shape gives the reference alpha when called as documented", {
  reference <- reference_alpha()
  wide <- utils::read.csv(wide_export_file())
  expect_true(any(wide == "", na.rm = TRUE))
  shapes <- list(
    long_named = list(long_export, unit = "item_id", coder = "annotator", value = "label"),
    long_renamed = list(setNames(long_export, c("unit", "coder", "value", "batch"))),
    wide_id_column = list(wide, unit = "item_id"),
    wide_row_names = list(data.frame(wide[-1], row.names = wide$item_id), unit = NULL),
    wide_factors = list(data.frame(lapply(wide, factor)), unit = "item_id"),
    # Blank cells and blank long rows are not coded, like NA.
    long_blank_row = list(rbind(long_export, data.frame(item_id = "i5", annotator = "a1",
                                                        label = "  ", batch = 1L)),
                          unit = "item_id", coder = "annotator", value = "label"),
    # White space around labels, non-breaking spaces too, is dropped alike.
    long_padded = list(transform(long_export, label = paste0(" ", label, "\u00a0")),
                       unit = "item_id", coder = "annotator", value = "label"),
    wide_padded = list(transform(wide, a2 = ifelse(nzchar(a2), paste0(a2, " "), a2)),
                       unit = "item_id")
  )
  for (shape in names(shapes)) {
    fit <- do.call(quiet_alpha, c(shapes[[shape]], empty = "none"))
    expect_equal(fit$alpha, reference, tolerance = 1e-12, info = shape)
    expect_identical(fit$missing, 1, info = shape)
  }
})

test_that("a long export with several labels in one cell reads as its wide form", {
  # One row per item and annotator, the labels joined as the matrix holds them.
  coded <- which(!is.na(export_sets), arr.ind = TRUE)
  joined <- data.frame(item_id = colnames(export_sets)[coded[, "col"]],
                       annotator = rownames(export_sets)[coded[, "row"]],
                       label = gsub(";", "; ", export_sets[coded]))
  fit_of <- function(data, ...) {
    fit <- quiet_alpha(data, unit = "item_id", coder = "annotator", value = "label",
                       empty = "none", ...)
    fit[c("alpha", "observed", "expected", "categories", "pairable_sets")]
  }
  reference <- quiet_alpha(export_sets, empty = "none")[c("alpha", "observed", "expected",
                                                          "categories", "pairable_sets")]
  piped <- transform(joined, label = gsub("; ", "|", label))
  cases <- list(
    joined = joined,
    # Rows of one label beside rows of several.
    mixed = rbind(joined[!joined$item_id %in% c("i1", "i2"), ],
                  long_export[long_export$item_id %in% c("i1", "i2"), 1:3]),
    trailing_separator = transform(joined, label = paste0(label, ";")),
    repeated_in_a_cell = transform(joined, label = ifelse(label == "cat", "cat; cat", label)),
    factor = transform(joined, label = factor(label))
  )
  for (case in names(cases)) expect_identical(fit_of(cases[[case]]), reference, info = case)
  expect_identical(fit_of(piped, sep = "|"), reference)
  expect_warning(fit_of(piped), "give sep = \"[|]\"", class = "tessary_separator_warning")
  expect_identical(fit_of(joined, sep = NULL)$categories, 5L)

  # Vectors of categories are never split; a label that holds a separator warns.
  listed <- transform(joined, label = I(as.list(gsub("; ", "|", label))))
  expect_warning(fit_of(listed), "hold '[|]'", class = "tessary_separator_warning")
  expect_error(fit_of(transform(joined, label = ifelse(label == "none", "none; cat", label))),
               "both the empty set")
})

test_that("a data frame whose form is not named is an error that says how to name it", {
  wide <- utils::read.csv(wide_export_file())
  expect_snapshot(error = TRUE, {
    set_alpha(long_export, empty = "none")
    set_alpha(wide, empty = "none")
    set_alpha(wide[c(1, 1:6), ], unit = "item_id", empty = "none")
    set_alpha(setNames(long_export, c("unit", "annotator", "value", "batch")))
    set_alpha(cbind(setNames(long_export[1:3], c("unit", "coder", "value")), value = "x"))
  })
})

test_that("column names given without quotes are an error that shows the quoted call", {
  expect_snapshot(error = TRUE, {
    set_alpha(long_export, unit = item_id, coder = annotator, value = "label")
    set_alpha(utils::read.csv(wide_export_file()), unit = item_id, empty = "none")
  })
  # A name that holds a column name is used as it is.
  id <- "item_id"
  expect_equal(quiet_alpha(utils::read.csv(wide_export_file()), unit = id, empty = "none")$alpha,
               reference_alpha())
})

test_that("blank cells are the empty set with empty = \"\"", {
  blank_for_none <- export_sets
  blank_for_none[blank_for_none == "none"] <- ""
  wide <- utils::read.csv(wide_export_file(cells = blank_for_none))
  # read.csv() gives "" for the skipped cell as well; write it as NA.
  wide$a1[wide$item_id == "i5"] <- NA
  expect_equal(quiet_alpha(wide, unit = "item_id", empty = "")$alpha, reference_alpha(),
               tolerance = 1e-12)
  long <- transform(long_export, label = ifelse(label == "none", "", label))
  expect_equal(quiet_alpha(long, unit = "item_id", coder = "annotator", value = "label",
                           empty = "")$alpha,
               reference_alpha(), tolerance = 1e-12)
})

test_that("labels in another encoding are kept, or an error names them", {
  skip_if_not(l10n_info()$`UTF-8`, "the session is not UTF-8")
  accented <- export_sets
  accented[accented == "cat"] <- "chat\u00e9"
  reference <- quiet_alpha(accented, empty = "none")$alpha
  file <- wide_export_file("latin1", accented)
  expect_equal(quiet_alpha(utils::read.csv(file, fileEncoding = "latin1"), unit = "item_id",
                           empty = "none")$alpha, reference, tolerance = 1e-12)
  # Read as UTF-8, the Latin-1 bytes are no valid text: an error, not lost labels.
  latin1_as_utf8 <- suppressWarnings(utils::read.csv(file, encoding = "unknown"))
  expect_snapshot(error = TRUE, set_alpha(latin1_as_utf8, unit = "item_id", empty = "none"))
  long <- transform(long_export, label = ifelse(label == "cat", "chat\xe9", label))
  expect_error(set_alpha(long, unit = "item_id", coder = "annotator", value = "label"),
               "in row 1 of column 'label'.*fileEncoding")
})

test_that("labels that look like slips give one warning of each kind", {
  wide <- utils::read.csv(wide_export_file())
  expect_snapshot({
    fit <- set_alpha(wide, unit = "item_id", empty = "None", progress = FALSE)
    fit <- set_alpha(transform(wide, a3 = toupper(a3)), unit = "item_id", empty = "none",
                     progress = FALSE)
    fit <- set_alpha(transform(wide, a1 = gsub(";", ",", a1), a2 = gsub(";", ",", a2),
                               a3 = gsub(";", ",", a3)),
                     unit = "item_id", empty = "none", progress = FALSE)
    fit <- set_alpha(transform(long_export, label = replace(label, 1:2, "None")),
                     unit = "item_id", coder = "annotator", value = "label",
                     empty = "none", progress = FALSE)
  })
})

test_that("labels that differ only in invisible characters or Unicode spelling", {
  long <- setNames(long_export[1:3], c("unit", "coder", "value"))
  reference <- quiet_alpha(long, empty = "none")
  # An accented label in composed and decomposed spelling is one category,
  # and a zero-width space at either end is padding.
  accented <- transform(long, value = ifelse(value == "cat", "chat\u00e9", value))
  decomposed <- accented
  decomposed$value[decomposed$value == "chat\u00e9"][1:2] <- "chate\u0301"
  decomposed$value[decomposed$value == "dog"][1] <- "\u200bdog"
  expect_identical(quiet_alpha(decomposed, empty = "none")[c("alpha", "levels")],
                   quiet_alpha(accented, empty = "none")[c("alpha", "levels")])
  expect_identical(quiet_alpha(accented, empty = "none")$alpha, reference$alpha)
  # Inside a label, a zero-width space is kept and told.
  hidden <- transform(long, value = replace(value, 1, "c\u200bat"))
  expect_snapshot(fit <- set_alpha(hidden, empty = "none"))
  expect_identical(fit$categories, reference$categories + 1L)
})

test_that("an integer64 column reads as its values, and an id column as no coder", {
  skip_if_not_installed("bit64")
  long <- setNames(long_export[1:3], c("unit", "coder", "value"))
  long$value <- match(long$value, c("cat", "dog", "bird"))
  long$value[long$value %in% 2L][1] <- NA
  reference <- quiet_alpha(long)
  big <- transform(long, value = bit64::as.integer64(value))
  expect_identical(quiet_alpha(big)[c("alpha", "levels")], reference[c("alpha", "levels")])
  # Values beyond 2^53 are not exact as doubles: they stay distinct labels.
  huge <- transform(big, value = value + bit64::as.integer64("9007199254740992"))
  expect_identical(quiet_alpha(huge)$alpha, reference$alpha)
  expect_true(is.character(quiet_alpha(huge)$levels))
  # Also as the unit labels and as the column that splits the rows.
  as_units <- transform(big, unit = bit64::as.integer64(factor(unit)), batch = unit)
  expect_identical(quiet_alpha(as_units)$alpha, reference$alpha)
  local_mocked_bindings(bit64_available = function() FALSE)
  expect_snapshot(error = TRUE, set_alpha(big))
})

test_that("without a unit column, a column of a different value in every row warns", {
  wide <- data.frame(id = sprintf("item%02d", 1:6),
                     ann = c("a", "b", "a", "c", "b", "a"), bob = c("a", "b", "b", "c", "b", "a"))
  with_names <- data.frame(wide[-1], row.names = wide$id)
  expect_snapshot(fit <- set_alpha(wide, unit = NULL))
  expect_identical(fit$coders, 3L)
  # Named as the units' labels, the column gives the study of two coders.
  expect_identical(set_alpha(wide, unit = "id")$alpha, set_alpha(with_names, unit = NULL)$alpha)
  expect_no_warning(set_alpha(with_names, unit = NULL))
})

test_that("mixed column kinds, factors and levels keep the exact identity of labels", {
  numbers <- data.frame(unit = 1:4, a = c(1e5, 2, 3, 1e5), b = c(1e5, 2, 2, 3))
  reference <- quiet_alpha(numbers)$alpha
  # A string column beside a number column: "1e+05" is the number 1e5.
  mixed <- transform(numbers, b = c("1e+05", "2", "2", "3;3"))
  expect_equal(quiet_alpha(mixed)$alpha, reference, tolerance = 1e-12)

  # A factor with an NA level or repeated levels is read by its labels.
  long <- setNames(long_export[1:3], c("unit", "coder", "value"))
  with_na_level <- transform(long, value = factor(c(NA, value[-1]), exclude = NULL))
  expect_true(anyNA(levels(with_na_level$value)))
  dropped <- long
  dropped$value[1] <- NA
  expect_equal(quiet_alpha(with_na_level, empty = "none")$alpha,
               quiet_alpha(dropped, empty = "none")$alpha, tolerance = 1e-12)
  codes <- match(long$value, c("cat", "dog", "bird", "none"))
  repeated <- structure(codes, levels = c("cat", "dog", "bird", "none", "cat "),
                        class = "factor")
  expect_equal(quiet_alpha(transform(long, value = repeated), empty = "none")$alpha,
               reference_alpha(), tolerance = 1e-12)

  # Numbers are matched to levels given as strings by value.
  close <- data.frame(unit = c(1, 1, 2, 2), coder = c(1, 2, 1, 2), value = c(0.1 + 0.2, 0.3, 1, 2))
  expect_snapshot(error = TRUE, set_alpha(close, levels = c("0.3", "1", "2")))
  exact <- transform(close, value = c(0.3, 0.3, 1, 2))
  expect_identical(quiet_alpha(exact, levels = c("0.3", "1", "2"))$alpha,
                   quiet_alpha(exact, levels = c(0.3, 1, 2))$alpha)
})
