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
# scale (the metric's `scale`, R/metrics.R), and
# the mean squared difference of x from the numbers of a set F is
#   (z_x - mean of F)^2 + variance of F,
# so every pair costs work in proportion to the sizes of its sets, not to
# their product. Ratio differences need no scale; they are averaged over the
# elements of the other set one by one.
#
# The observed disagreement sums, over the pairable units u with m_u sets,
# 2 / (m_u - 1) times the distances of the unordered pairs of u's sets (each
# stands for two ordered pairs), and divides by the number of pairable sets.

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

# Whether set `set[i]` holds the value `value[i]`, for every i. The values of
# each set asked about are kept as the bits of integers, 30 values to a word,
# so that the answer is one bitwise and; where the words of every set would hold many more
# numbers than the sets hold values (sparse sets over very many values), or
# where few values are looked up (small studies, whose fixed costs then
# count), (set, value) is looked up among the elements of all sets by
# hashing.
holds <- function(sets, set, value) {
  words <- (max(0L, sets$element) - 1L) %/% 30L + 1L
  # Only the sets asked about are written out.
  asked <- named_sets(sets, set)
  row <- asked$row
  element <- asked$element
  set_of_element <- asked$set_of_element
  if (length(value) < hashed_below ||
        length(asked$size) * as.double(words) > 4 * length(element) + 2^16) {
    span <- as.double(max(0L, sets$element) + 1L)
    return(!is.na(match(row[set] * span + value, set_of_element * span + element)))
  }
  word <- function(set, value) (set - 1L) * words + (value - 1L) %/% 30L + 1L
  bit <- function(value) as.integer(2^((value - 1L) %% 30L))
  # A set's values are distinct, so the sum of their bits in a word is their
  # bitwise or; the values are sorted within a set, so the words come in runs.
  membership <- as.integer(group_sums(2^((element - 1L) %% 30L), word(set_of_element, element),
                                      length(asked$size) * words))
  bitwAnd(membership[word(row[set], value)], bit(value)) != 0L
}

# The sets that `set` names, each once and in order, written out: `which`
# they are, the `row` of every set of `sets` among them (0 for the others),
# and their sizes, their elements one set after the other and the set of each
# element among them.
named_sets <- function(sets, set) {
  named <- logical(length(sets$size))
  named[set] <- TRUE
  named <- which(named)
  row <- integer(length(sets$size))
  row[named] <- seq_along(named)
  size <- sets$size[named]
  list(which = named, row = row, size = size, element = elements_of(sets, named),
       set_of_element = rep.int(seq_along(named), size))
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
  if (is.null(metric$differences)) {
    total <- a + b
    constant <- (total - 2 * shared_values(sets, pairs)) / total
    constant[total == 0L] <- 0
    return(list(constant = constant))
  }
  unmatched <- unmatched_values(sets, pairs)
  frequencies <- matrix(frequencies, 1L)
  unmatched$spread <- unmatched_spreads(sets, pairs, unmatched, metric, values, frequencies)[, 1L]
  list(constant = as.numeric((a == 0L) != (b == 0L)),
       spread = group_sums(unmatched$spread, unmatched$pair, length(a)),
       scale = metric$scale(metric_parameters(length(values), frequencies, values)),
       unmatched = unmatched)
}

