flat_fields <- c("units", "coders", "levels", "values", "set_unit", "set_coder", "set_size",
                 "value")

test_that("a long data frame becomes flat sets sorted by unit and coder; NA is not coded", {
  study <- data.frame(
    unit = c("u2", "u1", "u1", "u1", "u2", "u3", "u3", "u1", "u3"),
    coder = factor(c("y", "y", "y", "x", "x", "y", "x", "x", "x"), levels = c("y", "x", "z")),
    value = factor(c("b", "c", "a", "none", "b", NA, "a", NA, NA), levels = c("none", "c", "b", "a"))
  )
  # u1: y {a, c}, x the empty set (its NA row is dropped); u2: y {b}, x {b};
  # u3: x {a} (its NA row dropped), y only NA, so not coded. Coders in their factor order, unused z
  # dropped; "none" is no category.
  expect_identical(reliability_data(study, "nominal", empty = "none"),
                   list(units = c("u1", "u2", "u3"), coders = c("y", "x"),
                        levels = c("c", "b", "a"), values = c(1, 2, 3),
                        set_unit = c(1L, 1L, 2L, 2L, 3L), set_coder = c(1L, 2L, 1L, 2L, 2L),
                        set_size = c(2L, 0L, 1L, 1L, 1L), value = c(1L, 3L, 2L, 2L, 3L)))

  # Without `empty`, "none" is a category like any other.
  as_category <- reliability_data(study, "nominal")
  expect_identical(as_category$levels, c("none", "c", "b", "a"))
  expect_identical(as_category$set_size, c(2L, 1L, 1L, 1L, 1L))

  # With empty = NA, u3's NA row is its coder's empty set, and u1's coder x has
  # an NA row beside the category "none".
  only_na <- study[6:7, ]
  expect_identical(reliability_data(only_na, "nominal", empty = NA)[c("set_coder", "set_size")],
                   list(set_coder = c(1L, 2L), set_size = c(0L, 1L)))
  expect_snapshot(error = TRUE, reliability_data(study, "nominal", empty = NA))
})

test_that("units and coders sort by value, strings as sort() does, factors by their levels", {
  cases <- list(
    list(c(10, 9, 100, 9), c(9, 10, 100), c(2L, 1L, 3L, 1L)),
    list(c("b", "B", "a"), sort(c("b", "B", "a")), match(c("b", "B", "a"), sort(c("b", "B", "a")))),
    list(factor(c("lo", "hi"), levels = c("hi", "mid", "lo")), c("hi", "lo"), c(2L, 1L)),
    list(c(TRUE, FALSE), c(FALSE, TRUE), c(2L, 1L))
  )
  for (case in cases) {
    expect_identical(label_keys(case[[1]]), list(labels = case[[2]], key = case[[3]]))
  }
})

test_that("units, coders and numeric categories are told apart by their exact values", {
  study <- data.frame(unit = c(0.1 + 0.2, 0.1 + 0.2, 0.3, 0.3), coder = c(1, 2, 1, 2),
                      value = c(0.3, 0.1 + 0.2, 0.3, 0.3))
  flat <- reliability_data(study, "interval")
  expect_identical(flat$units, c(0.3, 0.1 + 0.2))
  expect_identical(flat$levels, c(0.3, 0.1 + 0.2))
  expect_identical(flat$value, c(1L, 1L, 1L, 2L))
  expect_snapshot(error = TRUE, reliability_data(rbind(study, study[1, ]), "interval"))

  # The text of a number reads back as that number, and two numbers show differently.
  numbers <- c(0.3, 0.1 + 0.2, 1 / 3, 2 / 3, 1e15, 1e-300, -2.5, exp(seq(-40, 40, 0.37)))
  text <- label_text(numbers)
  expect_identical(as.numeric(text), numbers)
  expect_false(anyDuplicated(text) > 0)
  expect_identical(label_text(c(0.3, 12, NA)), c("0.3", "12", NA))
})

