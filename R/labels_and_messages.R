# Labels of units, coders and categories, and the messages that show them.
# Labels are told apart by their exact values, ordered so that results read
# naturally, and shown with enough digits to tell them apart; a message names
# the argument, shows the value given and says where in `data` it is (see
# unit_coder_place()).

# The sorted distinct labels and, for each element of `labels`, its position
# among them. Numbers sort numerically, strings as sort() does, and a factor
# by its levels (unused levels dropped, labels given as character). Labels are
# compared by value, not through text, so that 0.1 + 0.2 and 0.3 stay two
# labels.
label_keys <- function(labels) {
  keyed <- distinct_labels(labels)
  if (is.factor(labels)) {
    return(list(labels = levels(labels)[as.integer(keyed$labels)], key = keyed$key))
  }
  sorted_keys(keyed)
}

# Distinct labels and the position of each element among them (as
# distinct_labels() gives them), with the labels sorted as sort() does.
sorted_keys <- function(keyed) {
  order <- if (!keyed$sorted) label_order(keyed$labels)
  if (is.null(order)) return(list(labels = keyed$labels, key = keyed$key))
  rank <- integer(length(order))
  rank[order] <- seq_along(order)
  list(labels = keyed$labels[order], key = rank[keyed$key])
}

# The distinct labels of `labels` (NA is none) and, for each element, its
# position among them (NA for NA). Each label is looked at once, however many
# elements repeat it: a factor's codes and whole numbers of a range not much
# wider than their count are counted into bins, which also gives them in
# order (a factor's used levels as a factor, numbers sorted: `sorted`);
# other labels are hashed once and come in the order they first occur.
distinct_labels <- function(labels) {
  if (is.factor(labels)) {
    codes <- as.integer(labels)
    used <- tabulate(codes, nlevels(labels)) > 0L
    return(list(labels = structure(which(used), levels = levels(labels), class = class(labels)),
                key = used_rank(codes, used), sorted = TRUE))
  }
  bins <- number_bins(labels)
  if (!is.null(bins)) {
    used <- tabulate(bins$bin, bins$count) > 0L
    numbers <- which(used) + bins$offset
    return(list(labels = if (is.double(labels)) as.double(numbers) else numbers,
                key = used_rank(bins$bin, used), sorted = TRUE))
  }
  distinct <- unique(labels)
  distinct <- distinct[!is.na(distinct)]
  list(labels = distinct, key = match(labels, distinct), sorted = FALSE)
}

# The distinct values of `x` in the order they first occur (NA among them)
# and the position of each element among them, as unique() and match() give
# them. Columns mostly repeat a few labels: when the first rows hold few,
# they make a small table that every element is matched against, and only
# the elements not found in it are hashed again, so that a long column of
# few labels is not hashed into a table as large as the column.
distinct_values <- function(x) {
  first_rows <- seq_len(min(length(x), 65536L))
  first <- unique(x[first_rows])
  if (length(first_rows) == length(x)) return(list(values = first, index = match(x, first)))
  if (length(first) > 1024L) {
    values <- unique(x)
    return(list(values = values, index = match(x, values)))
  }
  index <- match(x, first)
  if (!anyNA(index)) return(list(values = first, index = index))
  later <- which(is.na(index))
  more <- unique(x[later])
  index[later] <- length(first) + match(x[later], more)
  list(values = c(first, more), index = index)
}

# The rank of each bin among the `used` bins; the bins themselves (no copy)
# when every bin is used.
used_rank <- function(bin, used) {
  if (all(used)) bin else cumsum(used)[bin]
}

# Whole numbers (plain integers or doubles, NA allowed) whose range is at most
# about twice their count, as bins 1..count: `bin` is each number less
# `offset`. NULL for other labels, which are hashed instead.
number_bins <- function(x) {
  if (is.object(x) || !(is.integer(x) || is.double(x))) return(NULL)
  # which.min() and which.max() skip NA, and find nothing without a number.
  low <- x[which.min(x)]
  if (!length(low)) return(NULL)
  high <- x[which.max(x)]
  count <- as.double(high) - low + 1
  if (!is.finite(count) || low <= -.Machine$integer.max || high > .Machine$integer.max ||
      count > min(2 * length(x) + 1e5, .Machine$integer.max)) {
    return(NULL)
  }
  if (is.double(x)) {
    whole <- as.integer(x)
    if (!identical(as.double(whole), x)) return(NULL)
    x <- whole
  }
  offset <- as.integer(low) - 1L
  list(bin = if (offset == 0L) x else x - offset, count = as.integer(count), offset = offset)
}

