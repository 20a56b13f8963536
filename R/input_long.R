# The long form of coding data: a data frame with one row per unit, coder and
# category. A unit and coder with no row, or with only NA (or blank)
# categories, was not coded.

# The records of flat_study() from a long data frame, one per row; blank
# categories are NA unless `keep_blank`.
long_records <- function(data, unit, coder, value, keep_blank) {
  category <- data[[value]]
  if (!is.list(category) && !is_label_vector(category)) {
    abort(paste("column '%s' must hold categories (numbers, strings or a factor),",
                "not an object of class %s"), value, quote_all(class(category)))
  }
  units <- row_labels(data[[unit]], unit)
  coders <- row_labels(data[[coder]], coder)
  check_text(category, function(i) sprintf("in row %d of column '%s'", i, value))
  records <- list(units = units$labels, coders = coders$labels, unit = units$key,
                  coder = coders$key, category = category, row = seq_len(nrow(data)))
  if (is.list(category)) return(long_list_records(records, keep_blank))
  records$category <- plain_labels(category, keep_blank)
  records
}

row_labels <- function(labels, column) {
  label_keys(column_labels(labels, column, "labels", "needs a unit and a coder"))
}

# The records of a long data frame whose value column is a list: one record
# per value of each row's vector.
long_list_records <- function(records, keep_blank) {
  sets <- list_cell_categories(records$category, function(i) sprintf("row %d", i), keep_blank)
  records$unit <- records$unit[sets$cell]
  records$coder <- records$coder[sets$cell]
  records$row <- records$row[sets$cell]
  records$category <- sets$category
  records$empty_set <- sets$empty_set
  records
}