# The parts of the distance of each kind of pair (see distance_parts()),
# computed for blocks of kinds that compare some `block_values` values each
# (a million), so that
# the memory of the values compared stays bounded however many kinds there
# are. The unmatched values are kept only with `keep_unmatched`: the category
# shares and the ordinal spreads of reweighted studies of large sets read
# them.
kind_parts <- function(sets, kinds, metric, values, frequencies, keep_unmatched,
                       block_values = 2^20) {
  if (keep_unmatched) check_compared_values(sets, kinds)
  compared <- cumsum(as.double(sets$size[kinds$first]) + sets$size[kinds$second])
  block <- ceiling(compared / block_values)
  # Where the blocks change, for the studies that need more than one.
  n <- length(block)
  ends <- if (n && block[n] > block[1L]) c(which(block[-1L] != block[-n]), n) else n
  starts <- c(1L, ends[-length(ends)] + 1L)
  parts <- lapply(seq_along(starts), function(b) {
    in_block <- seq.int(starts[b], length.out = ends[b] - starts[b] + 1L)
    block_kinds <- list(first = kinds$first[in_block], second = kinds$second[in_block])
    part <- distance_parts(sets, block_kinds, metric, values, frequencies)
    if (!keep_unmatched) {
      part$unmatched <- NULL
      return(part)
    }
    # The nominal distance needs no unmatched values; here they are found.
    if (is.null(part$unmatched)) part$unmatched <- unmatched_values(sets, block_kinds)
    part$unmatched$pair <- part$unmatched$pair + starts[b] - 1L
    part
  })
  if (length(parts) == 1L) return(parts[[1L]])
  # The blocks joined field by field; the scale is that of the whole study.
  joined <- function(parts, field) unlist(lapply(parts, `[[`, field), use.names = FALSE)
  fields <- names(parts[[1L]])
  combined <- lapply(stats::setNames(fields, fields), function(field) joined(parts, field))
  combined$scale <- parts[[1L]]$scale
  if (keep_unmatched) {
    unmatched <- lapply(parts, `[[`, "unmatched")
    combined$unmatched <- lapply(stats::setNames(nm = names(unmatched[[1L]])), function(field) {
      joined(unmatched, field)
    })
  }
  combined
}

# Checks, before the unmatched values of the kinds of pairs are kept, that
# they fit the limit of check_cells(): some eight numbers per value of each
# set of each kind of pair.
check_compared_values <- function(sets, kinds) {
  values <- sum(as.double(sets$size[kinds$first]) + sets$size[kinds$second])
  if (8 * values <= max_cells()) return(invisible())
  check_cells(8 * values,
              sprintf("Comparing the categories of the pairs of sets (%s distinct pair%s, %s categories)",
                      format_count(length(kinds$first)),
                      if (length(kinds$first) == 1L) "" else "s", format_count(values)),
              "Fit fewer coders per unit, or smaller sets")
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
  if (is.null(metric$numbers)) {
    # Every value against every element of the other set; such differences
    # (ratio) do not depend on the frequencies.
    size <- sets$size[against]
    others <- elements_of(sets, against)
    entry <- rep.int(seq_along(x), size)
    differences <- metric$differences(x[entry], others, frequencies[1L, , drop = FALSE],
                                      values, NULL)
    return(matrix(group_sums(as.vector(differences), entry, length(x)) / size, length(x), studies))
  }
  # The numbers whose squared differences, over the squared scale, are the
  # differences: the values, or their ordinal positions in each study. Each
  # set's numbers are measured from its first number, so that numbers far
  # from 0 keep their small differences, and divided by the scale before
  # they are squared.
  z <- t(metric$numbers(frequencies, values))
  scale <- metric$scale(metric_parameters(ncol(frequencies), frequencies, values))
  on_scale <- function(numbers, origins) {
    (z[numbers, , drop = FALSE] - z[origins, , drop = FALSE]) / rep(scale, each = length(numbers))
  }
  # The mean and variance of the sets compared against, each once.
  compared <- named_sets(sets, against)
  size <- compared$size
  set_of_element <- compared$set_of_element
  origin <- sets$element[sets$start[compared$which]]
  offset <- on_scale(compared$element, origin[set_of_element])
  mean <- group_sums(offset, set_of_element, length(size)) / size
  variance <- group_sums((offset - mean[set_of_element, , drop = FALSE])^2, set_of_element,
                         length(size)) / size
  against <- compared$row[against]
  (on_scale(x, origin[against]) - mean[against, , drop = FALSE])^2 +
    variance[against, , drop = FALSE]
}

