# The classic 4 coders x 12 units example of reliability data: values 1..5,
# with missing codings (NA).
textbook_ratings <- rbind(
  A = c(1, 2, 3, 3, 2, 1, 4, 1, 2, NA, NA, NA),
  B = c(1, 2, 3, 3, 2, 2, 4, 1, 2, 5, NA, 3),
  C = c(NA, 3, 3, 3, 2, 3, 4, 2, 2, 5, 1, NA),
  D = c(1, 2, 3, 3, 2, 4, 4, 1, 2, 5, 1, NA)
)

# The classical single-valued coefficient from its coincidence matrix, written
# out from the textbook definitions: o[c, k] counts the pairs of values c, k
# within units, each unit's pairs weighted 1 / (m_u - 1); n_c are the row sums.
coincidence_alpha <- function(ratings, metric) {
  categories <- sort(unique(ratings[!is.na(ratings)]))
  n_categories <- length(categories)
  o <- matrix(0, n_categories, n_categories)
  for (u in seq_len(ncol(ratings))) {
    coded <- match(ratings[!is.na(ratings[, u]), u], categories)
    m <- length(coded)
    if (m < 2) next
    for (i in seq_len(m)) for (j in seq_len(m)) {
      if (i != j) o[coded[i], coded[j]] <- o[coded[i], coded[j]] + 1 / (m - 1)
    }
  }
  n_c <- rowSums(o)
  delta <- function(a, b) {
    x <- categories[a]
    y <- categories[b]
    switch(metric,
      nominal = as.numeric(a != b),
      ordinal = (sum(n_c[min(a, b):max(a, b)]) - (n_c[a] + n_c[b]) / 2)^2,
      interval = (x - y)^2,
      ratio = ((x - y) / (x + y))^2)
  }
  d <- outer(seq_len(n_categories), seq_len(n_categories), Vectorize(delta))
  1 - (sum(n_c) - 1) * sum(o * d) / sum(outer(n_c, n_c) * d)
}

# The long form (one row per unit, coder and category) of a coders x units
# matrix of single values.
long_form <- function(ratings) {
  coded <- which(!is.na(ratings), arr.ind = TRUE)
  data.frame(unit = coded[, "col"], coder = rownames(ratings)[coded[, "row"]],
             value = ratings[coded])
}

quiet_alpha <- function(...) set_alpha(..., progress = FALSE)
