# The long form of coding data: a data frame with one row per unit, coder and
# category, or per unit and coder with several categories in one cell
# (separated by `sep`, as in the cells of a table), or a list column of
# vectors. A unit and coder with no row, or with only NA (or blank)
# categories, was not coded.

# The records of flat_study() from a long data frame, one per category of
# each row; blank categories are NA unless `keep_blank`. A category given
# twice in one cell counts once, but rows that repeat a unit, coder and
# category stay an error in flat_study(). Rows with one category each, the
# usual case, are their own records: no column is copied.
long_records <- function(data, unit, coder, value, sep, keep_blank) {
  category <- data[[value]]
  check_category_column(category, value)
  units <- row_labels(data[[unit]], unit)
  coders <- row_labels(data[[coder]], coder)
  records <- list(units = units$labels, coders = coders$labels,
                  cell = cell_numbers(units$key, coders$key, length(units$labels),
                                      length(coders$labels)),
                  row = seq_len(nrow(data)))
  place <- function(i) record_place(records, i)
  if (is.list(category)) {
    cells <- list_cell_categories(category, place, sep, keep_blank)
  } else {
    cells <- cell_categories(category, sep, place, keep_blank, numbers_as_text = FALSE,
                             text_place = function(i) sprintf("in row %d of column '%s'", i, value))
    if (length(cells$cell) > length(category)) {
      once <- !repeated_in_cell(cells$cell, cells$category)
      cells <- list(categories = cells$categories, category = cells$category[once],
                    cell = cells$cell[once])
    }
  }
  if (length(cells$cell) != length(category) || !is.null(cells$empty_set)) {
    records$cell <- records$cell[cells$cell]
    records$row <- cells$cell
  }
  records$categories <- cells$categories
  records$category <- cells$category
  records$empty_set <- cells$empty_set
  records
}

# The sorted unit or coder labels of a long data frame and the position of
# each row's among them. Rows repeat a few labels, so strings are trimmed and
# checked once per distinct label; on an error the whole column is checked
# again, so that the message names the rows of the data.
row_labels <- function(labels, column) {
  plain <- function(labels) column_labels(labels, column, "labels", "needs a unit and a coder")
  if (!is.character(labels)) return(label_keys(plain(labels)))
  distinct <- distinct_values(labels)
  text <- tryCatch(plain(distinct$values), error = function(e) plain(labels))
  # Labels that trimming left as they were are still distinct.
  if (identical(text, distinct$values)) {
    return(sorted_keys(list(labels = text, key = distinct$index, sorted = FALSE)))
  }
  keyed <- distinct_labels(text)
  keyed$key <- keyed$key[distinct$index]
  sorted_keys(keyed)
}