# The order in which sort() puts distinct labels (none NA), or NULL when they
# are in it. Strings are put in byte order first, which is cheap; when the
# session's collation sorts that order strictly too, it is sort()'s order,
# and only otherwise are they sorted by the collation, which takes far longer
# (so are strings beyond ASCII of an unknown encoding, which the radix sort
# refuses).
label_order <- function(labels) {
  order <- if (is.object(labels)) {
    match(sort(labels), labels)
  } else if (is.character(labels)) {
    in_bytes <- tryCatch(order(labels, method = "radix"), error = function(e) NULL)
    if (is.null(in_bytes) || is.unsorted(labels[in_bytes], strictly = TRUE)) {
      match(sort(labels), labels)
    } else {
      in_bytes
    }
  } else {
    order(labels, method = "radix")
  }
  if (is.unsorted(order)) order
}

# Whether `labels` is a plain vector of labels: numbers, strings, logicals or
# a factor.
is_label_vector <- function(labels) {
  is.null(dim(labels)) &&
    (is.factor(labels) ||
       (is.atomic(labels) && typeof(labels) %in% c("logical", "integer", "double", "character")))
}

# Labels as text for messages and names. Numbers get 15 significant digits
# where that reads back as the same number, else 17, so that two labels that
# differ show differently.
label_text <- function(labels) {
  if (!is.double(labels) || is.object(labels)) return(as.character(labels))
  # Whole numbers, the common unit and coder labels, are written through
  # integers: exact, and much cheaper than formatting each number.
  whole <- is.finite(labels) & labels == trunc(labels) & abs(labels) <= .Machine$integer.max
  text <- character(length(labels))
  text[whole] <- as.character(as.integer(labels[whole]))
  other <- which(!whole)
  text[other] <- sprintf("%.15g", labels[other])
  text[is.na(labels)] <- NA_character_
  inexact <- other[is.finite(labels[other]) &
                     suppressWarnings(as.numeric(text[other])) != labels[other]]
  text[inexact] <- sprintf("%.17g", labels[inexact])
  text
}

# Labels as they are compared: strings and factor levels without the white
# space around them (non-breaking spaces included), so that "x", " x" and
# "x\u00a0" are one label in every form of the data. A blank label ("" or
# only white space) is NA, not coded, unless `keep_blank` (`empty` holds "",
# see blank_is_empty()), when it is "". Accented letters read in one Unicode
# spelling (see composed()). A factor's NA level is NA, and levels that read
# alike after trimming are one level, at the place of the first.
plain_labels <- function(x, keep_blank) {
  if (is.factor(x)) {
    levels <- plain_labels(levels(x), keep_blank)
    # Plain levels need no new codes.
    if (!anyNA(levels) && identical(levels, levels(x))) return(x)
    kept <- unique(levels[!is.na(levels)])
    return(structure(match(levels, kept)[as.integer(x)], levels = kept, class = class(x)))
  }
  if (!is.character(x)) return(x)
  x <- composed(trim_spaces(x))
  if (!keep_blank) x[!is.na(x) & !nzchar(x)] <- NA_character_
  x
}

# White space around labels, as trimws() would drop it, and also the
# non-breaking and other Unicode spaces (the space separators, the
# zero-width space, the word joiner and the byte order mark), which exports
# from spreadsheets and web forms carry. They are listed rather
# than matched as \\p{Z}, which takes several times as long. Only the strings
# that need it are rewritten: most do not, and rewriting them all would cost
# most of the time of reading a large table.
trim_spaces <- function(x) {
  padded <- which(grepl(padding_pattern, x, perl = TRUE))
  x[padded] <- gsub(padding_pattern, "", x[padded], perl = TRUE)
  x
}

# Strings in one Unicode spelling: an accented letter typed as one character
# or as a letter and a combining accent are the same text (canonical
# equivalence), and both read as the composed form (NFC). Only strings beyond
# ASCII that are valid text can differ so.
composed <- function(x) {
  accented <- which(grepl("[^\\x01-\\x7f]", x, perl = TRUE) & validUTF8(x))
  x[accented] <- utf8::utf8_normalize(x[accented])
  x
}

label_space <- "[\\s\u00a0\u1680\u2000-\u200b\u2028\u2029\u202f\u205f\u3000\u2060\ufeff]"
padding_pattern <- sprintf("^%s+|%s+$", label_space, label_space)

# Whether `empty` makes blank labels the empty set.
blank_is_empty <- function(empty) {
  is.character(empty) && any(!is.na(empty) & !nzchar(trim_spaces(empty)))
}