test_that("every input form gives the same flat study", {
  long <- data.frame(unit = c("u1", "u1", "u1", "u2", "u2", "u3", "u4", "u4"),
                     coder = c("x", "x", "y", "x", "y", "x", "x", "y"),
                     value = c("a", "c", "none", "b", "b", "a", "c", "a"))
  study <- reliability_data(long, "nominal", empty = "none")
  # u3: y did not code it; coder z coded nothing.
  cells <- rbind(x = c(u1 = " c ; a;a", u2 = "b", u3 = "a", u4 = "c"),
                 y = c(u1 = "", u2 = "b", u3 = NA, u4 = "a"),
                 z = NA)
  without_z <- function(flat) {
    flat$coders <- setdiff(flat$coders, "z")
    flat
  }
  wide <- data.frame(unit = colnames(cells), t(cells))
  named_rows <- data.frame(t(cells), row.names = colnames(cells))
  by_coder <- data.frame(coder = rownames(cells), cells)
  forms <- list(
    matrix = reliability_data(cells, "nominal", empty = ""),
    transposed = reliability_data(t(cells), "nominal", coders_in = "columns", empty = ""),
    labelled_by_empty = reliability_data(sub("^$", "none", cells), "nominal", empty = "none"),
    wide = reliability_data(wide, "nominal", empty = ""),
    wide_row_names = reliability_data(named_rows, "nominal", unit = NULL, empty = ""),
    wide_coders_in_rows = reliability_data(by_coder, "nominal", coders_in = "ro", empty = ""),
    wide_factors = reliability_data(data.frame(lapply(wide, factor)), "nominal", empty = ""),
    long_cells = reliability_data(data.frame(unit = rep(colnames(cells), each = 3),
                                             coder = rownames(cells), value = as.vector(cells)),
                                  "nominal", empty = "")
  )
  for (form in names(forms)) {
    expect_identical(without_z(forms[[form]]), study, info = form)
  }
  expect_identical(forms$matrix$coders, c("x", "y", "z"))

  # With sep = NULL a label that holds ";" is one category.
  whole <- cbind(u1 = c(x = "a;b", y = "a;b"), u2 = c(x = "c", y = "a;b"))
  expect_identical(reliability_data(whole, "nominal", sep = NULL),
                   reliability_data(data.frame(unit = c("u1", "u1", "u2", "u2"),
                                               coder = c("x", "y", "x", "y"),
                                               value = c("a;b", "a;b", "c", "a;b")),
                                    "nominal", sep = NULL))
  expect_identical(reliability_data(whole, "nominal")$levels, c("a", "b", "c"))

  # Unnamed rows and columns are labelled by their positions.
  expect_identical(reliability_data(matrix(c("1|2", "2", NA, "3"), 2), "ordinal", sep = "|"),
                   reliability_data(data.frame(unit = c(1L, 1L, 1L, 2L), coder = c(1L, 1L, 2L, 2L),
                                               value = c(1, 2, 2, 3)),
                                    "ordinal"))
})

test_that("wide columns of different kinds are read together", {
  long <- data.frame(unit = rep(1:3, each = 3), coder = rep(c("a", "b", "c"), 3),
                     value = c(1, 1, 2, 2, 2, 2, 3, 3, 1))
  expected <- reliability_data(long, "interval")
  numbers <- data.frame(a = c(1, 2, 3), b = c(1L, 2L, 3L), c = c(2, 2, 1))
  expect_identical(reliability_data(numbers, "interval", unit = NULL), expected)
  # A numeric column beside a column of strings gives strings of the same numbers.
  mixed <- transform(numbers, b = c("1", "2", "3"))
  expect_identical(reliability_data(mixed, "interval", unit = NULL), expected)
  # A column that is all NA (a coder who coded nothing) goes with any kind.
  silent <- transform(numbers, d = NA)
  expect_identical(reliability_data(silent, "interval", unit = NULL)[c("set_unit", "value")],
                   expected[c("set_unit", "value")])

  # Ordered factors with the same levels keep their order for the ordinal metric.
  ranks <- c("low", "mid", "high")
  ranked <- data.frame(lapply(numbers, function(x) factor(ranks[x], ranks, ordered = TRUE)))
  by_rank <- reliability_data(ranked, "ordinal", unit = NULL)
  expect_identical(by_rank$levels, ranks)
  expect_identical(by_rank$value, expected$value)
})

