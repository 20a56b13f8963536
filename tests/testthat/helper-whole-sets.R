# References for the classical (single-valued) alpha over whole sets, each
# distinct set one label, written from the definitions pair by pair: the
# coincidence matrix of the distinct sets, the distances between them, and
# NLTK's AnnotationTask for a second, independent implementation.

# The coded sets of each unit of a coders x units matrix of cells such as
# "1;4" ("" is the empty set, NA not coded): a list over the units of lists
# of sorted character vectors.
unit_sets <- function(cells) {
  lapply(seq_len(ncol(cells)), function(u) {
    lapply(cells[!is.na(cells[, u]), u], function(cell) {
      if (cell == "") character() else sort(unique(strsplit(cell, ";")[[1]]))
    })
  })
}

# The distance between the whole sets A and B. NLTK 3.8 weighs MASI with
# 0.67 and 0.33; `masi_weights` lets the reference reproduce it.
oracle_set_label_distance <- function(A, B, distance, masi_weights = c(2 / 3, 1 / 3)) {
  if (setequal(A, B)) return(0)
  shared <- length(intersect(A, B))
  union <- length(union(A, B))
  switch(distance,
    exact = 1,
    jaccard = 1 - shared / union,
    masi = {
      m <- if (shared == min(length(A), length(B))) {
        masi_weights[1]
      } else if (shared > 0) {
        masi_weights[2]
      } else {
        0
      }
      1 - m * shared / union
    })
}

# The observed and expected disagreement and alpha of the whole sets of
# `cells`: o[c, k] adds 1 / (m_u - 1) for every ordered pair of sets of a
# unit with m_u >= 2 sets that are the distinct sets c and k; n_c are its
# row sums and n their total.
oracle_whole_set_alpha <- function(cells, distance, masi_weights = c(2 / 3, 1 / 3)) {
  units <- Filter(function(sets) length(sets) >= 2L, unit_sets(cells))
  key <- function(set) paste(set, collapse = ";")
  keys <- unique(unlist(lapply(units, function(sets) vapply(sets, key, ""))))
  labels <- lapply(keys, function(k) if (k == "") character() else strsplit(k, ";")[[1]])
  o <- matrix(0, length(keys), length(keys))
  for (sets in units) {
    m <- length(sets)
    label <- match(vapply(sets, key, ""), keys)
    for (i in seq_len(m)) for (j in seq_len(m)) {
      if (i != j) o[label[i], label[j]] <- o[label[i], label[j]] + 1 / (m - 1)
    }
  }
  d <- matrix(0, length(keys), length(keys))
  for (c in seq_along(keys)) for (k in seq_along(keys)) {
    d[c, k] <- oracle_set_label_distance(labels[[c]], labels[[k]], distance, masi_weights)
  }
  n_c <- rowSums(o)
  n <- sum(n_c)
  observed <- sum(o * d) / n
  expected <- sum(outer(n_c, n_c) * d) / (n * (n - 1))
  list(observed = observed, expected = expected, alpha = 1 - observed / expected)
}

# Whether Debian's python3-nltk can be run.
nltk_available <- function() {
  file.exists("/usr/bin/python3") &&
    system2("/usr/bin/python3", c("-c", shQuote("import nltk.metrics.agreement")),
            stdout = FALSE, stderr = FALSE) == 0L
}

# NLTK's alpha of the whole sets of `cells` under `distance` ("masi",
# "jaccard" or "exact", NLTK's binary distance), from
# AnnotationTask(data = [(coder, unit, frozenset(labels)), ...]).
nltk_alpha <- function(cells, distance) {
  coded <- which(!is.na(cells), arr.ind = TRUE)
  codings <- tempfile(fileext = ".tsv")
  script <- tempfile(fileext = ".py")
  on.exit(unlink(c(codings, script)))
  writeLines(paste(rownames(cells)[coded[, "row"]], colnames(cells)[coded[, "col"]],
                   gsub(";", ",", cells[coded]), sep = "\t"), codings)
  writeLines(c(
    "import sys",
    "from nltk.metrics.agreement import AnnotationTask",
    "from nltk.metrics.distance import binary_distance, jaccard_distance, masi_distance",
    "rows = [line.rstrip('\\n').split('\\t') for line in open(sys.argv[1])]",
    "data = [(c, u, frozenset(l.split(',')) if l else frozenset()) for c, u, l in rows]",
    "distance = {'exact': binary_distance, 'jaccard': jaccard_distance,",
    "            'masi': masi_distance}[sys.argv[2]]",
    "print(repr(AnnotationTask(data=data, distance=distance).alpha()))"), script)
  as.numeric(system2("/usr/bin/python3", c(script, codings, distance), stdout = TRUE))
}

whole_set_distances <- c("masi", "jaccard", "exact")