# Strings that are not valid in their encoding, such as Latin-1 bytes read
# as UTF-8, cannot be compared or split: they are an error that names where
# the first is (`place(i)`) rather than labels silently lost.
check_text <- function(x, place) {
  text <- if (is.factor(x)) levels(x) else x
  if (!is.character(text)) return(invisible())
  invalid <- which(!validEnc(text))
  if (!length(invalid)) return(invisible())
  # A factor's levels count where some element uses them.
  at <- if (is.factor(x)) which(as.integer(x) %in% invalid) else invalid
  if (!length(at)) return(invisible())
  invalid <- unique(if (is.factor(x)) as.integer(x)[at] else at)
  at <- at[1]
  abort(paste("%d label%s of `data` %s not valid text in the encoding of the session (%s),",
              "first %s. Read the file with its encoding, for instance",
              "read.csv(file, fileEncoding = \"latin1\"), or convert the labels with iconv()."),
        length(invalid), if (length(invalid) == 1L) "" else "s",
        if (length(invalid) == 1L) "is" else "are", session_encoding(), place(at))
}

session_encoding <- function() {
  if (l10n_info()$`UTF-8`) "UTF-8" else "native"
}

# Signals an error whose message is built with sprintf(), without the call of
# the internal helper that detected it.
abort <- function(format, ...) {
  stop(sprintf(format, ...), call. = FALSE)
}

# Signals a warning of class `class` that carries the list `fields`, so that
# a caller such as the app can tell it apart and say it in its own words.
warn <- function(class, message, fields = list()) {
  warning(structure(class = c(class, "warning", "condition"),
                    c(list(message = message, call = NULL), fields)))
}

# A short, quoted rendering of a user value for error messages. A value
# that is not a vector of labels is named by its class, and an empty vector
# as R prints it, so that no message ends in "not ".
show_value <- function(x) {
  if (is.null(x)) return("NULL")
  if (!is.atomic(x)) {
    return(sprintf("an object of class %s", quote_all(class(x))))
  }
  if (!length(x)) return(deparse(x))
  shown <- if (is.character(x) || is.factor(x)) sprintf("'%s'", x) else format(x, trim = TRUE)
  if (length(shown) > 5L) shown <- c(shown[1:5], "...")
  paste(shown, collapse = ", ")
}

# Quotes each element, for lists of names in messages.
quote_all <- function(x) {
  paste(sprintf("'%s'", x), collapse = ", ")
}

# One label quoted as messages show it, or NA.
show_label <- function(label) {
  if (is.na(label)) "NA" else sprintf("'%s'", label_text(label))
}

# The place of a bad row or cell, as every message names it: "unit 'u1',
# coder 'ann'", after "row 3: " where the data frame row is known. Each reader
# of the data passes a function `place(i)` that names the place of its i-th
# record or cell; first_place() adds it to a message about the first of many.
unit_coder_place <- function(unit, coder, row = NULL) {
  place <- sprintf("unit '%s', coder '%s'", label_text(unit), label_text(coder))
  if (is.null(row)) place else sprintf("row %d: %s", row, place)
}

# The place of record i of flat_study()'s records.
record_place <- function(records, i) {
  unit_coder_place(records$units[cell_unit(records$cell[i], length(records$coders))],
                   records$coders[cell_coder(records$cell[i], length(records$coders))],
                   records$row[i])
}

# " (first at <place>)", or "" without a `place` function.
first_place <- function(place, i) {
  if (is.null(place)) "" else paste0(" (first at ", place(i), ")")
}

# Labels as printed output shows them: those longer than `width` characters
# cut to their start and "...", so that a label of a megabyte (a whole text
# pasted into a label column) does not flood the console.
short_labels <- function(labels, width = 60L) {
  text <- label_text(labels)
  long <- which(nchar(text, type = "chars", allowNA = TRUE) > width)
  text[long] <- paste0(substr(text[long], 1L, width - 3L), "...")
  text
}

# At most a few labels, quoted, for a warning.
few_labels <- function(labels, most = 4L) {
  shown <- quote_all(short_labels(utils::head(labels, most)))
  if (length(labels) > most) paste0(shown, " and ", length(labels) - most, " more") else shown
}

# The labels of a data frame's label column `column` (units, coders, rows of
# a wide frame) as plain labels: numbers, strings or a factor, valid text,
# none NA or blank. The messages call them `what` and say what `every row`
# then `needs`.
column_labels <- function(labels, column, what, needs) {
  if (!is_label_vector(labels)) {
    abort("column '%s' must hold %s (numbers, strings or a factor), not an object of class %s",
          column, what, quote_all(class(labels)))
  }
  check_text(labels, function(i) sprintf("in row %d of column '%s'", i, column))
  labels <- plain_labels(labels, keep_blank = FALSE)
  if (anyNA(labels)) {
    absent <- which(is.na(labels))
    abort("column '%s' is NA or blank in row %s; every row %s", column, show_value(absent),
          needs)
  }
  labels
}
