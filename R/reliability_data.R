# Turns the user's coding data into reliability data: for every unit, the
# sets of values that the coders who coded it gave it.

# `data` is a long data frame (one row per unit, coder and category; a row
# whose category is NA gives the coder's empty set) or a coders x units matrix
# (cells "2;5", "" for the empty set, NA for not coded). Returns a list:
#   sets    one element per unit: a list, named by coder, of the sets of the
#           coders who coded the unit, each an increasing integer vector of
#           values 1..n;
#   units, coders   the unit and coder labels;
#   levels, values  the categories in value order and their numbers
#                   (see category_scale()).
reliability_data <- function(data, metric, unit = "unit", coder = "coder",
                             value = "value", levels = NULL, sep = ";") {
  records <- if (is.matrix(data)) {
    matrix_records(data, sep)
  } else {
    data_frame_records(data, unit, coder, value)
  }
  locate <- function(i) record_place(records, i)
  scale <- category_scale(records$category, metric, levels, locate)
  c(list(units = levels(records$unit), coders = levels(records$coder),
         levels = scale$levels, values = scale$values),
    flat_sets(records, scale$index, locate))
}

# Records are parallel vectors: unit and coder (factors), category (NA for
# an empty set) and, for data frames, the row each record came from.
data_frame_records <- function(data, unit, coder, value) {
  if (!is.data.frame(data)) {
    abort(paste("`data` must be a data frame with one row per unit, coder and category,",
                "or a coders x units matrix; not an object of class %s"),
          quote_all(class(data)))
  }
  columns <- list(unit = unit, coder = coder, value = value)
  for (argument in names(columns)) {
    name <- columns[[argument]]
    if (!is.character(name) || length(name) != 1L || is.na(name)) {
      abort("`%s` must be one column name, not %s", argument, show_value(name))
    }
  }
  absent <- setdiff(unlist(columns), names(data))
  if (length(absent)) {
    abort("`data` has no column %s; its columns are %s", quote_all(absent), quote_all(names(data)))
  }
  category <- data[[value]]
  if (!(is.factor(category) || is.numeric(category) || is.character(category) ||
        is.logical(category))) {
    abort("column '%s' must hold numbers, strings or a factor, not an object of class %s",
          value, quote_all(class(category)))
  }
  records <- list(unit = label_factor(data[[unit]], unit),
                  coder = label_factor(data[[coder]], coder),
                  category = category, row = seq_len(nrow(data)))
  check_repeated_rows(records)
  records
}

label_factor <- function(labels, column) {
  if (!is.atomic(labels) && !is.factor(labels)) {
    abort("column '%s' must hold labels (numbers, strings or a factor)", column)
  }
  absent <- which(is.na(labels))
  if (length(absent)) {
    abort("column '%s' is NA in row %s; every row needs a unit and a coder",
          column, show_value(absent))
  }
  if (is.factor(labels)) droplevels(labels) else factor(labels)
}

check_repeated_rows <- function(records) {
  repeated <- duplicated(data.frame(records$unit, records$coder, records$category))
  if (!any(repeated)) return(invisible())
  first <- which(repeated)[1]
  rows <- which(records$unit == records$unit[first] & records$coder == records$coder[first] &
                  records$category %in% records$category[first])
  what <- if (is.na(records$category[first])) {
    "no category (the empty set)"
  } else {
    sprintf("category '%s'", records$category[first])
  }
  abort("rows %s of `data` repeat unit '%s', coder '%s' with %s; give each row once",
        paste(rows, collapse = ", "), records$unit[first], records$coder[first], what)
}

matrix_records <- function(data, sep) {
  if (!(is.character(data) || is.numeric(data) || is.logical(data))) {
    abort("a matrix `data` must hold strings or numbers, not values of type '%s'", typeof(data))
  }
  coders <- margin_labels(rownames(data), nrow(data), "coder (row)")
  units <- margin_labels(colnames(data), ncol(data), "unit (column)")
  coded <- which(!is.na(data))
  coder_of <- coders[row(data)[coded]]
  unit_of <- units[col(data)[coded]]
  if (is.character(data)) {
    if (!is.character(sep) || length(sep) != 1L || is.na(sep) || !nzchar(sep)) {
      abort("`sep` must be one non-empty string, not %s", show_value(sep))
    }
    categories <- Map(cell_categories, data[coded], sep,
                      sprintf("unit '%s', coder '%s'", unit_of, coder_of))
    repeats <- lengths(categories)
    coder_of <- rep(coder_of, repeats)
    unit_of <- rep(unit_of, repeats)
    category <- unlist(categories, use.names = FALSE)
  } else {
    category <- data[coded]
  }
  list(unit = factor(unit_of, levels = units), coder = factor(coder_of, levels = coders),
       category = category, row = NULL)
}

margin_labels <- function(labels, n, what) {
  if (is.null(labels)) return(as.character(seq_len(n)))
  repeated <- unique(labels[duplicated(labels) | is.na(labels)])
  if (length(repeated)) {
    abort("the %s names of `data` must be unique and not NA; found %s more than once or NA",
          what, show_value(repeated))
  }
  labels
}

# The categories of one matrix cell: "" (after trimming) is the empty set,
# given as one NA; otherwise the cell is split at `sep`, each piece trimmed and
# repeats collapsed.
cell_categories <- function(cell, sep, place) {
  cell <- trimws(cell)
  if (!nzchar(cell)) return(NA_character_)
  pieces <- trimws(strsplit(cell, sep, fixed = TRUE)[[1]])
  if (!all(nzchar(pieces)) || endsWith(cell, sep)) {
    abort("%s: the cell '%s' has an empty category between separators '%s'", place, cell, sep)
  }
  unique(pieces)
}

record_place <- function(records, i) {
  place <- sprintf("unit '%s', coder '%s'", records$unit[i], records$coder[i])
  if (is.null(records$row)) place else sprintf("row %d: %s", records$row[i], place)
}

# The sets as flat vectors: one entry per coded unit-coder cell, sorted by
# unit and coder, with the values of each set, increasing, as a run of
# `value`. A record without a category gives the empty set and cannot be
# combined with categories.
flat_sets <- function(records, index, locate) {
  empty <- is.na(index)
  n_coders <- nlevels(records$coder)
  cell <- (as.integer(records$unit) - 1L) * n_coders + as.integer(records$coder)
  conflict <- which(empty & cell %in% cell[!empty])
  if (length(conflict)) {
    abort("%s has both an empty set (category NA) and categories; give one or the other",
          locate(conflict[1]))
  }
  order <- order(cell, index, na.last = TRUE)
  cell <- cell[order]
  index <- index[order]
  sets <- unique(cell)
  element <- !is.na(index) & !duplicated(data.frame(cell, index))
  list(set_unit = (sets - 1L) %/% n_coders + 1L, set_coder = (sets - 1L) %% n_coders + 1L,
       set_size = tabulate(match(cell[element], sets), length(sets)),
       value = index[element])
}
