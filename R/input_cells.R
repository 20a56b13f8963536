# The one rule by which a cell of coding data becomes a set of categories, in
# every form: a cell of a matrix or wide table, and a label cell of a long
# data frame. A string cell lists its categories separated by `sep`, each
# trimmed; a blank cell is not coded; a label in `empty` stands for the empty
# set (see flat_study()). The same codings therefore give the same study in
# every form. Sets given as R vectors follow R/input_list_cells.R.

# The categories of the cells: one per cell of numbers and of a factor whose
# levels are plain categories; a string cell (or factor label) is split at
# `sep` (unless NULL) and each piece trimmed (see plain_labels()). A blank
# cell is NA, not coded, unless `keep_blank`; a separator at the end of a
# cell ends it, as a trailing blank would. Where a frame mixes number and
# string columns (`numbers_as_text`), pieces that read as numbers are written
# as the number columns are, so that 1e5 and "1e+05" are one category.
# Strings that are not valid text are an error at `text_place(i)`, the place
# of cell i (see check_text()). Returns `categories`, the distinct categories
# (see distinct_labels()), and for each category of a cell its position among
# them, `category` (NA: not coded), and its `cell`. A category given twice
# in one cell is given twice here; flat_study() keeps it once.
cell_categories <- function(cells, sep, place, keep_blank, numbers_as_text, text_place) {
  if (is.factor(cells)) check_text(cells, text_place)
  if (is.factor(cells) && !all(is_plain_category(levels(cells), sep))) {
    cells <- as.character(cells)
  }
  if (!is.character(cells)) {
    keyed <- distinct_labels(plain_labels(cells, keep_blank))
    return(list(categories = keyed$labels, category = keyed$key, cell = seq_along(cells)))
  }
  # Each distinct cell is checked, trimmed and split once: a long data frame
  # repeats a few labels over many rows.
  distinct <- distinct_values(cells)
  of_cell <- distinct$index
  distinct <- distinct$values
  if (!all(validEnc(distinct))) check_text(cells, text_place)
  text <- plain_labels(distinct, keep_blank)
  if (is.null(sep)) {
    keyed <- distinct_labels(if (numbers_as_text) number_text(text) else text)
    return(list(categories = keyed$labels, category = keyed$key[of_cell],
                cell = seq_along(cells)))
  }
  warn_other_separator(text, tabulate(of_cell, length(distinct)), sep)
  ends_in_sep <- which(endsWith(text, sep))
  text[ends_in_sep] <- substr(text[ends_in_sep], 1L, nchar(text[ends_in_sep]) - nchar(sep))
  pieces <- strsplit(text, sep, fixed = TRUE)
  # strsplit() gives no piece for "": a blank cell kept as the empty set.
  pieces[!is.na(text) & !nzchar(text)] <- ""
  count <- lengths(pieces)
  piece_of <- rep.int(seq_along(pieces), count)
  piece <- trim_spaces(unlist(pieces, use.names = FALSE))
  broken <- rep(FALSE, length(distinct))
  broken[piece_of[!nzchar(piece) & nzchar(text[piece_of])]] <- TRUE
  after <- trim_spaces(text[ends_in_sep])
  broken[ends_in_sep[!nzchar(after) | endsWith(after, sep)]] <- TRUE
  check_no_empty_pieces(broken, of_cell, cells, sep, place)
  keyed <- distinct_labels(if (numbers_as_text) number_text(piece) else piece)
  if (all(count == 1L)) {
    return(list(categories = keyed$labels, category = keyed$key[of_cell],
                cell = seq_along(cells)))
  }
  cell_count <- count[of_cell]
  cell <- rep.int(seq_along(cells), cell_count)
  first_piece <- cumsum(count) - count
  list(categories = keyed$labels,
       category = keyed$key[first_piece[of_cell][cell] + sequence(cell_count)], cell = cell)
}

# Strings that read as numbers written as label_text() writes numbers.
number_text <- function(x) {
  numbers <- suppressWarnings(as.numeric(x))
  as_number <- !is.na(numbers) & is.finite(numbers)
  x[as_number] <- label_text(numbers[as_number])
  x
}

# Data whose cells never hold `sep` but do hold "," or "|" were most likely
# written with that separator: each such cell would be read as one category.
# `text` are the distinct cells and `times` how often each occurs. The
# warning carries what it found (the `kind` of cells, the `sep` given, the
# `separator` they seem to use, the `count` of cells and an `example`), so
# that the app can say in its own words what to do.
warn_other_separator <- function(text, times, sep) {
  if (any(grepl(sep, text, fixed = TRUE))) return(invisible())
  for (other in setdiff(c(",", "|"), sep)) {
    holding <- grepl(other, text, fixed = TRUE)
    if (any(holding)) {
      slip <- list(kind = "cells", sep = sep, separator = other, count = sum(times[holding]),
                   example = text[which(holding)[1L]])
      warn("tessary_separator_warning",
           sprintf(paste("no cell of `data` holds the separator `sep` = '%s', but %d cells",
                         "hold '%s', such as '%s'; if they list several categories, give",
                         "sep = \"%s\""),
                   sep, slip$count, other, slip$example, other),
           slip)
      return(invisible())
    }
  }
}

# Labels given as the elements of vectors are never split: an element that
# holds a separator (`sep`, "," or "|") was most likely a list of categories
# joined into one string.
warn_joined_labels <- function(labels, sep) {
  for (separator in unique(c(sep, ",", "|"))) {
    holding <- grepl(separator, labels, fixed = TRUE)
    if (any(holding)) {
      slip <- list(kind = "vectors", sep = sep, separator = separator, count = sum(holding),
                   example = labels[which(holding)[1L]])
      warn("tessary_separator_warning",
           sprintf(paste("%d labels of `data` hold '%s', such as '%s'; each element of a",
                         "vector of categories is one category, so if they list several,",
                         "split them first, for instance with strsplit(x, \"%s\", fixed = TRUE)"),
                   slip$count, separator, slip$example, separator),
           slip)
      return(invisible())
    }
  }
}

# Labels that read as one category: not blank, no spaces around, no `sep`.
# NA (a factor's NA level) is not coded and reads as it is.
is_plain_category <- function(labels, sep) {
  plain <- is.na(labels) | (nzchar(labels) & labels == trim_spaces(labels))
  if (is.null(sep)) plain else plain & !grepl(sep, labels, fixed = TRUE)
}
