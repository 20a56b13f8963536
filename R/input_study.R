# Turns the user's coding data into the flat study on which the coefficient
# is computed: every set of categories that a coder gave a unit, as parallel
# vectors built over the whole data at once.

# `data` is a long data frame (one row per unit, coder and category; see
# long_records()) or a table, a matrix or a wide data frame with a row or a
# column per coder (see table_records()). NA is never a category: it marks
# what was not coded, unless `empty` holds NA; so is a blank label ("" or only
# white space), unless `empty` holds "". The labels in `empty` give the empty
# set. Returns a list:
#   units, coders   the unit and coder labels, sorted (see label_keys());
#   levels, values  the categories in value order and the number each value
#                   stands for (see category_scale());
#   set_unit, set_coder  for each set, that is each coded unit-coder cell
#                   (empty sets included), its unit and coder; the sets are
#                   sorted by unit, then by coder;
#   set_size        the number of distinct values of each set (0: empty);
#   value           the values 1..n of all sets, set after set, increasing
#                   within each set.
# A unit and coder without a set were not coded (missing).
reliability_data <- function(data, metric, unit = "unit", coder = "coder",
                             value = "value", levels = NULL, sep = ";",
                             empty = NULL, coders_in = NULL) {
  check_column_names(list(unit = unit, coder = coder, value = value))
  check_sep(sep)
  check_empty(empty)
  if (!is.null(coders_in)) coders_in <- match_choice(coders_in, c("rows", "columns"), "coders_in")
  data <- without_integer64(data)
  check_data_class(data)
  keep_blank <- blank_is_empty(empty)
  empty <- plain_labels(empty, keep_blank = TRUE)
  levels <- plain_labels(levels, keep_blank = TRUE)
  records <- if (is.data.frame(data) &&
                 data_frame_form(data, unit, coder, value, coders_in) == "long") {
    long_records(data, unit, coder, value, sep, keep_blank)
  } else {
    table_records(data, unit, coder, sep, coders_in, keep_blank)
  }
  flat_study(records, metric, levels, empty)
}

# Builds the flat study from records: the sorted labels `units` and `coders`;
# for each record `cell`, the number of its unit-coder cell (see
# cell_numbers()), and `category`, the position of its category among the
# distinct categories `categories` (NA: not coded); `empty_set` (records that
# are an empty set given as a vector of length 0; NULL where the form has
# none) and `row` (the data frame row of each record; NULL for tables).
flat_study <- function(records, metric, levels, empty) {
  place <- function(i) record_place(records, i)
  # Each distinct category is looked at once: whether it is an empty label,
  # and its value.
  categories <- records$categories
  empty_label <- is_empty_label(categories, empty)
  warn_label_slips(categories[!empty_label], categories[empty_label], empty)
  named <- which(!empty_label)
  found <- list(record = function(i) match(named[i], records$category), place = place)
  scale <- category_scale(without_empty_labels(categories[named], empty), metric,
                          without_empty_labels(levels, empty), found)

  # The value of each record: 1..n, 0 for the empty set, NA when not coded.
  value_of <- integer(length(categories))
  value_of[named] <- scale$index
  value <- if (identical(value_of, seq_along(categories))) {
    records$category
  } else {
    value_of[records$category]
  }
  if (anyNA(empty) && anyNA(value)) value[is.na(value)] <- 0L
  if (!is.null(records$empty_set)) value[records$empty_set] <- 0L
  cell <- records$cell
  record <- NULL
  if (anyNA(value)) {
    # The coded records, those with a value; which() passes over NA.
    record <- which(value >= 0L)
    cell <- cell[record]
    value <- value[record]
  }
  # The records at positions i of `cell` and `value`, which leave out records
  # and put them in order below; `record` is NULL while position i is record i.
  record_at <- function(i) if (is.null(record)) i else record[i]

  # The records in cell and value order (each set is a run of one cell),
  # sorted only where they are not in it already, as most data are.
  sorted <- cell_value_order(cell, value, length(scale$levels))
  if (!is.null(sorted$order)) {
    record <- record_at(sorted$order)
    cell <- sorted$cell
    value <- sorted$value
  }
  if (sorted$repeats) {
    repeated <- repeated_records(cell, value)
    if (!is.null(records$row)) {
      refuse_repeated_rows(records, record_at, cell, value, repeated[1], scale$levels)
    }
    # A table cell that lists a category twice holds it once.
    kept <- -repeated
    record <- record_at(seq_along(cell))[kept]
    cell <- cell[kept]
    value <- value[kept]
  }
  sets <- cell_runs(cell, as.double(length(records$units)) * length(records$coders))
  set_size <- sets$count
  if (length(value) && min(value) == 0L) {
    # An empty set is the first record of its cell and must be its only one.
    empty_at <- which(value == 0L)
    of_set <- match(cell[empty_at], sets$cell)
    check_empty_alone(records, record_at(empty_at[sets$count[of_set] > 1L]), place)
    set_size[of_set] <- 0L
    value <- value[value > 0L]
  }
  list(units = records$units, coders = records$coders,
       levels = scale$levels, values = scale$values,
       set_unit = cell_unit(sets$cell, length(records$coders)),
       set_coder = cell_coder(sets$cell, length(records$coders)),
       set_size = set_size, value = value)
}

