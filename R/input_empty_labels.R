# The labels that `empty` names stand for the empty set ("none of the
# categories applies"); they are not categories.

# Whether each element of `x` is a label that `empty` names; NA elements too
# when `empty` holds NA.
is_empty_label <- function(x, empty) {
  named <- labels_in(x, empty[!is.na(empty)])
  if (anyNA(empty)) named | is.na(x) else named
}

# `x` (categories or levels) without the labels that `empty` names; a factor
# loses them from its levels.
without_empty_labels <- function(x, empty) {
  if (is.factor(x)) {
    kept <- which(!labels_in(levels(x), empty[!is.na(empty)]))
    if (length(kept) == nlevels(x)) return(x)
    codes <- match(as.integer(x), kept)
    return(structure(codes, levels = levels(x)[kept], class = class(x)))
  }
  if (is.null(x)) return(NULL)
  x[!labels_in(x, empty[!is.na(empty)])]
}

# Whether each element of `x` is among `labels` (neither holds NA that could
# match). Numbers are compared by value, so that "-99" names the number -99;
# other labels as text.
labels_in <- function(x, labels) {
  if (!length(labels)) return(logical(length(x)))
  if (is.numeric(x) && !is.factor(x)) {
    # A factor's labels are its levels' text, not its codes.
    if (is.factor(labels)) labels <- as.character(labels)
    numbers <- suppressWarnings(as.numeric(labels))
    return(x %in% numbers[!is.na(numbers)])
  }
  if (is.factor(x)) return((levels(x) %in% label_text(labels))[as.integer(x)] %in% TRUE)
  label_text(x) %in% label_text(labels)
}

# Labels that look like slips of the pen, one warning for each kind: an
# `empty` label that no category of the data matches (often a spelling or
# case that differs from the data's), categories that differ only in case,
# which count as different categories, categories that differ only in
# invisible characters, and categories that differ only in case from an
# `empty` label, which count as categories and not as the empty set. `categories` are the distinct categories, `empty_found` the distinct
# labels read as the empty set.
warn_label_slips <- function(categories, empty_found, empty) {
  named <- empty[!is.na(empty)]
  text <- as.character(categories)
  folded <- tolower(text)
  # An unused label that some category spells in another case is told by
  # the warning about case below.
  unused <- named[!labels_in(named, empty_found) & !tolower(label_text(named)) %in% folded]
  if (length(unused)) {
    warn("tessary_unused_empty_warning",
         sprintf(paste("`empty` names %s, which %s nowhere in `data`; labels are",
                       "compared exactly, case included"),
                 few_labels(unused), if (length(unused) == 1L) "occurs" else "occur"),
         list(labels = unused))
  }
  if (!is.character(categories) && !is.factor(categories)) return(invisible())
  alike <- text[folded %in% folded[duplicated(folded)]]
  if (length(alike)) {
    alike <- alike[order(tolower(alike), alike)]
    warn("tessary_label_warning",
         sprintf(paste("the categories %s differ only in case; they count as different",
                       "categories"), few_labels(alike)))
  }
  # Inside a label, invisible characters may be meant (a zero-width joiner
  # in a script that needs it), so they are not removed but told.
  visible <- gsub(sprintf("[%s]", paste(invisible_characters, collapse = "")), "", text,
                  perl = TRUE)
  unseen <- text[visible %in% visible[duplicated(visible)]]
  if (length(unseen)) {
    unseen <- unseen[order(visible[match(unseen, text)], unseen)]
    warn("tessary_label_warning",
         sprintf(paste("the categories %s differ only in invisible characters (such as a",
                       "zero-width space); they count as different categories"),
                 few_labels(visible_text(unseen))))
  }
  named <- label_text(named)
  like_empty <- text[folded %in% tolower(named)]
  if (length(like_empty)) {
    warn("tessary_label_warning",
         sprintf(paste("the categories %s differ only in case from the empty-set %s %s;",
                       "they count as categories, not as the empty set"),
                 few_labels(sort(like_empty)),
                 if (length(named) == 1L) "label" else "labels", few_labels(named)))
  }
}

# Characters that print as nothing: the soft hyphen, the zero-width space,
# non-joiner and joiner, and the word joiner.
invisible_characters <- c("\u00ad", "\u200b", "\u200c", "\u200d", "\u2060")

# Labels with their invisible characters written as <U+200B>, so that a
# warning shows how two labels that print alike differ.
visible_text <- function(labels) {
  for (character in invisible_characters) {
    labels <- gsub(character, sprintf("<U+%04X>", utf8ToInt(character)), labels, fixed = TRUE)
  }
  labels
}
