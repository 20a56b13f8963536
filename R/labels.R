# Labels of units, coders and categories: how they are compared, sorted and
# shown. Labels are told apart by their exact values, ordered so that
# results read naturally, and shown with enough digits to tell them apart.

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

# Labels as printed output shows them: those longer than `width` characters
# cut to their start and "...", so that a label of a megabyte (a whole text
# pasted into a label column) does not flood the console.
short_labels <- function(labels, width = 60L) {
  text <- label_text(labels)
  long <- which(nchar(text, type = "chars", allowNA = TRUE) > width)
  text[long] <- paste0(substr(text[long], 1L, width - 3L), "...")
  text
}