# Sums of x by group 1..n_groups, in any order; 0 for a group without
# entries. x is a vector, or a matrix whose columns are summed each (a
# n_groups x columns matrix). collapse sums in compiled code in one pass,
# with the group numbers as they are (no hashing of the labels, which
# rowsum() does at ten times the cost, and no sort); the entries of a group
# are added one after the other in their order in x, so the sums are the same
# to the last bit as a loop would give.
group_sums <- function(x, group, n_groups) {
  if (is.integer(x)) storage.mode(x) <- "double"
  if (length(group) == 0L) {
    return(if (is.matrix(x)) matrix(0, n_groups, ncol(x)) else numeric(n_groups))
  }
  # collapse reads the group numbers as integers (no copy where they are).
  collapse::fsum(x, structure(as.integer(group), N.groups = as.integer(n_groups), class = "qG"),
                 na.rm = FALSE, use.g.names = FALSE)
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
# coders' sets.
unit_mean_distances <- function(distances, pairs, sets) {
  m <- sets$sets_per_unit
  group_sums(distances * pairs$multiplicity, pairs$unit, length(m)) / (m * (m - 1) / 2)
}


# Whether the cell terms of the ordinal spreads of reweighted studies fit the
# limit of check_cells(): they are built from every element of each set of a
# pair against every element of the other, some 32 numbers per element pair
# with the temporaries (2^23 element pairs, a few hundred MB, by default).
# Within that bound they are much the faster way, as the studies share them
# and each study only computes the differences of the cells its units
# compare (some 20 times less work than reweighted_spreads() on sets of 20
# of 60 categories). Beyond it, each study's spreads come from the sets'
# means and variances, in memory linear in the set sizes: large sets of
# many ordered categories, whose cell terms would take gigabytes
# (bench/reweighted-spreads.R).
cell_terms_fit <- function(sets, pairs) {
  32 * sum(as.double(sets$size[pairs$first]) * sets$size[pairs$second]) <= max_cells()
}

# The weighted sum of the spreads of the pairs of each ordinal study whose
# pairs weigh as the rows of `pair_weights` (studies x pairs), under its own
# frequencies (rows of `frequencies`), for studies of large sets that have
# no cell terms. The studies are taken in blocks that bound the memory.
reweighted_spreads <- function(measured, frequencies, pair_weights) {
  sets <- measured$sets
  kinds <- measured$kinds
  unmatched <- measured$parts$unmatched
  studies <- nrow(frequencies)
  block <- max(1L, floor(2^22 / max(length(sets$element), length(measured$pairs$first),
                                    length(unmatched$pair), 1L)))
  unlist(lapply(seq(1L, studies, by = block), function(first) {
    rows <- first:min(studies, first + block - 1L)
    spreads <- unmatched_spreads(sets, kinds, unmatched, measured$metric, measured$values,
                                 frequencies[rows, , drop = FALSE])
    kind_spreads <- group_sums(spreads, unmatched$pair, length(kinds$first))
    colSums(kind_spreads[measured$pairs$kind, , drop = FALSE] *
              t(pair_weights[rows, , drop = FALSE]))
  }))
}

# The part `name` ("constant" or "spread") of the distance of every pair of
# `measured`, from that of its kind.
pair_part <- function(measured, name) {
  measured$parts[[name]][measured$pairs$kind]
}

# The distance of every pair from its parts, under the frequencies the parts
# were computed for.
pair_distances <- function(parts) {
  if (is.null(parts$spread)) parts$constant else parts$constant + parts$spread
}

# The observed disagreement of studies from their sums (see weighted_sums()),
# one per row: the weighted distances of their pairs over their number of
# sets: the observed disagreement of the replicates of a bootstrap and of the
# studies the diagnostics derive (the fit's own is measured_disagreements()).
# The spreads were computed on the scale of the whole study (`measured`); a
# study whose values in use span another range rescales them. The ordinal
# spreads of a study depend on its own frequencies: they come from its cell
# sums or, for large sets, from reweighted_spreads().
observed_disagreement <- function(sums, measured) {
  metric <- measured$metric
  disagreement <- sums$constant[, 1L]
  if (!is.null(sums$spread)) {
    spread <- sums$spread[, 1L]
    if (metric$reweighted == "rescaled") {
      # A study with one number in use has a range of 0 and no spread.
      used <- spread != 0
      frequencies <- sums$frequencies[used, , drop = FALSE]
      scale <- metric$scale(metric_parameters(ncol(frequencies), frequencies, measured$values))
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