test_that("empty labels give the empty set and are no categories", {
  topics <- factor(c("tax", "none", "tax", "war"), levels = c("tax", "war", "none"))
  study <- data.frame(unit = c(1, 1, 2, 2), coder = c(1, 2, 1, 2), value = topics)
  flat <- reliability_data(study, "nominal", empty = "none", levels = c("war", "none", "tax"))
  expect_identical(flat$levels, c("war", "tax"))
  expect_identical(flat$set_size, c(1L, 0L, 1L, 1L))
  expect_identical(reliability_data(study, "ordinal", empty = "none", levels = c("war", "tax"))$value,
                   c(2L, 2L, 1L))
  # Numbers name numeric categories, also as text.
  coded <- data.frame(unit = c(1, 1), coder = c(1, 2), value = c(-99, 4))
  expect_identical(reliability_data(coded, "ratio", empty = -99)$set_size, c(0L, 1L))
  expect_identical(reliability_data(coded, "ratio", empty = "-99")$levels, 4)

  # In a table, NA and NaN cells are missing, or with empty = NA empty sets.
  cells <- rbind(c(1, NaN), c(2, 3))
  expect_identical(reliability_data(cells, "interval")$set_size, c(1L, 1L, 1L))
  expect_identical(reliability_data(cells, "interval", empty = NA)$set_size, c(1L, 1L, 0L, 1L))
  expect_snapshot(error = TRUE,
                  reliability_data(rbind(c("a", "none;b"), c("a", "b")), "nominal", empty = "none"))
})

