# The observed disagreement: how much the codings of each unit differ, from
# all pairs of sets of all units at once.
#
# A pair of sets S, T (|S| = a, |T| = b) is at distance
#   d = constant + sum over terms of coefficient * delta(cell),
# where the constant is 1 when exactly one set is empty and 0 otherwise, and
# each term is one difference delta(s, y) of the metric: for s in S and y in T
# without S with coefficient 1 / (a (a + b)), and for t in T and y in S
# without T with coefficient 1 / (b (a + b)). Only the differences depend on
# the counts of the study (ordinal frequencies, interval range), so the same
# terms give the distance of a pair under the counts of any resample. For the
# nominal metric every difference is 1 and the distance is the constant
# (a + b - 2 |S and T|) / (a + b) alone.
#
# The observed disagreement sums, over the pairable units u with m_u sets,
# 2 / (m_u - 1) times the distances of the unordered pairs of u's sets (each
# stands for two ordered pairs), and divides by the number of pairable sets.

# The sets of the units that at least two coders coded, from the flat study of
# reliability_data(): the unit (renumbered 1..P over the pairable units), coder,
# size and first element (index into `element`) of each set, the elements of
# these sets, and which units of the study they are (`units`).
pairable_sets <- function(study) {
  sets_per_unit <- tabulate(study$set_unit, length(study$units))
  pairable_unit <- sets_per_unit >= 2L
  keep <- pairable_unit[study$set_unit]
  kept_elements <- rep.int(keep, study$set_size)
  size <- study$set_size[keep]
  list(unit = cumsum(pairable_unit)[study$set_unit[keep]],
       coder = study$set_coder[keep], size = size,
       start = cumsum(size) - size + 1L,
       element = study$value[kept_elements],
       units = which(pairable_unit),
       sets_per_unit = sets_per_unit[pairable_unit])
}

# The unordered pairs of sets of each unit: indices `first` < `second` into
# the pairable sets, which are sorted by unit.
set_pairs <- function(sets) {
  n_sets <- length(sets$unit)
  m <- sets$sets_per_unit[sets$unit]
  first_of_unit <- (cumsum(sets$sets_per_unit) - sets$sets_per_unit + 1L)[sets$unit]
  later <- m - (seq_len(n_sets) - first_of_unit) - 1L
  first <- rep.int(seq_len(n_sets), later)
  list(first = first, second = first + sequence(later), unit = sets$unit[first])
}

# The constant and the difference terms of every pair (see the top of this
# file). The differences read are listed once, in `cells`, each as the cell
# lo + (hi - 1) * n_values of the n x n difference matrix (lo <= hi: every
# metric's difference is symmetric); a term names its difference by its
# position in `cells`.
distance_terms <- function(sets, pairs, metric, n_values) {
  a <- sets$size[pairs$first]
  b <- sets$size[pairs$second]
  # Every element of S against every element of T, pair after pair: each
  # element of S (its "slot") repeated |T| times, beside the elements of T.
  t_repeats <- rep.int(b, a)
  s_slot <- rep.int(seq_along(t_repeats), t_repeats)
  s <- sets$element[sequence(a, from = sets$start[pairs$first])][s_slot]
  t <- sets$element[sequence(t_repeats, from = rep.int(sets$start[pairs$second], a))]
  pair <- rep.int(seq_along(a), a * b)
  shared <- s == t
  if (metric == "nominal") {
    in_both <- tabulate(pair[shared], length(a))
    constant <- (a + b - 2 * in_both) / (a + b)
    constant[a + b == 0L] <- 0
    return(list(constant = constant, pair = integer(), cells = integer(), cell = integer(),
                coefficient = numeric()))
  }
  # s is in T when some t of its pair equals it, and t in S likewise; the
  # slots of T number its elements within each pair.
  s_in_t <- tabulate(s_slot[shared], length(t_repeats))[s_slot] > 0L
  t_slot <- sequence(t_repeats, from = rep.int(cumsum(b) - b + 1L, a))
  t_in_s <- tabulate(t_slot[shared], sum(b))[t_slot] > 0L
  total <- a + b
  coefficient <- (!t_in_s) / (a * total)[pair] + (!s_in_t) / (b * total)[pair]
  term <- which(coefficient > 0)
  s <- s[term]
  t <- t[term]
  cell <- pmin(s, t) + (pmax(s, t) - 1L) * n_values
  cells <- unique(cell)
  list(constant = as.numeric((a == 0L) != (b == 0L)), pair = pair[term],
       cells = cells, cell = match(cell, cells), coefficient = coefficient[term])
}

# Sums of x by group, for groups 1..n_groups that come in runs in increasing
# order; 0 for a group without entries. Each run is one column of a sparse
# matrix, whose column sums are formed in compiled code: one pass, without
# the hashing of the group labels that rowsum() does.
group_sums <- function(x, group, n_groups) {
  counts <- tabulate(group, n_groups)
  runs <- methods::new("dgCMatrix", i = sequence(counts) - 1L, p = c(0L, cumsum(counts)),
                       x = as.double(x), Dim = c(max(counts, 1L), as.integer(n_groups)))
  Matrix::colSums(runs)
}

# The distance of every pair, from its terms and the differences at their
# cells (one row of term_differences(); NULL for the nominal metric).
pair_distances <- function(terms, differences) {
  distances <- terms$constant
  if (length(terms$pair)) {
    distances <- distances + group_sums(terms$coefficient * differences[terms$cell],
                                        terms$pair, length(distances))
  }
  distances
}

# Each pairable unit's disagreement: the mean distance over the pairs of its
# coders' sets. The observed disagreement is their mean weighted by the number
# of sets of each unit.
unit_mean_distances <- function(distances, pairs, sets) {
  m <- sets$sets_per_unit
  group_sums(distances, pairs$unit, length(m)) / (m * (m - 1) / 2)
}

# The pairable sets of a study with their values renumbered over the active
# values (active_values()), the pairs of sets of each unit and their distance
# terms: everything that the observed disagreement of the study, and of any
# resample of its units, is computed from.
paired_study <- function(study, metric) {
  sets <- pairable_sets(study)
  active <- active_values(tabulate(sets$element, length(study$values)))
  position <- integer(length(study$values))
  position[active] <- seq_along(active)
  sets$element <- position[sets$element]
  pairs <- set_pairs(sets)
  list(sets = sets, active = active, values = study$values[active], pairs = pairs,
       terms = distance_terms(sets, pairs, metric, length(active)))
}

# The differences that the terms of `paired` read, under value frequencies
# given one row per resample; NULL for the nominal metric, which needs none.
term_differences <- function(paired, metric, frequencies) {
  if (metric == "nominal") return(NULL)
  cell_differences(metric, paired$terms$cells, frequencies, paired$values)
}
