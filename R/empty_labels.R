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
    numbers <- suppressWarnings(as.numeric(labels))
    return(x %in% numbers[!is.na(numbers)])
  }
  if (is.factor(x)) return((levels(x) %in% label_text(labels))[as.integer(x)] %in% TRUE)
  label_text(x) %in% label_text(labels)
}
