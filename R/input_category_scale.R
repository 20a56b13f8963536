# Maps the categories of the input to the values 1..n on which the
# coefficient works, and gives each value the number it stands for.

# Returns `levels` (the categories in value order), `values` (the number of
# each value: the category itself for interval and ratio, its position
# otherwise) and `index` (the value of each element of `categories`, NA where
# the category is NA). Messages about bad categories list them in the order
# of the data and say where the first is: `found` is NULL (the order of
# `categories`, no place) or a list of `record(i)`, the record where category
# i first occurs, and `place(r)`, the place of record r.
category_scale <- function(categories, metric, levels = NULL, found = NULL) {
  metric <- metric_of(metric)
  levels <- if (is.null(levels)) {
    observed_levels(categories, metric, found)
  } else {
    checked_levels(levels, metric)
  }
  numeric_metric <- needs_numbers(metric)
  check_metric_numbers(levels, metric)
  # Categories are matched to the levels exactly: numbers by value, so that
  # 0.1 + 0.2 does not match the level "0.3", other categories as text.
  index <- if (is.numeric(levels)) {
    match(numbers_of(categories, "`levels` are numbers", found), levels)
  } else if (is.numeric(categories) && !is.factor(categories)) {
    match(categories, suppressWarnings(as.numeric(levels)), incomparables = NA)
  } else {
    match(as.character(categories), levels)
  }
  check_known_categories(categories, index, found)
  values <- if (numeric_metric) {
    scale <- value_scale(levels)
    check_ratio_span(metric, levels, scale)
    levels * scale
  } else {
    as.numeric(seq_along(levels))
  }
  list(levels = levels, values = values,
       index = index)
}

# The categories in value order when the user gives no `levels`: a factor's
# levels, sorted numbers, or (nominal only) sorted strings.
observed_levels <- function(categories, metric, found) {
  if (is.factor(categories)) {
    check_factor_order(categories, metric)
    return(checked_levels(levels(categories), metric))
  }
  present <- categories[!is.na(categories)]
  if (metric$needs == "labels" && !is.numeric(categories)) {
    return(numbers_first(unique(as.character(present))))
  }
  requirement <- if (metric$needs == "order") ordinal_order_needed else numbers_needed(metric)
  numbers <- unique(numbers_of(categories, requirement, found))
  # order() rather than sort(), whose dispatch costs more than the sort of a
  # group's few categories.
  numbers <- numbers[!is.na(numbers)]
  numbers[order(numbers)]
}

checked_levels <- function(levels, metric) {
  if (is.factor(levels)) levels <- as.character(levels)
  check_levels(levels)
  if (is.logical(levels)) levels <- as.character(levels)
  if (needs_numbers(metric)) levels <- numbers_of(levels, numbers_needed(metric))
  check_distinct_levels(levels)
  if (needs_numbers(metric)) sort(levels) else levels
}

ordinal_order_needed <- paste(
  "the ordinal metric needs the order of the categories:",
  "give `levels`, or use an ordered factor or numeric categories"
)

numbers_needed <- function(metric) {
  sprintf("the %s metric needs numeric categories", metric$name)
}

# The number each category stands for; a category that is not a number is an
# error that states the `requirement` it breaks.
numbers_of <- function(categories, requirement, found = NULL) {
  numbers <- if (is.numeric(categories)) {
    as.numeric(categories)
  } else {
    suppressWarnings(as.numeric(as.character(categories)))
  }
  check_numbers(categories, numbers, requirement, found)
  numbers
}

# The distinct labels of the categories at `bad` as messages list them, in
# the order in which the data first gives them, and " (first at <place>)"
# (see category_scale() for `found`).
bad_categories <- function(categories, bad, found) {
  if (is.null(found)) return(list(labels = unique(label_text(categories[bad])), place = ""))
  first <- found$record(bad)
  list(labels = unique(label_text(categories[bad[order(first)]])),
       place = first_place(found$place, min(first)))
}

# Sorts labels that are numbers by their value, ahead of the other labels.
numbers_first <- function(labels) {
  labels[order(suppressWarnings(as.numeric(labels)), labels)]
}
