# Which form a data frame of coding data is. The form is read from the column
# names alone and never guessed: a frame whose columns match no form is an
# error that says how to name them, because reading an export of another
# shape as some form gives a wrong alpha without a word.

# "long" when `data` holds the columns named by `unit`, `coder` and `value`;
# "wide" when it holds the column that labels its rows (`unit`, or `coder`
# when `coders_in` is "rows"), or when that argument is NULL (the row names
# label the rows). A frame that holds the coder or the value column but not
# all three, or none of the columns named, is an error.
data_frame_form <- function(data, unit, coder, value, coders_in) {
  columns <- c(unit = unit, coder = coder, value = value)
  check_unique_columns(data, columns)
  present <- columns %in% names(data)
  if (length(columns) == 3L && all(present)) {
    check_long_without_coders_in(coders_in, columns)
    return("long")
  }
  if (is.null(coders_in)) check_long_columns_complete(data, columns, present)
  by_rows <- identical(coders_in, "rows")
  label <- if (by_rows) coder else unit
  if (is.null(label) || label %in% names(data)) return("wide")
  refuse_unknown_form(data, columns, by_rows)
}

# The row labels of a wide data frame: its column `label_column`, which holds
# one label per row, or without it the row names (positions when automatic).
wide_row_labels <- function(data, label_column, role) {
  if (is.null(label_column)) {
    if (.row_names_info(data) < 0L) return(seq_len(nrow(data)))
    return(rownames(data))
  }
  labels <- column_labels(data[[label_column]], label_column, paste(role, "labels"),
                          paste("of a wide data frame needs its", role))
  check_one_row_each(labels, role)
  labels
}
