# Distances between whole sets, each set taken as one label of the classical
# (single-valued) alpha: exact match, Jaccard and MASI. Each depends only on
# the sizes a = |A|, b = |B| of the two sets and on the number s = |A and B|
# of categories they share, so all three are computed from these counts.

# The names of the distances as reports write them.
whole_set_distance_labels <- c(masi = "MASI", jaccard = "Jaccard", exact = "exact-match")

# The distance between sets of sizes `a` and `b` that share `shared`
# categories, for every i:
#   exact    0 for equal sets, 1 otherwise;
#   jaccard  1 - s / |A or B|;
#   masi     1 - m s / |A or B|, with m = 1 for equal sets, 2/3 when one set
#            holds the other, 1/3 when they only overlap (and 0 when they are
#            disjoint, where s is 0 anyway).
# Two empty sets are equal, at distance 0; an empty set and another are
# disjoint, at distance 1.
whole_set_distance <- function(distance, shared, a, b) {
  if (distance == "exact") return(as.numeric(shared != a | shared != b))
  union <- a + b - shared
  overlap <- shared / union
  overlap[union == 0] <- 1
  if (distance == "jaccard") return(1 - overlap)
  contained <- shared == pmin(a, b)
  1 - overlap * c(1 / 3, 2 / 3, 1)[1L + contained + (contained & a == b)]
}

# The expected disagreement weighs the distance of every two distinct sets.
# Sets that share no category are at distance 1 under all three distances,
# and a set is at 0 from itself, so with n_c sets of label c, N in all,
#   sum over c != k of n_c n_k d(c, k)
#     = N^2 - sum of n_c^2 - sum over c != k that share a category of
#       n_c n_k (1 - d(c, k)),
# and only the pairs that share a category are compared. Under exact match
# two distinct sets are always at distance 1, and the last sum is 0.

# The most comparisons of distinct sets (a pair counted once for each
# category its two sets share) that a study may need: about a minute of work
# (some 1.4e-7 seconds each) and a few hundred MB at most, as they are made in
# blocks.
most_set_comparisons <- 2^29

# The comparisons of one block of distinct sets, and the numbers it weighs
# for each study beside them: a bound on the memory a block takes.
comparison_block <- 2^20

# The distinct sets as the comparisons read them: a categories x distinct sets
# sparse matrix of which categories each holds (`holds`, from the `size` and
# `element`s of each distinct set, one set after the other), the `size` of
# each, and its `comparisons`: half the number of other sets that hold each
# of its categories, so that they add up to the comparisons of all pairs.
distinct_set_table <- function(size, element, n_values) {
  holds <- Matrix::sparseMatrix(i = element, j = rep.int(seq_along(size), size), x = 1,
                                dims = c(n_values, length(size)))
  others <- Matrix::rowSums(holds) - 1
  list(holds = holds, size = size,
       comparisons = as.vector(Matrix::crossprod(holds, others)) / 2)
}

# Stops, before any comparison is made, when the distinct sets of a study
# share categories in too many pairs to compare (see most_set_comparisons),
# with an error of class "tessary_too_large" that carries `comparisons` and
# `limit`.
refuse_too_many_comparisons <- function(distinct, distance) {
  comparisons <- sum(distinct$comparisons)
  if (distance != "exact" && comparisons > most_set_comparisons) {
    abort(paste("the %s distance compares the %s distinct pairable sets pair by pair",
                "wherever two share a category: %s comparisons (a pair counted once for",
                "each category shared), more than the %s that fit in reasonable time; use",
                "`distance = \"exact\"`, which compares no distinct sets, or the set-valued",
                "coefficient (`distance = \"set\"`)"),
          whole_set_distance_labels[[distance]], whole_number(length(distinct$size)),
          format(comparisons, big.mark = ",", scientific = FALSE),
          format(most_set_comparisons, big.mark = ",", scientific = FALSE),
          class = "tessary_too_large",
          fields = list(comparisons = comparisons, limit = most_set_comparisons))
  }
}

# The sum over the pairs c != k of distinct sets that share a category of
# n_c n_k (1 - d(c, k)), for the counts n of each study: `counts` has one row
# per study and one column per distinct set. The sets are compared in blocks,
# each against the sets after it, so that the memory a block takes stays
# bounded; the similarities of a block weigh the counts of all studies at once.
shared_similarity <- function(distinct, distance, counts) {
  studies <- nrow(counts)
  if (distance == "exact" || !length(distinct$size)) return(numeric(studies))
  by_set <- t(counts)
  n_sets <- length(distinct$size)
  block <- cumsum(distinct$comparisons + studies) %/% comparison_block
  total <- numeric(studies)
  for (sets in split(seq_len(n_sets), block)) {
    later <- sets[1L]:n_sets
    # How many categories each later set shares with each set of the block;
    # their similarities, as a matrix of all sets x the sets of the block, are
    # 0 for a set and the sets of the block before it, compared elsewhere.
    shared <- Matrix::crossprod(distinct$holds[, later, drop = FALSE],
                                distinct$holds[, sets, drop = FALSE])
    row <- shared@i + sets[1L]
    column <- rep.int(sets, diff(shared@p))
    similarity <- Matrix::sparseMatrix(
      i = row - 1L, p = shared@p, dims = c(n_sets, length(sets)), index1 = FALSE,
      x = (row > column) *
        (1 - whole_set_distance(distance, shared@x, distinct$size[row], distinct$size[column])))
    weighed <- as.matrix(Matrix::crossprod(similarity, by_set))
    total <- total + 2 * colSums(weighed * by_set[sets, , drop = FALSE])
  }
  total
}