test_that("only units with two or more sets are pairable and counted", {
  study <- data.frame(unit = c("u2", "u1", "u1", "u1", "u2", "u3"),
                      coder = c("x", "x", "x", "y", "y", "x"),
                      value = c("b", "c", "a", NA, "b", "a"))
  sets <- pairable_unit_sets(reliability_data(study, "nominal", empty = NA))
  counts <- reliability_counts(sets, 3L)
  # u3's set is not pairable and is not counted.
  expect_identical(sets$units, 1:2)
  expect_identical(counts$pairable_sets, 4L)
  expect_identical(counts$frequencies, c(1L, 2L, 1L))
  expect_identical(counts$size_counts, c(1L, 2L, 1L))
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

# `code` evaluated under the collation `locale` where the system has it (the
# tests run under "C"). R's ICU collator, where R has one, follows the
# environment variable.
in_collation <- function(locale, code) {
  collation <- Sys.getlocale("LC_COLLATE")
  variable <- Sys.getenv("LC_COLLATE", NA)
  on.exit({
    if (is.na(variable)) Sys.unsetenv("LC_COLLATE") else Sys.setenv(LC_COLLATE = variable)
    Sys.setlocale("LC_COLLATE", collation)
  })
  Sys.setenv(LC_COLLATE = locale)
  suppressWarnings(Sys.setlocale("LC_COLLATE", locale))
  code
}

test_that("labels are keyed as sort() and match() key them, whichever way is taken", {
  native <- c("caf\u00e9", "zebra", "\u00e9t\u00e9", "apple")
  Encoding(native) <- "unknown"
  cases <- list(
    counted_integers = c(5L, 3L, NA, 3L, 9L, -2L),
    counted_whole_doubles = c(4, 1, 1, 1e5, -0, NA),
    far_integers = c(10L^(0:9), 7L),
    lowest_integers = c(2L, 0L, 1L) - .Machine$integer.max,
    fractions = c(0.1 + 0.2, 0.3, 1 / 3, 0.3),
    byte_order_strings = c("u10", "u9", "u10", "a", NA),
    collated_strings = c("b", "B", "a", "_x", "A", "b"),
    native_strings = native[c(1, 2, 3, 4, 1)],
    dates = as.Date("2024-03-01") - c(3, 1, 3, 200),
    logicals = c(TRUE, FALSE, TRUE)
  )
  for (collation in c("C", "C.UTF-8")) for (name in names(cases)) {
    labels <- cases[[name]]
    in_collation(collation, {
      sorted <- sort(unique(labels))
      expect_identical(label_keys(labels), list(labels = sorted, key = match(labels, sorted)),
                       info = paste(name, collation))
    })
  }
})

test_that("the distinct values of a long column come as unique() and match() give them", {
  n <- 70000
  few_then_more <- rep(c("b", "a"), length.out = n)
  few_then_more[c(66000, 67000, 69000)] <- c("c", NA, "a​b")
  columns <- list(few = rep(c("y", NA, "x"), length.out = n), few_then_more = few_then_more,
                  many = sprintf("u%05d", with_seed(1, sample(n))), short = c("b", NA, "a", "b"))
  for (name in names(columns)) {
    x <- columns[[name]]
    expect_identical(distinct_values(x), list(values = unique(x), index = match(x, unique(x))),
                     info = name)
  }
})

# The long form of a coders x units matrix of set cells ("1;4", "" the empty
# set, NA not coded): one row per unit, coder and category, "none" for the
# empty set.
long_set_rows <- function(cells) {
  coded <- which(!is.na(cells))
  categories <- strsplit(ifelse(cells[coded] == "", "none", cells[coded]), ";")
  cell <- rep(coded, lengths(categories))
  data.frame(unit = colnames(cells)[(cell - 1) %/% nrow(cells) + 1],
             coder = rownames(cells)[(cell - 1) %% nrow(cells) + 1],
             value = unlist(categories))
}

test_that("data give one study whatever the order of their rows and columns", {
  cells <- random_study_cells(seed = 7, coders = 4, units = 30)
  rownames(cells) <- c("d", "b", "c", "a")
  study <- reliability_data(cells, "interval", empty = "")
  long <- long_set_rows(cells)
  in_order <- order(long$unit, long$coder, long$value)
  orders <- list(given = seq_len(nrow(long)), sorted = in_order, reversed = rev(in_order),
                 shuffled = with_seed(3, sample(nrow(long))),
                 sets_in_order = order(long$unit, long$coder, long$value, method = "radix",
                                       decreasing = c(FALSE, FALSE, TRUE)))
  for (name in names(orders)) {
    expect_identical(reliability_data(long[orders[[name]], ], "interval", empty = "none"),
                     study, info = name)
  }
  wide <- data.frame(unit = colnames(cells), t(cells)[, c("c", "a", "d", "b")])
  expect_identical(reliability_data(wide, "interval", empty = ""), study)
  shuffled_columns <- cells[, with_seed(4, sample(ncol(cells)))]
  expect_identical(reliability_data(shuffled_columns, "interval", empty = ""), study)
})

test_that("studies of very many cells or categories give the sets built by hand", {
  # Unit i is coded by coder i alone, units 1..10 with a second category and
  # unit 11 with the empty set (-1): the units x coders cells outnumber the
  # integers, and with as many categories as units, cell and category make
  # no exact double.
  diagonal <- function(n, category) {
    x <- category
    y <- max(x) + 1
    x[11] <- -1
    rows <- with_seed(1, sample(n + 10))
    long <- data.frame(unit = c(1:n, 1:10), coder = c(1:n, 1:10), value = c(x, rep(y, 10)))[rows, ]
    levels <- sort(unique(c(x[-11], y)))
    expected <- list(units = 1:n, coders = 1:n, levels = levels, values = as.numeric(seq_along(levels)),
                     set_unit = 1:n, set_coder = 1:n,
                     set_size = c(rep(2L, 10), 0L, rep(1L, n - 11)),
                     value = c(rbind(match(x[1:10], levels), length(levels)),
                               match(x[12:n], levels)))
    expect_identical(reliability_data(long, "nominal", empty = -1), expected, info = format(n))
  }
  diagonal(2000, seq_len(2000) * 2)
  diagonal(50000, rep(1:3, length.out = 50000))
  diagonal(3e5, seq_len(3e5) / 3)
})

test_that("a category given twice in a cell counts once, beside labels the collation ties with it", {
  # "ab" and "a<U+200B>b" (with a zero-width space) are two categories, which
  # the collation of C.UTF-8 sorts as equal.
  read <- function(values) {
    long <- data.frame(unit = 1, coder = c("x", "y"))
    long$value <- values
    in_collation("C.UTF-8", suppressWarnings(reliability_data(long, "nominal")))
  }
  once <- read(c("ab; a\u200bb", "ab"))
  expect_identical(once$set_size, c(2L, 1L))
  expect_identical(read(c("ab; a\u200bb;ab; a\u200bb", "ab")), once)
  expect_identical(read(list(c("ab", "a\u200bb", "ab", "a\u200bb"), "ab")), once)
})

test_that("a number in `empty` names the empty set of a factor's label without a warning", {
  coded <- data.frame(unit = c(1, 1, 2, 2), coder = c(1, 2, 1, 2), value = c("x", "-99", "y", "x"))
  as_text <- reliability_data(coded, "nominal", empty = -99)
  expect_identical(as_text$set_size, c(1L, 0L, 1L, 1L))
  expect_no_warning(as_factor <- reliability_data(transform(coded, value = factor(value)),
                                                  "nominal", empty = -99))
  expect_identical(as_factor, as_text)
})
