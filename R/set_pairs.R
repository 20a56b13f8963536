# The pairs of sets that alpha compares, and which of them are alike.
#
# Alpha compares every two sets of a unit. Two sets that hold the same values
# are at distance 0, so a unit's pairs join its different sets, each standing
# for its copies; and two pairs that join the same two sets (in different
# units) are at the same distance, so the distances are computed once per
# kind of pair and read by every pair of that kind. Where few different sets
# recur across many units (single values, small codebooks) this is the
# classical coincidence route: the work of the distances grows with the kinds
# of pairs, not with the units.

# The sets of the units that at least two coders coded, from the flat study of
# reliability_data(): the unit (renumbered 1..P over the pairable units), coder,
# size, first element (index into `element`) and kind (see set_kinds()) of each
# set, the elements of these sets, and which units of the study they are
# (`units`) with how many sets each holds (`sets_per_unit`).
pairable_unit_sets <- function(study) {
  sets_per_unit <- tabulate(study$set_unit, length(study$units))
  pairable_unit <- sets_per_unit >= 2L
  sets <- list(unit = study$set_unit, coder = study$set_coder, size = study$set_size,
               element = study$value)
  # Where some units are coded once, their sets are left out and the units
  # renumbered; where every unit is pairable, the study's vectors serve as
  # they are.
  if (!all(pairable_unit)) {
    keep <- pairable_unit[study$set_unit]
    sets <- list(unit = cumsum(pairable_unit)[study$set_unit[keep]],
                 coder = study$set_coder[keep], size = study$set_size[keep],
                 element = study$value[rep.int(keep, study$set_size)])
  }
  sets$start <- cumsum(sets$size) - sets$size + 1L
  sets$units <- which(pairable_unit)
  sets$sets_per_unit <- sets_per_unit[pairable_unit]
  sets$kind <- set_kinds(sets)
  sets
}

# The kind of every set: equal sets (the same values) have the same kind,
# 1, 2, ... in the order in which the kinds first appear. Where every set can
# be written as one whole number below 2^53, its sorted values the digits of
# a number in base (largest value + 1), equal sets are equal numbers (the
# empty set is 0), and one ranking of the numbers tells the kinds: so it is
# for single values, and for small sets of a few dozen or hundred values.
# Else sets are told apart position by position: a class starts as the size
# (plus 1), and each round splits the classes by the next value of their
# sets (values are sorted within a set).
# Only the sets that still share their class with another and have a value at
# that position take part in a round, so the work is at most that of one look
# at every value, and much less where sets differ early.
set_kinds <- function(sets) {
  n <- length(sets$size)
  longest <- max(0L, sets$size)
  base <- max(0L, sets$element) + 1
  if (base^longest <= 2^53) {
    if (longest <= 1L) {
      number <- numeric(n)
      number[sets$size == 1L] <- sets$element
    } else {
      # Sums of whole numbers below 2^53 are exact in any order.
      digit <- sequence(sets$size) - 1L
      number <- group_sums(sets$element * base^digit, rep.int(seq_len(n), sets$size), n)
    }
    return(renumbered(number + 1))
  }
  class <- sets$size + 1L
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
    # The classes of the sets still open are numbered past those of the sets
    # done, whose classes are their own negated positions, and past the
    # sizes of the first round; sets that were done in other rounds differ in
    # size.
    class[open] <- n + longest + 1L +
      dense_ranks((dense_ranks(class[open]) - 1) * (max(0L, sets$element) + 1) + value)
  }
  renumbered(class * (longest + 1) + sets$size)
}

# The profile of every pairable unit of `sets` (from pairable_unit_sets()):
# units whose coders gave the same sets, each coder the same set in both,
# have the same profile, 1, 2, ... in the order in which the profiles first
# appear. A unit is written as the set of its (coder, kind of set) pairs,
# whose kinds (set_kinds()) are its profile. The pairs are numbered in the
# order of coder and kind, and the sets of a unit come in the order of their
# coders, so a unit's pairs are sorted as set_kinds() needs.
unit_profiles <- function(sets) {
  per_unit <- sets$sets_per_unit
  kinds <- max(0L, sets$kind)
  set_kinds(list(size = per_unit, start = cumsum(per_unit) - per_unit + 1L,
                 element = dense_ranks((sets$coder - 1) * kinds + sets$kind)))
}

# Below this many numbers, the numberings of dense_ranks(), renumbered() and
# first_of_kind_in_unit() hash the numbers: their fixed cost is the smallest
# (a fifth of a table's or a sort's on a group of 50 units), where on
# millions of numbers a table or a radix sort keeps to the cache and hashing
# does not.
hashed_below <- 4096L

# The numbers x numbered 1, 2, ... in increasing order, equal numbers alike:
# by a table of the numbers where they are positive whole numbers whose range
# is not far beyond their count, else by a radix sort; few numbers by
# hashing.
dense_ranks <- function(x) {
  if (!length(x)) return(integer())
  if (length(x) < hashed_below) {
    distinct <- unique(x)
    return(match(x, distinct[order(distinct)]))
  }
  if (min(x) >= 1 && max(x) <= 4 * length(x) + 1024) {
    return(cumsum(tabulate(x, max(x)) > 0L)[x])
  }
  order <- order(x, method = "radix")
  sorted <- x[order]
  ranks <- integer(length(x))
  ranks[order] <- cumsum(c(TRUE, sorted[-1L] != sorted[-length(sorted)]))
  ranks
}

