# The observed disagreement: how much the codings of each unit differ, from
# all pairs of sets of all units at once.
#
# A pair of sets S, T (|S| = a, |T| = b) is at distance
#   d = constant + spread / scale^2.
# The constant is 1 when exactly one set is empty and 0 otherwise; for the
# nominal metric, whose differences are all 1, it is the whole distance,
# (a + b - 2 |S and T|) / (a + b). The spread gathers the differences of the
# unmatched values, those of T that S lacks and those of S that T lacks: an
# unmatched value x of T adds the mean over s in S of delta(s, x), divided by
# a + b, and one of S likewise against T. For the interval and ordinal
# metrics a difference is the squared difference of two numbers z (the
# values, or the values' positions among the ordered codings) over a squared
# scale (see difference_scale()), and
# the mean squared difference of x from the numbers of a set F is
#   (z_x - mean of F)^2 + variance of F,
# so every pair costs work in proportion to the sizes of its sets, not to
# their product. Ratio differences need no scale; they are averaged over the
# elements of the other set one by one.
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

# The unordered pairs of sets of each unit that alpha compares: indices
# `first` < `second` into the pairable sets (which are sorted by unit), the
# `unit` of each pair and its `multiplicity`, the number of pairs of sets it
# stands for. Two sets that hold the same values are at distance 0 whatever
# the metric, so by default the pairs join the different sets of a unit,
# each standing for its copies (the first of them): a pair of sets held by n
# and n' coders stands for n n' pairs, and pairs of equal sets are left out.
# The work then grows with the square of the different sets of a unit, not of
# its coders. With `every_pair`, every two sets make a pair of multiplicity 1
# (the coder diagnostics, which tell the coders apart); with `equal_pairs`,
# each different set held more than once is also paired with itself, for its
# n (n - 1) / 2 pairs of equal sets (the coincidences, which count them). The
# size of the pairs is checked before they are built (check_cells()).
set_pairs <- function(sets, every_pair = FALSE, equal_pairs = FALSE) {
  if (every_pair) {
    chosen <- seq_along(sets$unit)
    copies <- rep.int(1, length(chosen))
  } else {
    same <- first_equal_set(sets)
    chosen <- which(same == seq_along(same))
    copies <- as.double(tabulate(same, length(same))[chosen])
  }
  unit <- sets$unit[chosen]
  per_unit <- tabulate(unit, length(sets$sets_per_unit))
  later <- per_unit[unit] - (seq_along(chosen) - (cumsum(per_unit) - per_unit)[unit])
  paired_self <- if (equal_pairs) copies > 1 else logical(length(chosen))
  check_pair_cells(sets, chosen, later + paired_self, per_unit[unit] - 1L + 2L * paired_self,
                   per_unit, every_pair)
  first <- rep.int(seq_along(chosen), later)
  second <- first + sequence(later)
  multiplicity <- copies[first] * copies[second]
  if (any(paired_self)) {
    self <- which(paired_self)
    first <- c(first, self)
    second <- c(second, self)
    multiplicity <- c(multiplicity, copies[self] * (copies[self] - 1) / 2)
  }
  list(first = chosen[first], second = chosen[second], unit = unit[first],
       multiplicity = multiplicity)
}

# For every pairable set, the first set of its unit (with `within_units`
# FALSE, of all sets) that holds the same values (itself when no set before
# it does). Sets are told apart position by position: a class starts as the
# unit and the size, and each round splits the classes by the next value of
# their sets (values are sorted within a set). Only the sets that still share
# their class with another and have a value at that position take part in a
# round, so the work is at most that of one look at every value, and much
# less where sets differ early.
first_equal_set <- function(sets, within_units = TRUE) {
  n <- length(sets$size)
  longest <- max(0L, sets$size)
  unit <- if (within_units) sets$unit - 1 else 0
  class <- renumbered(unit * (longest + 1) + sets$size)
  # A set alone in its class is equal to no other: it leaves the rounds with
  # a class of its own.
  open <- seq_len(n)
  alone <- function(open, class) open[tabulate(class)[class] == 1L]
  for (position in seq_len(longest)) {
    done <- alone(open, class[open])
    class[done] <- -done
    open <- open[class[open] > 0L & sets$size[open] >= position]
    if (!length(open)) break
    value <- sets$element[sets$start[open] + position - 1L]
    # The classes of the sets still open are renumbered past those of the
    # first round; sets that were done in other rounds differ in size.
    class[open] <- renumbered(class[open] * (max(0L, sets$element) + 1) + value)
    class[open] <- n + class[open]
  }
  equal <- class * (longest + 1) + sets$size
  match(equal, equal)
}

