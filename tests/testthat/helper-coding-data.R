# The classic 4 coders x 12 units example of the classical (single-valued)
# alpha: values 1..5, with missing codings (NA).
textbook_ratings <- rbind(
  A = c(1, 2, 3, 3, 2, 1, 4, 1, 2, NA, NA, NA),
  B = c(1, 2, 3, 3, 2, 2, 4, 1, 2, 5, NA, 3),
  C = c(NA, 3, 3, 3, 2, 3, 4, 2, 2, 5, 1, NA),
  D = c(1, 2, 3, 3, 2, 4, 4, 1, 2, 5, 1, NA)
)

# The classical coincidence matrix, written out from the textbook definitions:
# o[c, k] counts the pairs of values c, k within units (ordered pairs of
# distinct coders), each unit's pairs weighted 1 / (m_u - 1). Rows and columns
# are the sorted values that occur.
coincidence_matrix <- function(ratings) {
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
  o
}

# The classical single-valued coefficient from its coincidence matrix; n_c are
# its row sums.
coincidence_alpha <- function(ratings, metric) {
  categories <- sort(unique(ratings[!is.na(ratings)]))
  n_categories <- length(categories)
  o <- coincidence_matrix(ratings)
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

# The random studies and many fixtures write the empty set as the cell "" of
# a character table, which set_alpha() reads so with empty = "".
quiet_alpha <- function(data, ..., empty = if (has_blank_cells(data)) "") {
  set_alpha(data, ..., empty = empty, progress = FALSE)
}

has_blank_cells <- function(data) {
  is.matrix(data) && is.character(data) && any(data == "", na.rm = TRUE)
}

# A random coders x units matrix of set cells ("2;5"), with empty sets ("")
# and missing codings (NA), over the categories 1..n.
random_cells <- function(coders, units, n, missing = 0.15, empty = 0.1) {
  cells <- matrix(NA_character_, coders, units)
  for (i in seq_len(coders)) for (u in seq_len(units)) {
    r <- runif(1)
    if (r < missing) next
    cells[i, u] <- if (r < missing + empty) "" else
      paste(sample(n, sample(seq_len(min(3, n)), 1)), collapse = ";")
  }
  cells
}

# The observed disagreement of a coders x units matrix of set cells, pair of
# sets by pair of sets in plain R from the definitions: the set distance
# compares each value of one set with each value that the other set lacks.
oracle_observed_disagreement <- function(cells, metric, levels) {
  sets <- lapply(seq_len(ncol(cells)), function(u) {
    coded <- cells[!is.na(cells[, u]), u]
    lapply(coded, function(cell) {
      if (cell == "") integer() else match(as.numeric(strsplit(cell, ";")[[1]]), levels)
    })
  })
  sets <- sets[lengths(sets) >= 2]
  f <- tabulate(unlist(sets), length(levels))
  in_use <- levels[f > 0]
  delta <- function(x, y) {
    switch(metric,
      nominal = 1,
      ordinal = ((sum(f[min(x, y):max(x, y)]) - (f[x] + f[y]) / 2) /
                   (sum(f) - (f[1] + f[length(f)]) / 2))^2,
      interval = ((levels[x] - levels[y]) / (max(in_use) - min(in_use)))^2,
      ratio = ((levels[x] - levels[y]) / (levels[x] + levels[y]))^2)
  }
  distance <- function(S, T) {
    if (!length(S) || !length(T)) return(as.numeric(length(S) + length(T) > 0))
    s_side <- 0
    for (s in S) for (y in setdiff(T, S)) s_side <- s_side + delta(s, y)
    t_side <- 0
    for (t in T) for (y in setdiff(S, T)) t_side <- t_side + delta(t, y)
    (s_side / length(S) + t_side / length(T)) / (length(S) + length(T))
  }
  total <- 0
  for (unit in sets) {
    m <- length(unit)
    for (i in seq_len(m)) for (j in seq_len(m)) {
      if (i != j) total <- total + distance(unit[[i]], unit[[j]]) / (m - 1)
    }
  }
  total / sum(lengths(sets))
}

# Runs `code` with the option tessary.max_cells set to `cells`.
with_max_cells <- function(cells, code) {
  old <- options(tessary.max_cells = cells)
  on.exit(options(old))
  code
}
