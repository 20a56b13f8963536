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
    if (!is.null(coders_in)) {
      abort(paste("`coders_in` is for tables; `data` is a long data frame",
                  "(it has the columns %s), so leave `coders_in` NULL"), quote_all(columns))
    }
    return("long")
  }
  if (is.null(coders_in) && any(present[names(columns) != "unit"])) {
    abort(paste("`data` has no column %s. A long data frame needs the columns named by",
                "`unit`, `coder` and `value` (now %s), one row per unit, coder and category;",
                "name yours with unit = \"...\", coder = \"...\", value = \"...\". A table",
                "has one column per coder and may have a unit column. The columns of `data`",
                "are %s."),
          quote_all(columns[!present]), quote_all(columns), quote_all(names(data)))
  }
  by_rows <- identical(coders_in, "rows")
  label <- if (by_rows) coder else unit
  if (is.null(label) || label %in% names(data)) return("wide")
  argument <- if (by_rows) "coder" else "unit"
  abort(paste("`data` has none of the columns %s, so its form is unknown. A long data frame",
              "(one row per unit, coder and category) names its three columns:",
              "unit = \"...\", coder = \"...\", value = \"...\". A wide data frame (one row",
              "per %s, one column per %s) names its %s column with %s = \"...\", or gives",
              "%s = NULL to take the %ss from the row names (by position when they are",
              "automatic). The columns of `data` are %s."),
        quote_all(columns), argument, if (by_rows) "unit" else "coder", argument, argument,
        argument, argument, quote_all(names(data)))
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
  if (anyDuplicated(labels)) {
    first <- labels[which(labels %in% labels[duplicated(labels)])[1]]
    abort(paste("%s '%s' is in rows %s of `data`, but a wide data frame has one row per %s.",
                "For a long data frame (one row per unit, coder and category), name its",
                "columns with coder = \"...\" and value = \"...\"."),
          role, label_text(first), show_value(which(labels == first)), role)
  }
  labels
}