# The number of each unit-coder cell, from the positions of its unit and
# coder among the sorted labels: (unit - 1) * coders + coder, so that cells
# in unit and then coder order have increasing numbers. Integers where every
# number fits, else doubles (exact far beyond any data R can hold).
cell_numbers <- function(unit, coder, n_units, n_coders) {
  if (as.double(n_units) * n_coders <= .Machine$integer.max) {
    (unit - 1L) * as.integer(n_coders) + coder
  } else {
    (unit - 1) * n_coders + coder
  }
}

# The unit and the coder of cells numbered by cell_numbers().
cell_unit <- function(cell, n_coders) {
  as.integer((cell - 1L) %/% n_coders + 1L)
}

cell_coder <- function(cell, n_coders) {
  as.integer((cell - 1L) %% n_coders + 1L)
}

# The records in cell and value order (values 0..n_values): `cell` and
# `value` so ordered, `order` the position of each among the records given
# (NULL when they were in that order already, which one pass over them
# tells) and `repeats`, whether two records have the same cell and value.
# Cell and value make one exact number, where it fits in a double, so that
# one radix sort orders them.
cell_value_order <- function(cell, value, n_values) {
  in_order <- list(order = NULL, cell = cell, value = value, repeats = FALSE)
  # Records of distinct cells in increasing order are sets of one value each.
  if (!is.unsorted(cell, strictly = TRUE)) return(in_order)
  span <- n_values + 1L
  keys <- (max(cell) + 1) * span
  key <- if (is.integer(cell) && keys <= .Machine$integer.max) {
    cell * span + value
  } else if (keys <= 2^53) {
    cell * as.double(span) + value
  }
  if (is.null(key)) {
    order <- order(cell, value, method = "radix")
    cell <- cell[order]
    value <- value[order]
    return(list(order = order, cell = cell, value = value,
                repeats = length(repeated_records(cell, value)) > 0L))
  }
  if (!is.unsorted(key)) {
    in_order$repeats <- is.unsorted(key, strictly = TRUE)
    return(in_order)
  }
  order <- order(key, method = "radix")
  key <- key[order]
  list(order = order, cell = key %/% span, value = as.integer(key %% span),
       repeats = is.unsorted(key, strictly = TRUE))
}

# The positions of the records (in cell and value order) that repeat the cell
# and value of the record before.
repeated_records <- function(cell, value) {
  n <- length(cell)
  which(c(FALSE, cell[-1L] == cell[-n] & value[-1L] == value[-n]))
}

# The cells that hold records and the number of records of each, from the
# records' cells in order: counted in one bin per cell where there are not
# many more cells than records, else from the runs of equal cells.
cell_runs <- function(cell, n_cells) {
  if (!is.unsorted(cell, strictly = TRUE)) {
    return(list(cell = cell, count = rep.int(1L, length(cell))))
  }
  if (n_cells <= min(2 * length(cell) + 1e5, .Machine$integer.max)) {
    count <- tabulate(cell, n_cells)
    held <- which(count > 0L)
    return(list(cell = held, count = count[held]))
  }
  start <- which(c(TRUE, cell[-1L] != cell[-length(cell)]))
  list(cell = cell[start], count = diff(c(start, length(cell) + 1L)))
}

# The category of record i as a label (NA for none).
record_category <- function(records, i) {
  records$categories[records$category[i]]
}