# Each number replaced by the rank of its first appearance among the
# distinct numbers: 1, 2, ... in order of appearance.
renumbered <- function(x) {
  match(x, unique(x))
}

# Checks, before the pairs of sets are built, that they fit the limit of
# check_cells(): some ten numbers per pair and eight per value that a pair
# compares. `later` is the number of pairs that each set of `chosen` starts,
# `partners` the number of pairs it is in, and `per_unit` the number of sets
# chosen in each unit.
check_pair_cells <- function(sets, chosen, later, partners, per_unit, every_pair) {
  pairs <- sum(as.double(later))
  cells <- 10 * pairs + 8 * sum(as.double(partners) * sets$size[chosen])
  if (cells <= max_cells()) return(invisible())
  sets_in_unit <- if (every_pair) "coders' sets" else "different sets"
  check_cells(cells,
              sprintf("Comparing every two %s of a unit (%s pairs; up to %s %s in one unit)",
                      sets_in_unit, format_count(pairs), format_count(max(per_unit)),
                      sets_in_unit),
              "Fit fewer coders per unit, for instance groups of coders apart with `by`")
}

# The values of each pair of sets that the other set of the pair lacks: for
# every such value its pair, the value and the set it is compared against
# (`against`). Each value of a set is looked up among the values of the
# other, so the work grows with the sizes of the sets, not with their
# product.
unmatched_values <- function(sets, pairs) {
  own <- c(pairs$second, pairs$first)
  against <- c(pairs$first, pairs$second)
  side <- rep.int(seq_along(own), sets$size[own])
  value <- elements_of(sets, own)
  lacking <- !holds(sets, against[side], value)
  list(pair = (side[lacking] - 1L) %% length(pairs$first) + 1L, value = value[lacking],
       against = against[side[lacking]])
}

# How many values the two sets of each pair share: the values of the first
# set looked up among those of the second.
shared_values <- function(sets, pairs) {
  pair <- rep.int(seq_along(pairs$first), sets$size[pairs$first])
  value <- elements_of(sets, pairs$first)
  tabulate(pair[holds(sets, pairs$second[pair], value)], length(pairs$first))
}

# The elements of the sets `set`, one set after the other.
elements_of <- function(sets, set) {
  sets$element[sequence(sets$size[set], from = sets$start[set])]
}

# Whether set `set[i]` holds the value `value[i]`, for every i. Where a
# table of every set against every value stays small, the answer is read
# from it; otherwise (set, value) is looked up among the elements of all sets
# by hashing, with integer keys while they fit.
holds <- function(sets, set, value) {
  span <- max(0L, sets$element) + 1L
  cells <- length(sets$size) * as.double(span)
  set_of_element <- rep.int(seq_along(sets$size), sets$size)
  if (cells <= 2^24) {
    table <- logical(cells)
    table[(set_of_element - 1L) * span + sets$element] <- TRUE
    return(table[(set - 1L) * span + value])
  }
  if (cells >= .Machine$integer.max) span <- as.double(span)
  !is.na(match(set * span + value, set_of_element * span + sets$element))
}

# The parts of the distance of every pair (see the top of this file), under
# value frequencies `frequencies` (a vector over the values, whose numbers are
# `values`): the `constant` of every pair; for the metrics with differences
# also the `spread` of every pair, already divided by the squared `scale`,
# and the unmatched values (see unmatched_values()) with the part of the
# spread each adds (`unmatched$spread`).
distance_parts <- function(sets, pairs, metric, values, frequencies) {
  a <- sets$size[pairs$first]
  b <- sets$size[pairs$second]
  if (metric == "nominal") {
    total <- a + b
    constant <- (total - 2 * shared_values(sets, pairs)) / total
    constant[total == 0L] <- 0
    return(list(constant = constant))
  }
  unmatched <- unmatched_values(sets, pairs)
  frequencies <- matrix(frequencies, 1L)
  unmatched$spread <- unmatched_spreads(sets, pairs, unmatched, metric, values, frequencies)[, 1L]
  list(constant = as.numeric((a == 0L) != (b == 0L)),
       spread = sums_by(unmatched$spread, unmatched$pair, length(a)),
       scale = difference_scale(metric, metric_parameters(length(values), frequencies, values)),
       unmatched = unmatched)
}