# Each number replaced by the rank of its first appearance among the
# distinct numbers: 1, 2, ... in order of appearance.
renumbered <- function(x) {
  n <- length(x)
  if (!n) return(integer())
  if (n < hashed_below) return(match(x, unique(x)))
  ranks <- dense_ranks(x)
  first <- integer(max(0L, ranks))
  first[ranks[n:1]] <- n:1
  by_appearance <- integer(length(first))
  by_appearance[order(first)] <- seq_along(first)
  by_appearance[ranks]
}

# The unordered pairs of sets of each unit that alpha compares: indices
# `first` < `second` into the pairable sets (which are sorted by unit), the
# `unit` of each pair and its `multiplicity`, the number of pairs of sets it
# stands for. By default the pairs join the different sets of a unit, each
# standing for its copies (the first of them): a pair of sets held by n and n'
# coders stands for n n' pairs, and pairs of equal sets are left out. The work
# then grows with the square of the different sets of a unit, not of its
# coders. With `every_pair`, every two sets make a pair of multiplicity 1 (the
# coder diagnostics, which tell the coders apart); with `equal_pairs`, each
# different set held more than once is also paired with itself, for its
# n (n - 1) / 2 pairs of equal sets (the coincidences, which count them). The
# size of the pairs is checked before they are built (check_cells()).
set_pairs <- function(sets, every_pair = FALSE, equal_pairs = FALSE) {
  if (every_pair) {
    chosen <- seq_along(sets$unit)
    copies <- rep.int(1, length(chosen))
  } else {
    same <- first_of_kind_in_unit(sets)
    chosen <- which(same == seq_along(same))
    copies <- as.double(tabulate(same, length(same))[chosen])
  }
  unit <- sets$unit[chosen]
  per_unit <- tabulate(unit, length(sets$sets_per_unit))
  # The chosen sets come in the order of their units: the i-th of k in a unit
  # has k - i after it.
  later <- sequence(per_unit, from = per_unit - 1L, by = -1L)
  paired_self <- if (equal_pairs) copies > 1 else logical(length(chosen))
  check_pair_cells(sum(as.double(later)) + sum(paired_self), per_unit, every_pair)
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

# For every pairable set, the first set of its unit of the same kind (itself
# when no set before it is). Where a table of units x kinds is not much
# larger than the sets (few kinds, as in single-valued data), the first set
# of each cell of the table is found by writing the sets into it last to
# first; else the sets are ordered by unit and kind, stably, and the first of
# each run of equal unit and kind is the earliest such set. Few sets find
# their first by hashing.
first_of_kind_in_unit <- function(sets) {
  kinds <- max(0L, sets$kind)
  n <- length(sets$kind)
  if (!n) return(integer())
  key <- (sets$unit - 1) * kinds + sets$kind
  if (n < hashed_below) return(match(key, key))
  if (max(0, key) <= 4 * n + 1024) {
    key <- as.integer(key)
    first <- integer(max(0L, key))
    first[key[n:1]] <- n:1
    return(first[key])
  }
  order <- order(key, method = "radix")
  sorted <- key[order]
  starts <- c(TRUE, sorted[-1L] != sorted[-n])
  same <- integer(length(order))
  same[order] <- order[cummax(seq_along(order) * starts)]
  same
}

# The kinds of the pairs: pairs whose first sets are of one kind and whose
# second sets are of one kind compare the same two sets, in the same order,
# and so have the same distance to the last bit. Returns the pairs extended by
# `kind`, the kind of each pair, and `kinds`, one pair of each kind (its
# `first` and `second` set) on which the distances are computed. The kinds are
# found through a table of every two kinds of sets where it holds no more
# cells than a few per pair; else every pair is a kind of its own (sets that
# rarely recur, whose pairs would rarely share a kind).
pair_kinds <- function(sets, pairs) {
  set_kinds <- max(0L, sets$kind)
  n_pairs <- length(pairs$first)
  if (as.double(set_kinds)^2 > 4 * n_pairs) {
    pairs$kind <- seq_len(n_pairs)
    return(list(pairs = pairs, kinds = pairs[c("first", "second")]))
  }
  key <- (sets$kind[pairs$first] - 1L) * set_kinds + sets$kind[pairs$second]
  present <- tabulate(key, set_kinds^2) > 0L
  one_of_kind <- integer(length(present))
  one_of_kind[key] <- seq_len(n_pairs)
  one_of_kind <- one_of_kind[present]
  pairs$kind <- cumsum(present)[key]
  list(pairs = pairs, kinds = list(first = pairs$first[one_of_kind],
                                   second = pairs$second[one_of_kind]))
}

# Checks, before the pairs of sets are built, that they fit the limit of
# check_cells(): some ten numbers per pair. `pairs` is how many there would
# be, and `per_unit` the number of sets chosen in each unit.
check_pair_cells <- function(pairs, per_unit, every_pair) {
  if (10 * pairs <= max_cells()) return(invisible())
  sets_in_unit <- if (every_pair) "coders' sets" else "different sets"
  check_cells(10 * pairs,
              sprintf("Comparing every two %s of a unit (%s pairs; up to %s %s in one unit)",
                      sets_in_unit, format_count(pairs), format_count(max(per_unit)),
                      sets_in_unit),
              "Fit fewer coders per unit, for instance groups of coders apart with `by`")
}
