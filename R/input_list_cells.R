# Sets given as R vectors: a list matrix, list columns of a wide data frame
# (one vector per unit and coder), or a list column of values in a long data
# frame. Each vector is one set, read by the rules of the other forms: an NA
# cell (or one of NAs only) was not coded, NA beside categories is dropped, a
# vector of length 0 (character(0), NULL) is the empty set, labels in `empty`
# stand for it, and numbers keep their exact values. The cells become the
# records that string cells give (see cell_categories()), so that every form
# of the same codings gives the same study.

# Whether a table's cell columns hold sets as vectors.
has_list_column <- function(columns) {
  any(vapply(columns, is.list, NA))
}

# The cells of the columns of a wide data frame with list columns, as one
# list, column after column; the cells of atomic columns are whole sets of
# one category each, not split at `sep`.
list_table_cells <- function(columns) {
  unlist(lapply(columns, as.list), recursive = FALSE, use.names = FALSE)
}

# The categories of list cells, as cell_categories() gives them for string
# cells: `categories` and, for each value, `category`, its position among
# them (NA for a cell that is the empty set), `empty_set` (whether a record
# is such an empty set) and `cell`, the cell of each category. Labels are
# trimmed, and blank ones are not coded unless `keep_blank`, as in string
# cells; a category given twice in a cell counts once. `place(i)` names cell
# i in messages. Labels are never split, but labels that hold `sep`, "," or
# "|" give a warning (warn_joined_labels()).
list_cell_categories <- function(cells, place, sep, keep_blank) {
  sizes <- lengths(cells)
  cell <- rep.int(seq_along(cells), sizes)
  category <- list_cell_values(cells, sizes, place)
  check_text(category, function(i) paste("at", place(cell[i])))
  category <- plain_labels(category, keep_blank)
  if (is.character(category) || is.factor(category)) {
    warn_joined_labels(unique(as.character(category)), sep)
  }
  keyed <- distinct_labels(category)
  once <- !repeated_in_cell(cell, keyed$key)
  empty <- which(sizes == 0L)
  list(categories = keyed$labels,
       category = c(keyed$key[once], rep(NA_integer_, length(empty))),
       empty_set = rep(c(FALSE, TRUE), c(sum(once), length(empty))),
       cell = c(cell[once], empty))
}

# The values of all cells in one vector, cell after cell. As for the columns
# of a table (see table_cells()): numbers if every cell holds numbers, a
# factor if every cell is a factor, else strings; cells of NAs alone go with
# any kind.
list_cell_values <- function(cells, sizes, place) {
  kinds <- rep("none", length(cells))
  filled <- which(sizes > 0L)
  kinds[filled] <- vapply(cells[filled], column_kind, "")
  check_list_cell_kinds(kinds, cells, place)
  present <- unique(kinds[kinds != "none"])
  if (length(present) == 1L && present == "factor") return(list_factor_values(cells, kinds, sizes))
  # No value at all (no rows, or only empty sets) is no label, not NULL.
  if (!length(present)) return(rep(NA, sum(sizes)))
  if (length(present) == 1L) return(unlist(cells, use.names = FALSE))
  values <- rep(NA_character_, sum(sizes))
  kind_of_value <- rep.int(kinds, sizes)
  for (kind in present) {
    values[kind_of_value == kind] <- label_text(unlist(cells[kinds == kind], use.names = FALSE))
  }
  values
}

# Factor cells joined into one factor with the union of their levels, ordered
# when all of them are ordered with the same levels; cells of NAs alone are NA.
list_factor_values <- function(cells, kinds, sizes) {
  factors <- kinds == "factor"
  joined <- unlist(cells[factors], use.names = FALSE)
  if (all(vapply(cells[factors], is.ordered, NA)) &&
      length(unique(lapply(cells[factors], levels))) == 1L) {
    class(joined) <- c("ordered", "factor")
  }
  codes <- rep(NA_integer_, sum(sizes))
  codes[rep.int(factors, sizes)] <- as.integer(joined)
  structure(codes, levels = levels(joined), class = class(joined))
}

# Whether each category repeats an earlier category of the same cell; both
# are positions (see distinct_labels()), so equal numbers are equal
# categories (NA repeats nothing).
repeated_in_cell <- function(cell, category) {
  sorted <- order(cell, category, method = "radix")
  same_cell <- cell[sorted][-1L] == cell[sorted][-length(sorted)]
  same_value <- category[sorted][-1L] == category[sorted][-length(sorted)]
  repeated <- logical(length(cell))
  repeated[sorted[-1L]] <- same_cell & same_value %in% TRUE
  repeated
}
