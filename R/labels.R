# Labels of units, coders and categories: how they are compared, sorted and
# shown. Labels are told apart by their exact values, ordered so that
# results read naturally, and shown with enough digits to tell them apart.

# The sorted distinct labels and, for each element of `labels`, its position
# among them. Numbers sort numerically, strings as sort() does, and a factor
# by its levels (unused levels dropped, labels given as character). Labels are
# compared by value, not through text, so that 0.1 + 0.2 and 0.3 stay two
# labels.
label_keys <- function(labels) {
  if (is.factor(labels)) {
    codes <- as.integer(labels)
    used <- which(tabulate(codes, nlevels(labels)) > 0L)
    return(list(labels = levels(labels)[used], key = match(codes, used)))
  }
  sorted <- sort(unique(labels))
  list(labels = sorted, key = match(labels, sorted))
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
    codes <- as.integer(x)
    levels <- plain_labels(levels(x), keep_blank)
    kept <- unique(levels[!is.na(levels)])
    return(structure(match(levels, kept)[codes], levels = kept, class = class(x)))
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
