# The table forms of coding data: a matrix or a wide data frame with one row
# or one column per coder. Each cell holds the set of one unit and coder: a
# number, a factor label, or a string of categories separated by `sep`. NA
# and blank cells were not coded.

# The records of flat_study() from a table. `coders_in` says whether the
# coders are the rows or the columns; NULL means the rows of a matrix (the
# coders x units reliability matrix) and the columns of a data frame (whose
# rows are units). A data frame's column named by `unit` (by `coder` when the
# coders are rows) labels its rows and holds no cells; when that argument is
# NULL the row names do. Unnamed rows and columns are labelled by their
# positions. Blank cells are not coded unless `keep_blank`.
table_records <- function(data, unit, coder, sep, coders_in, keep_blank) {
  if (is.null(coders_in)) coders_in <- if (is.matrix(data)) "rows" else "columns"
  table <- if (is.matrix(data)) matrix_table(data) else frame_table(data, unit, coder, coders_in)
  roles <- if (coders_in == "rows") c("coder", "unit") else c("unit", "coder")
  row_what <- if (is.null(table$label_column)) {
    sprintf("%s (row) names", roles[1])
  } else {
    sprintf("labels in column '%s'", table$label_column)
  }
  rows <- margin_keys(table$row_labels, row_what)
  columns <- margin_keys(table$column_labels, sprintf("%s (column) names", roles[2]))
  by_rows <- coders_in == "rows"
  units <- if (by_rows) columns else rows
  coders <- if (by_rows) rows else columns
  n_rows <- length(rows$key)
  # The row and column of table cell i, and the unit and coder they stand for.
  row_of <- function(i) rows$key[(i - 1) %% n_rows + 1]
  column_of <- function(i) columns$key[(i - 1) %/% n_rows + 1]
  place <- function(i) {
    unit_coder_place(units$labels[if (by_rows) column_of(i) else row_of(i)],
                     coders$labels[if (by_rows) row_of(i) else column_of(i)])
  }
  text_place <- function(i) paste("at", place(i))
  cells <- if (is.list(table$cells)) {
    list_cell_categories(table$cells, place, sep, keep_blank)
  } else {
    cell_categories(table$cells, sep, place, keep_blank, table$numbers_as_text, text_place)
  }
  list(units = units$labels, coders = coders$labels,
       cell = table_cell_numbers(rows$key, columns$key, by_rows, cells$cell),
       categories = cells$categories, category = cells$category, empty_set = cells$empty_set,
       row = NULL)
}

# The number of the unit-coder cell (see cell_numbers()) of table cells
# `cell`, counted column after column, from the positions of the table's row
# and column labels among the sorted labels. The cells of a table with coders
# in rows whose labels are in order (as unnamed rows and columns are) are
# numbered as the flat study numbers them.
table_cell_numbers <- function(row_key, column_key, coders_in_rows, cell) {
  # Keys are permutations: one in order is 1, 2, ...
  if (coders_in_rows && !is.unsorted(row_key) && !is.unsorted(column_key)) return(cell)
  if (coders_in_rows) {
    numbers <- cell_numbers(rep(column_key, each = length(row_key)),
                            rep.int(row_key, length(column_key)),
                            length(column_key), length(row_key))
  } else {
    numbers <- cell_numbers(rep.int(row_key, length(column_key)),
                            rep(column_key, each = length(row_key)),
                            length(row_key), length(column_key))
  }
  numbers[cell]
}

# A table is its cells, column after column, the labels of its rows and
# columns, and the column that holds the row labels (NULL when the row names
# or positions label the rows).
matrix_table <- function(data) {
  check_matrix_type(data)
  list(cells = as.vector(data), row_labels = positions_or(rownames(data), nrow(data)),
       column_labels = positions_or(colnames(data), ncol(data)), label_column = NULL,
       numbers_as_text = FALSE)
}

frame_table <- function(data, unit, coder, coders_in) {
  label_column <- if (coders_in == "rows") coder else unit
  holds_cells <- names(data) != (if (is.null(label_column)) "" else label_column)
  check_cell_columns(holds_cells, data, coders_in)
  columns <- unclass(data)[holds_cells]
  if (is.null(label_column)) warn_label_like_column(columns, coders_in)
  cells <- if (has_list_column(columns)) list_table_cells(columns) else table_cells(columns, nrow(data))
  list(cells = cells,
       row_labels = wide_row_labels(data, label_column,
                                    if (coders_in == "rows") "coder" else "unit"),
       column_labels = names(data)[holds_cells], label_column = label_column,
       numbers_as_text = mixes_numbers_and_text(columns))
}