# The part of its pair's spread that each unmatched value adds (see the top
# of this file), under the value frequencies of each study (one row of
# `frequencies` each): an unmatched values x studies matrix. A value
# unmatched against an empty set adds nothing: the pair's distance is then
# the constant 1.
unmatched_spreads <- function(sets, pairs, unmatched, metric, values, frequencies) {
  spreads <- matrix(0, length(unmatched$pair), nrow(frequencies))
  compared <- which(sets$size[unmatched$against] > 0L)
  total <- sets$size[pairs$first] + sets$size[pairs$second]
  spreads[compared, ] <- mean_differences(sets, metric, values, frequencies,
                                          unmatched$value[compared],
                                          unmatched$against[compared]) /
    total[unmatched$pair[compared]]
  spreads
}

# The mean difference of each value x[i] from the values of set `against[i]`
# (a set that is not empty), under the frequencies of each study (rows of
# `frequencies`): a matrix with one row per i and one column per study. The
# mean squared difference of x from the numbers of a set is the squared
# difference from their mean plus their variance.
mean_differences <- function(sets, metric, values, frequencies, x, against) {
  studies <- nrow(frequencies)
  if (metric == "ratio") {
    # Every value against every element of the other set; ratio differences
    # do not depend on the frequencies.
    size <- sets$size[against]
    others <- elements_of(sets, against)
    entry <- rep.int(seq_along(x), size)
    differences <- metric_differences(metric, x[entry], others, frequencies[1L, , drop = FALSE],
                                      values, NULL)
    return(matrix(group_sums(differences, entry, length(x)) / size, length(x), studies))
  }
  # The numbers whose squared differences, over the squared scale, are the
  # differences: the values, or their ordinal positions in each study. Each
  # set's numbers are measured from its first number, so that numbers far
  # from 0 keep their small differences, and divided by the scale before
  # they are squared.
  z <- if (metric == "interval") {
    matrix(values, length(values), studies)
  } else {
    t(ordinal_positions(frequencies))
  }
  scale <- difference_scale(metric, metric_parameters(ncol(frequencies), frequencies, values))
  on_scale <- function(numbers, origins) {
    (z[numbers, , drop = FALSE] - z[origins, , drop = FALSE]) / rep(scale, each = length(numbers))
  }
  set_of_element <- rep.int(seq_along(sets$size), sets$size)
  origin <- sets$element[sets$start]
  by_set <- Matrix::sparseMatrix(i = set_of_element, j = seq_along(set_of_element), x = 1,
                                 dims = c(length(sets$size), length(set_of_element)))
  offset <- on_scale(sets$element, origin[set_of_element])
  mean <- as.matrix(by_set %*% offset) / sets$size
  variance <- as.matrix(by_set %*% (offset - mean[set_of_element, , drop = FALSE])^2) / sets$size
  (on_scale(x, origin[against]) - mean[against, , drop = FALSE])^2 +
    variance[against, , drop = FALSE]
}

# Sums of x by group, for groups 1..n_groups that come in runs in increasing
# order; 0 for a group without entries. Each run is one column of a sparse
# matrix, whose column sums are formed in compiled code: one pass, without
# the hashing of the group labels that rowsum() does. The matrix is valid by
# construction, so its slots are set directly: new() with slots would
# validate it, which costs more than the sums for a small study.
group_sums <- function(x, group, n_groups) {
  counts <- tabulate(group, n_groups)
  runs <- methods::new("dgCMatrix")
  attr(runs, "i") <- sequence(counts) - 1L
  attr(runs, "p") <- c(0L, cumsum(counts))
  attr(runs, "x") <- as.double(x)
  attr(runs, "Dim") <- c(max(counts, 1L), as.integer(n_groups))
  Matrix::colSums(runs)
}

# Sums of x by group 1..n_groups, for groups in any order.
sums_by <- function(x, group, n_groups) {
  order <- order(group)
  group_sums(x[order], group[order], n_groups)
}

# The ordinal differences depend on the value frequencies, so a study whose
# pairs and sets are weighed anew (a bootstrap replicate, the study without a
# coder) has other positions and another scale. Its spread is then summed
# from the differences of the value pairs ("cells") that the pairs compare,
# computed under its own frequencies: every value x of S against every
# unmatched value y of T (coefficient 1 / (a (a + b))), and every value of T
# against every unmatched value of S (1 / (b (a + b))).

