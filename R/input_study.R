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
  if (!is.data.frame(data) && !is.matrix(data)) {
    abort(paste("`data` must be a data frame (long, or one column per coder) or a matrix,",
                "not an object of class %s"), quote_all(class(data)))
  }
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

# Builds the flat study from records: parallel vectors `unit` and `coder`
# (positions in the labels `units` and `coders`), `category`, `empty_set`
# (records that are an empty set given as a vector of length 0; NULL where
# the form has none) and `row` (the data frame row of each record; NULL for
# tables).
flat_study <- function(records, metric, levels, empty) {
  place <- function(i) record_place(records, i)
  # Each distinct category is looked at once: whether it is an empty label,
  # and its value.
  category <- records$category
  first_seen <- which(!duplicated(category))
  distinct <- category[first_seen]
  code <- if (is.factor(category)) {
    match(as.integer(category), as.integer(distinct))
  } else {
    match(category, distinct)
  }
  empty_label <- is_empty_label(distinct, empty)
  warn_label_slips(distinct[!empty_label & !is.na(distinct)], distinct[empty_label], empty)
  named <- which(!empty_label & !is.na(distinct))
  scale <- category_scale(without_empty_labels(distinct[named], empty), metric,
                          without_empty_labels(levels, empty),
                          function(i) place(first_seen[named[i]]))
  value_of <- integer(length(distinct))
  value_of[named] <- scale$index
  marker <- empty_label[code]
  # Sets given as vectors of length 0 are empty sets without a label.
  if (!is.null(records$empty_set)) marker <- marker | records$empty_set
  coded <- which(marker | !is.na(category))

  # The coded records sorted by unit, coder and value (0 for an empty-set
  # marker); a set is a run of one unit-coder cell. The cell number is a
  # double, exact far beyond any data R can hold.
  cell <- (records$unit[coded] - 1) * length(records$coders) + records$coder[coded]
  value <- value_of[code[coded]]
  record <- coded
  # Data in unit and coder order, as most files are, need no sort; the key
  # that tells is exact while it stays below 2^52.
  levels_after <- length(scale$levels) + 1
  in_order <- length(records$units) * as.numeric(length(records$coders)) * levels_after < 2^52 &&
    !is.unsorted(cell * levels_after + value)
  if (!in_order) {
    sorted <- order(cell, value)
    record <- coded[sorted]
    cell <- cell[sorted]
    value <- value[sorted]
  }
  first <- cell != c(0, cell)[seq_along(cell)]
  repeated <- !first & value == c(-1L, value)[seq_along(value)]
  if (any(repeated)) {
    if (!is.null(records$row)) {
      repeated_rows_error(records, record, cell, value, which(repeated)[1], scale$levels)
    }
    # A table cell that lists a category twice holds it once.
    record <- record[!repeated]
    value <- value[!repeated]
    first <- first[!repeated]
  }
  set <- cumsum(first)
  in_set <- value > 0L
  set_size <- tabulate(set[in_set], sum(first))
  conflict <- which(!in_set & set_size[set] > 0L)
  if (length(conflict)) {
    at <- record[conflict[1]]
    abort("%s has both the empty set (%s) and categories; give one or the other",
          place(at), show_label(category[at]))
  }
  starts <- record[first]
  list(units = records$units, coders = records$coders,
       levels = scale$levels, values = scale$values,
       set_unit = records$unit[starts], set_coder = records$coder[starts],
       set_size = set_size, value = value[in_set])
}

# Rows of a long data frame that repeat a unit, coder and category are an
# error, not collapsed: they are most often rows joined or pasted twice.
# `at` is the position of a repeat among the sorted records, and `record`
# the record at each position.
repeated_rows_error <- function(records, record, cell, value, at, levels) {
  same <- record[cell == cell[at] & value == value[at]]
  what <- if (value[at] == 0L) {
    sprintf("the empty set (%s)", show_label(records$category[record[at]]))
  } else {
    sprintf("category '%s'", label_text(levels[value[at]]))
  }
  abort("rows %s of `data` repeat unit '%s', coder '%s' with %s; give each row once",
        paste(sort(records$row[same]), collapse = ", "),
        label_text(records$units[records$unit[record[at]]]),
        label_text(records$coders[records$coder[record[at]]]), what)
}