# Without a label column, the row names label the rows, and every column is
# a coder's (a unit's, with coders in rows). A column with a different value
# in every row, none of which any other column holds, is most likely an id
# column of a table without row names (a tibble, a data.table) and would
# silently count as one more coder.
warn_label_like_column <- function(columns, coders_in) {
  n_rows <- length(columns[[1L]])
  if (length(columns) < 2L || n_rows < 5L) return(invisible())
  # Only a column of distinct values can be such a column, which few coders'
  # columns are: their labels are written as text only then.
  distinct <- vapply(columns, function(column) {
    is_label_vector(column) && !anyNA(column) && !anyDuplicated(column)
  }, NA)
  if (!any(distinct)) return(invisible())
  texts <- lapply(columns, function(column) {
    if (is_label_vector(column)) trim_spaces(label_text(column))
  })
  labels_rows <- vapply(seq_along(texts), function(i) {
    text <- texts[[i]]
    !is.null(text) && !anyNA(text) && all(nzchar(text)) && !anyDuplicated(text) &&
      !any(text %in% unlist(texts[-i], use.names = FALSE))
  }, NA)
  if (!any(labels_rows)) return(invisible())
  argument <- if (coders_in == "rows") "coder" else "unit"
  column <- names(columns)[which(labels_rows)[1L]]
  warn("tessary_label_column_warning",
       sprintf(paste("column '%s' has a different value in each of the %d rows, as %s",
                     "labels have, and is read as the codings of a %s; if it labels the",
                     "%ss, give %s = \"%s\""),
               column, n_rows, argument, if (coders_in == "rows") "unit" else "coder",
               argument, argument, column))
}

# Whether the cells of a wide data frame mix number columns with string or
# factor columns, so that table_cells() writes the numbers as text.
mixes_numbers_and_text <- function(columns) {
  kinds <- vapply(columns, column_kind, "")
  any(kinds %in% c("number", "logical")) && any(kinds %in% c("string", "factor"))
}

positions_or <- function(labels, n) {
  if (is.null(labels)) seq_len(n) else labels
}

# The sorted labels of a margin and the position of each row or column among
# them (see label_keys()).
margin_keys <- function(labels, what) {
  check_margin_labels(labels, what)
  keys <- label_keys(labels)
  check_margin_unique(keys, labels, what)
  keys
}

# The cells of a wide data frame's columns as one vector, column after
# column: numbers if every column holds numbers, a factor if every column is
# a factor, else strings (numbers written with the digits that read back
# exactly). Columns that are all NA, as read.csv() gives for a coder who coded
# nothing, go with any kind.
table_cells <- function(columns, n_rows) {
  kinds <- vapply(columns, column_kind, "")
  check_column_kinds(kinds, columns)
  present <- unique(kinds[kinds != "none"])
  if (identical(present, "factor")) return(factor_cells(columns, kinds == "factor", n_rows))
  if (length(present) <= 1L) return(unlist(columns, use.names = FALSE))
  cells <- rep(NA_character_, n_rows * length(columns))
  for (kind in present) {
    at <- which(kinds == kind)
    cells[cell_positions(at, n_rows)] <- label_text(unlist(columns[at], use.names = FALSE))
  }
  cells
}

column_kind <- function(column) {
  if (is.factor(column)) return("factor")
  if (!is_label_vector(column) || is.object(column)) return("other")
  if (all(is.na(column))) return("none")
  switch(typeof(column), logical = "logical", character = "string", "number")
}

# Factor columns joined into one factor with the union of their levels; it is
# ordered when all of them are ordered with the same levels.
factor_cells <- function(columns, factors, n_rows) {
  joined <- unlist(columns[factors], use.names = FALSE)
  level_sets <- unique(lapply(columns[factors], levels))
  if (length(level_sets) == 1L && all(vapply(columns[factors], is.ordered, NA))) {
    class(joined) <- c("ordered", "factor")
  }
  if (all(factors)) return(joined)
  codes <- rep(NA_integer_, n_rows * length(columns))
  codes[cell_positions(which(factors), n_rows)] <- as.integer(joined)
  structure(codes, levels = levels(joined), class = class(joined))
}

# The positions of the cells of columns `at` in the cells of the table.
cell_positions <- function(at, n_rows) {
  as.vector(outer(seq_len(n_rows), (at - 1) * n_rows, "+"))
}