# Every element of the first set S of each pair against every element of the
# second set T, pair after pair: the sizes a = |S| and b = |T| of each pair;
# the elements of all first sets in turn (`s_values`) and of all second sets
# (`t_values`); and one entry per element pair with its pair, the positions
# ("slots") of its two elements in `s_values` and `t_values`, and the two
# values `s` and `t`.
element_pairs <- function(sets, pairs) {
  a <- sets$size[pairs$first]
  b <- sets$size[pairs$second]
  s_values <- elements_of(sets, pairs$first)
  t_values <- elements_of(sets, pairs$second)
  # Each slot of S is repeated |T| times, beside the slots of T.
  t_repeats <- rep.int(b, a)
  s_slot <- rep.int(seq_along(t_repeats), t_repeats)
  t_slot <- sequence(t_repeats, from = rep.int(cumsum(b) - b + 1L, a))
  list(a = a, b = b, s_values = s_values, t_values = t_values,
       pair = rep.int(seq_along(a), a * b), s_slot = s_slot, t_slot = t_slot,
       s = s_values[s_slot], t = t_values[t_slot])
}

# The spread of every pair as terms on cells: the cells read are listed once,
# in `cells`, each as lo + (hi - 1) * n_values of the n x n difference matrix
# (lo <= hi: the difference is symmetric); each term has its `pair`, its cell
# (`cell`, a position in `cells`) and its `coefficient`. The element pair
# (s, t) has a part when S lacks t (coefficient 1 / (a (a + b))) and one when
# T lacks s (1 / (b (a + b))); both read delta(s, t) and make one term.
cell_terms <- function(sets, pairs, n_values) {
  elements <- element_pairs(sets, pairs)
  shared <- elements$s == elements$t
  s_matched <- tabulate(elements$s_slot[shared], length(elements$s_values)) > 0L
  t_matched <- tabulate(elements$t_slot[shared], length(elements$t_values)) > 0L
  t_part <- !t_matched[elements$t_slot]
  s_part <- !s_matched[elements$s_slot]
  element_pair <- which(t_part | s_part)
  pair <- elements$pair[element_pair]
  s <- elements$s[element_pair]
  t <- elements$t[element_pair]
  cell <- pmin(s, t) + (pmax(s, t) - 1L) * n_values
  cells <- unique(cell)
  total <- elements$a + elements$b
  list(pair = pair, cells = cells, cell = match(cell, cells),
       coefficient = t_part[element_pair] / (elements$a * total)[pair] +
         s_part[element_pair] / (elements$b * total)[pair])
}

# The weight of each pair of sets in the observed disagreement: 2 / (m_u - 1),
# as each unordered pair of a unit with m_u sets stands for two ordered pairs,
# times the pairs of sets it stands for (see set_pairs()).
pair_weights <- function(measured) {
  pairs <- measured$pairs
  2 * pairs$multiplicity / (measured$sets$sets_per_unit[pairs$unit] - 1)
}

# Each pairable unit's disagreement: the mean distance over the pairs of its
# coders' sets. The observed disagreement is their mean weighted by the number
# of sets of each unit.
unit_mean_distances <- function(distances, pairs, sets) {
  m <- sets$sets_per_unit
  group_sums(distances * pairs$multiplicity, pairs$unit, length(m)) / (m * (m - 1) / 2)
}

# Everything that the observed disagreement of a study, and of any study that
# weighs its pairs and sets anew, is computed from: the pairable sets with
# their values renumbered over the active values (active_values()), the
# values' numbers, the pairs of sets of each unit, the counts of the pairable
# sets (reliability_counts()), the parts of every pair's distance
# (distance_parts()) and the distances themselves. With `reweighted`, the
# ordinal metric also gets the cell terms (cell_terms()) that studies with
# other frequencies read, where they are few (see cell_terms_fit()). The
# pairs join the different sets of each unit, or with `every_pair` every two
# sets, for the diagnostics that tell the coders apart (see set_pairs()).
measured_study <- function(study, metric, reweighted = FALSE, every_pair = FALSE) {
  sets <- pairable_sets(study)
  active <- active_values(tabulate(sets$element, length(study$values)))
  position <- integer(length(study$values))
  position[active] <- seq_along(active)
  sets$element <- position[sets$element]
  pairs <- set_pairs(sets, every_pair)
  values <- study$values[active]
  counts <- reliability_counts(sets, length(active))
  parts <- distance_parts(sets, pairs, metric, values, counts$frequencies)
  measured <- list(metric = metric, sets = sets, active = active, values = values, pairs = pairs,
                   counts = counts, parts = parts, distances = pair_distances(parts))
  if (reweighted && metric == "ordinal" && cell_terms_fit(sets, pairs)) {
    measured$cell_terms <- cell_terms(sets, pairs, length(active))
  }
  measured
}

