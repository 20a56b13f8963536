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

# Every element of the first set S of each pair against every element of the
# second set T, pair after pair: the sizes a = |S| and b = |T| of each pair;
# the elements of all first sets in turn (`s_values`) and of all second sets
# (`t_values`); and one entry per element pair with its pair, the positions
# ("slots") of its two elements in `s_values` and `t_values`, and the two
# values `s` and `t`.
element_pairs <- function(sets, pairs) {
  a <- sets$size[pairs$first]
  b <- sets$size[pairs$second]
  s_values <- sets$element[sequence(a, from = sets$start[pairs$first])]
  t_values <- sets$element[sequence(b, from = sets$start[pairs$second])]
  # Each slot of S is repeated |T| times, beside the slots of T.
  t_repeats <- rep.int(b, a)
  s_slot <- rep.int(seq_along(t_repeats), t_repeats)
  t_slot <- sequence(t_repeats, from = rep.int(cumsum(b) - b + 1L, a))
  list(a = a, b = b, s_values = s_values, t_values = t_values,
       pair = rep.int(seq_along(a), a * b), s_slot = s_slot, t_slot = t_slot,
       s = s_values[s_slot], t = t_values[t_slot])
}

# The constant and the difference terms of every pair (see the top of this
# file). The differences read are listed once, in `cells`, each as the cell
# lo + (hi - 1) * n_values of the n x n difference matrix (lo <= hi: every
# metric's difference is symmetric); a term names its difference by its
# position in `cells`.
#
# With `by_value`, the terms also tell how the distance splits over the
# unmatched values of each pair (the values of S that T lacks and of T that S
# lacks): `unmatched` lists them (pair and value), over which the constant
# spreads evenly, and each term, a difference delta(x, y) between an unmatched
# value x and a value y of the other set, is charged to x (`value`).
distance_terms <- function(sets, pairs, metric, n_values, by_value = FALSE) {
  if (metric == "nominal") return(nominal_terms(sets, pairs, by_value))
  elements <- element_pairs(sets, pairs)
  shared <- elements$s == elements$t
  # A value of S is matched when T holds it too, and a value of T likewise.
  s_matched <- tabulate(elements$s_slot[shared], length(elements$s_values)) > 0L
  t_matched <- tabulate(elements$t_slot[shared], length(elements$t_values)) > 0L
  terms <- difference_terms(elements, s_matched, t_matched, n_values, by_value)
  if (by_value) {
    terms$unmatched <- unmatched_values(elements$a, elements$b, elements$s_values,
                                        elements$t_values, s_matched, t_matched)
  }
  terms
}

# The nominal distance needs only how many values the two sets of each pair
# share: each value of S is looked up among the values of T, so the work and
# memory grow with the sizes of the sets, not with their product.
nominal_terms <- function(sets, pairs, by_value) {
  a <- sets$size[pairs$first]
  b <- sets$size[pairs$second]
  s_values <- sets$element[sequence(a, from = sets$start[pairs$first])]
  s_matched <- holds(sets, pairs$second, rep.int(seq_along(a), a), s_values)
  in_both <- tabulate(rep.int(seq_along(a), a)[s_matched], length(a))
  total <- a + b
  constant <- (total - 2 * in_both) / total
  constant[total == 0L] <- 0
  terms <- list(constant = constant, pair = integer(), cells = integer(), cell = integer(),
                coefficient = numeric())
  if (by_value) {
    t_values <- sets$element[sequence(b, from = sets$start[pairs$second])]
    t_matched <- holds(sets, pairs$first, rep.int(seq_along(b), b), t_values)
    terms$unmatched <- unmatched_values(a, b, s_values, t_values, s_matched, t_matched)
  }
  terms
}

# Whether the set `set[pair[i]]` holds the value `value[i]`, for every i: a
# lookup of (set, value) among the elements of all sets.
holds <- function(sets, set, pair, value) {
  span <- max(0, sets$element) + 1
  element_keys <- rep.int(seq_along(sets$size), sets$size) * span + sets$element
  !is.na(match(set[pair] * span + value, element_keys))
}

