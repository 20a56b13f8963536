# Labels of units, coders and categories: told apart by their exact values,
# ordered so that results read naturally, and shown with enough digits to
# tell them apart.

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