# Whether the cell terms of the ordinal spreads of reweighted studies fit in
# memory: they are built from every element of each set of a pair against
# every element of the other, up to 2^23 element pairs (a few hundred MB).
# Within that bound they are much the faster way, as the studies share them
# and each study only computes the differences of the cells its units
# compare (some 20 times less work than reweighted_spreads() on sets of 20
# of 60 categories). Beyond it, each study's spreads come from the sets'
# means and variances, in memory linear in the set sizes.
cell_terms_fit <- function(sets, pairs) {
  sum(as.double(sets$size[pairs$first]) * sets$size[pairs$second]) <= 2^23
}

# The weighted sum of the spreads of the pairs of each ordinal study whose
# pairs weigh as the rows of `pair_weights` (studies x pairs), under its own
# frequencies (rows of `frequencies`), for studies of large sets that have
# no cell terms. The studies are taken in blocks that bound the memory.
reweighted_spreads <- function(measured, frequencies, pair_weights) {
  sets <- measured$sets
  pairs <- measured$pairs
  unmatched <- measured$parts$unmatched
  by_pair <- Matrix::sparseMatrix(i = unmatched$pair, j = seq_along(unmatched$pair), x = 1,
                                  dims = c(length(pairs$first), length(unmatched$pair)))
  studies <- nrow(frequencies)
  block <- max(1L, floor(2^22 / max(length(sets$element), length(unmatched$pair), 1L)))
  unlist(lapply(seq(1L, studies, by = block), function(first) {
    rows <- first:min(studies, first + block - 1L)
    spreads <- unmatched_spreads(sets, pairs, unmatched, "ordinal", measured$values,
                                 frequencies[rows, , drop = FALSE])
    colSums(as.matrix(by_pair %*% spreads) * t(pair_weights[rows, , drop = FALSE]))
  }))
}

# The distance of every pair from its parts, under the frequencies the parts
# were computed for.
pair_distances <- function(parts) {
  if (is.null(parts$spread)) parts$constant else parts$constant + parts$spread
}

# The observed disagreement of studies from their sums (see weighted_sums()),
# one per row: the weighted distances of their pairs over their number of
# sets. This is the one computation of the observed disagreement, for a fit,
# the replicates of its bootstrap and the studies its diagnostics derive.
# The spreads were computed on the scale of the whole study (`measured`); a
# study whose values in use span another range rescales them. The ordinal
# spreads of a study depend on its own frequencies: they come from its cell
# sums or, for large sets, from reweighted_spreads().
observed_disagreement <- function(sums, measured) {
  metric <- measured$metric
  disagreement <- sums$constant[, 1L]
  if (!is.null(sums$spread)) {
    spread <- sums$spread[, 1L]
    if (metric == "interval") {
      # A study with one number in use has a range of 0 and no spread.
      used <- spread != 0
      frequencies <- sums$frequencies[used, , drop = FALSE]
      scale <- difference_scale(metric, metric_parameters(ncol(frequencies), frequencies,
                                                          measured$values))
      spread[used] <- spread[used] * (measured$parts$scale / scale)^2
    }
    disagreement <- disagreement + spread
  }
  if (!is.null(sums$linear)) {
    differences <- cell_differences(metric, measured$cell_terms$cells, sums$frequencies,
                                    measured$values)
    # A cell that no pair of a study reads may compare values the study does
    # not use, whose difference can be undefined; it adds nothing rather than
    # 0 times NaN.
    weighted <- sums$linear * differences
    weighted[sums$linear == 0] <- 0
    disagreement <- disagreement + rowSums(weighted)
  }
  if (!is.null(sums$pair_weights)) {
    disagreement <- disagreement + reweighted_spreads(measured, sums$frequencies,
                                                      sums$pair_weights)
  }
  disagreement / sums$sets[, 1L]
}