# The unmatched values of each pair (the values of S that T lacks and of T
# that S lacks): pair and value.
unmatched_values <- function(a, b, s_values, t_values, s_matched, t_matched) {
  list(pair = c(rep.int(seq_along(a), a)[!s_matched], rep.int(seq_along(b), b)[!t_matched]),
       value = c(s_values[!s_matched], t_values[!t_matched]))
}

# The terms of the metrics with differences, from the element pairs of
# element_pairs() and which of their values the other set holds. The element
# pair (s, t) has a part for t when S lacks t, with coefficient 1 / (a (a +
# b)), and one for s when T lacks s, with coefficient 1 / (b (a + b)); both
# read delta(s, t). Without `by_value` the two parts make one term; with it
# each part is a term of its own, charged to its unmatched value, t's part
# first, so that the terms stay in the order of their pairs either way.
difference_terms <- function(elements, s_matched, t_matched, n_values, by_value) {
  a <- elements$a
  b <- elements$b
  total <- a + b
  t_part <- !t_matched[elements$t_slot]
  s_part <- !s_matched[elements$s_slot]
  if (by_value) {
    part <- which(rbind(t_part, s_part))
    element_pair <- (part + 1L) %/% 2L
  } else {
    element_pair <- which(t_part | s_part)
  }
  pair <- elements$pair[element_pair]
  s <- elements$s[element_pair]
  t <- elements$t[element_pair]
  cell <- pmin(s, t) + (pmax(s, t) - 1L) * n_values
  cells <- unique(cell)
  terms <- list(constant = as.numeric((a == 0L) != (b == 0L)), pair = pair, cells = cells,
                cell = match(cell, cells))
  if (by_value) {
    for_s <- part %% 2L == 0L
    other_size <- a[pair]
    other_size[for_s] <- b[pair[for_s]]
    terms$coefficient <- 1 / (other_size * total[pair])
    terms$value <- ifelse(for_s, s, t)
  } else {
    terms$coefficient <- t_part[element_pair] / (a * total)[pair] +
      s_part[element_pair] / (b * total)[pair]
  }
  terms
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

# Sums of x by group 1..n_groups, for groups in any order.
sums_by <- function(x, group, n_groups) {
  order <- order(group)
  group_sums(x[order], group[order], n_groups)
}

# The weight of each pair of sets in the observed disagreement: 2 / (m_u - 1),
# as each unordered pair of a unit with m_u sets stands for two ordered pairs.
pair_weights <- function(measured) {
  2 / (measured$sets$sets_per_unit[measured$pairs$unit] - 1)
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
# resample of its units, is computed from. With `by_value` the terms tell how
# each distance splits over the values (see distance_terms()).
paired_study <- function(study, metric, by_value = FALSE) {
  sets <- pairable_sets(study)
  active <- active_values(tabulate(sets$element, length(study$values)))
  position <- integer(length(study$values))
  position[active] <- seq_along(active)
  sets$element <- position[sets$element]
  pairs <- set_pairs(sets)
  list(sets = sets, active = active, values = study$values[active], pairs = pairs,
       terms = distance_terms(sets, pairs, metric, length(active), by_value))
}

# paired_study() with the counts of its pairable sets (reliability_counts()),
# the differences its terms read under these counts and the distance of every
# pair: the observed side of a study's coefficient.
measured_study <- function(study, metric, by_value = FALSE) {
  measured <- paired_study(study, metric, by_value)
  measured$counts <- reliability_counts(measured$sets, length(measured$active))
  measured$differences <- term_differences(measured, metric,
                                           matrix(measured$counts$frequencies, 1L))
  measured$distances <- pair_distances(measured$terms, measured$differences)
  measured
}

# The differences that the terms of `measured` read, under value frequencies
# given one row per resample; NULL for the nominal metric, which needs none.
term_differences <- function(measured, metric, frequencies) {
  if (metric == "nominal") return(NULL)
  cell_differences(metric, measured$terms$cells, frequencies, measured$values)
}
