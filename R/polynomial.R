# Expected disagreement without visiting every C-K pair.
#
# Per size pair (c, k) the engine needs W, the sum of the pair weights w(C, K),
# and WD, the sum of w(C, K) d(C, K). Each value v is, in a pair, in neither
# set, in C only, in K only or in both, with the weight factors 1, f_v, f_v and
# f_v (f_v - 1). So W(c, k) is the coefficient of x^c y^k in
#   G(x, y) = prod over v of (1 + f_v x + f_v y + f_v (f_v - 1) x y),
# and WD follows from the same products with one or two values marked. All
# coefficients live on a grid of degrees 0..s in x and in y, stored flat (see
# coefficient_grid()), one row per polynomial; the polynomials of many count
# vectors (replicates) are rows of the same matrices, so that a whole batch
# costs as many R calls as one.
#
# Only values with a non-zero, non-NaN frequency can be in a pair of non-zero
# weight; in a replicate the others get the factor 1, which leaves them out of
# its products. Every coefficient carries its own power-of-two scale (its
# "exponent"), per replicate and the same in W and WD, so that neither many
# values nor large or widely spread frequencies overflow or underflow; WD / W
# does not depend on it.

#' Expected disagreement of many count vectors at once
#'
#' Computes what the native engine `calc_svDe_cpp()` computes, in time
#' polynomial in `n_values`, for B replicates (for example the resamples of a
#' bootstrap, or one study) that share the values and a list of size pairs
#' but each have their own frequencies, size-pair weights and metric
#' parameters, with whole-matrix operations over the replicates instead of
#' one call per replicate. Each replicate gets the same numbers as alone. The
#' result agrees with the engine up to rounding. The arguments are trusted:
#' count_arguments() builds them from counts, and expected_disagreement()
#' checks them before either method runs.
#'
#' @param n_values,c_sizes,k_sizes,values As for the engine, common to all
#'   replicates.
#' @param metric The metric object (R/metrics.R).
#' @param frequencies A B x n_values matrix, one row per replicate: the
#'   weight frequencies of values 1..n_values (what the engine reads after
#'   its offset; read only once a size pair can hold a value).
#' @param c_size_weights,k_size_weights B x P matrices: the two weights of each
#'   size pair (column) for each replicate (row).
#' @param ordinal_total,ordinal_first,ordinal_last,interval_min,interval_max
#'   The metric parameters, one entry per replicate.
#' @param ordinal_frequencies A B x n_values matrix of the frequencies that
#'   the ordinal differences read (the engine's first n_values), by default
#'   `frequencies`.
#' @param size_pair_used `NULL` (every replicate has every size pair) or a
#'   B x P logical matrix, `FALSE` where a replicate lacks a size pair: such a
#'   pair adds nothing to that replicate, as if it were not listed, whatever
#'   its weights and distances.
#' @param progress Show a progress bar (on stderr) over the whole batch when it
#'   is long enough for one.
#' @return B doubles.
#' @noRd
de_polynomial_batch <- function(n_values, c_sizes, k_sizes, frequencies, c_size_weights,
                                k_size_weights, metric, ordinal_total, ordinal_first,
                                ordinal_last, interval_min, interval_max, values,
                                ordinal_frequencies = frequencies, size_pair_used = NULL,
                                progress = FALSE) {
  replicates <- nrow(frequencies)
  per_pair <- function(x) rep(x, each = replicates)
  # A size above n_values, or a size pair that the replicate lacks, has no
  # C-K pair.
  used <- matrix(per_pair(c_sizes <= n_values & k_sizes <= n_values),
                 replicates, length(c_sizes))
  if (!is.null(size_pair_used)) used <- used & size_pair_used

  # The frequencies are read only once some size pair can hold a value.
  active_count <- numeric(replicates)
  if (any(used & per_pair(pmax(c_sizes, k_sizes) >= 1L))) {
    active <- !is.na(frequencies) & frequencies != 0
    active_count <- rowSums(active)
  }
  # A pair holding a value outside a replicate's active values has weight 0
  # there and adds nothing.
  has_weight <- used & outer(active_count, pmax(c_sizes, k_sizes), ">=")
  size_max <- max(0L, per_pair(pmax(c_sizes, k_sizes))[has_weight])

  sums <- list(weight = matrix(1, replicates, 1L),
               weighted_distance = matrix(0, replicates, 1L))
  if (size_max > 0L) {
    parameters <- list(ordinal_total = ordinal_total, ordinal_first = ordinal_first,
                       ordinal_last = ordinal_last, interval_min = interval_min,
                       interval_max = interval_max)
    sums <- batch_pair_sums(frequencies, active, ordinal_frequencies, values, metric,
                            parameters, size_max, progress)
  }

  cell <- cbind(row(has_weight)[has_weight],
                per_pair(c_sizes + 1L + (size_max + 1L) * k_sizes)[has_weight])
  weight_sums <- weighted_distance_sums <- matrix(0, replicates, length(c_sizes))
  weight_sums[has_weight] <- sums$weight[cell]
  weighted_distance_sums[has_weight] <- sums$weighted_distance[cell]
  contributions <- finalise_pairs(weight_sums, weighted_distance_sums, c_size_weights,
                                  k_size_weights, c_sizes, k_sizes)
  rowSums(contributions)
}

# W and WD of every replicate (row) and every size pair (c, k) with
# 0 <= c, k <= size_max (column, in the order of coefficient_grid()'s
# `kept`), each cell of a replicate divided by the same power of two in both.
# Replicates are taken in chunks that keep each matrix of a sweep bounded.
# `weight_frequencies` and `active` hold the values' weight frequencies and
# whether each one is in use, one row per replicate; `ordinal_frequencies`
# are the rows that the ordinal differences read.
batch_pair_sums <- function(weight_frequencies, active, ordinal_frequencies, values, metric,
                            parameters, size_max, progress) {
  replicates <- nrow(active)
  grid <- coefficient_grid(size_max)
  # Values that no replicate uses take no part in any sweep.
  in_use <- which(colSums(active) > 0)
  kind <- metric$sweep
  layout <- sweep_layout(length(in_use), grid, kind)
  chunks <- split(seq_len(replicates), ceiling(seq_len(replicates) / layout$replicates))
  tick <- progress_ticker(progress, batch_work(length(in_use), grid, lengths(chunks), kind))
  on.exit(tick(done = TRUE))

  cells <- length(grid$kept)
  weight <- weighted_distance <- matrix(0, replicates, cells)
  for (chunk in chunks) {
    chunk_active <- active[chunk, in_use, drop = FALSE]
    chunk_frequencies <- replace(weight_frequencies[chunk, in_use, drop = FALSE],
                                 !chunk_active, 0)
    differences <- list(metric = metric, in_use = in_use, active = chunk_active,
                        frequencies = ordinal_frequencies[chunk, , drop = FALSE],
                        values = values,
                        parameters = lapply(parameters, `[`, chunk))
    sums <- size_pair_sums(chunk_frequencies, differences, grid, tick)
    weight[chunk, ] <- sums$weight
    weighted_distance[chunk, ] <- sums$weighted_distance
  }
  list(weight = weight, weighted_distance = weighted_distance)
}

# W and WD for every size pair of the grid and every replicate of a chunk
# (see batch_pair_sums()). `frequencies` are the weight frequencies of the
# values in use (0 where a replicate does not use one); `differences`
# describes the metric's differences between them (see difference_columns()).
# The frequencies are finite: expected_disagreement() refuses others, and
# those of data are counts.
size_pair_sums <- function(frequencies, differences, grid, tick) {
  replicates <- nrow(frequencies)
  # Each value's factor 1 + one_set x + one_set y + both_sets x y weighs the
  # value by f in one of the two sets of a pair (C only or K only) and by
  # f (f - 1) in both. Scaled by a power of two at or above the replicate's
  # largest frequency, the factors stay within 1 and stay exact.
  largest <- abs(frequencies)[cbind(seq_len(replicates),
                                    max.col(abs(frequencies), ties.method = "first"))]
  scale <- 2^pmin(ceiling(log2(replace(largest, largest == 0, 1))), 1023)
  one_set <- frequencies / scale
  both_sets <- one_set * ((frequencies - 1) / scale)

  metric <- differences$metric
  if (metric$sweep == "unmatched") {
    # d = (|C without K| + |K without C|) / (c + k), so WD needs only
    # U(c, k) = sum of w |K without C|: one sweep with a value marked "K only".
    swept <- single_marked_sweep(one_set, both_sets, grid, tick)
    weight <- cell_matrix(swept$weight, grid)
    both_ways <- cell_matrix(swept$marked, grid) +
      transposed_in_frame(swept$marked, swept$exponent, grid)
    weighted_distance <- both_ways / (per_cell(grid$c_size, replicates) +
                                        per_cell(grid$k_size, replicates))
  } else {
    weight <- weighted_distance <- matrix(0, replicates, length(grid$kept))
    on_line <- if (metric$sweep == "positions") {
      value_positions(differences, one_set)
    } else {
      list(regular = logical(replicates))
    }
    if (any(on_line$regular)) {
      rows <- which(on_line$regular)
      line_one_set <- one_set[rows, , drop = FALSE]
      line_both_sets <- both_sets[rows, , drop = FALSE]
      line_sums <- if (tree_fits(line_one_set, line_both_sets, grid)) {
        position_tree
      } else {
        position_sweep
      }
      swept <- line_sums(line_one_set, line_both_sets, on_line$positions[rows, , drop = FALSE],
                         grid, tick)
      weight[rows, ] <- cell_matrix(swept$weight, grid)
      weighted_distance[rows, ] <- on_line$scale[rows] *
        distance_sums(swept$pairs, swept$exponent, grid)
    }
    if (!all(on_line$regular)) {
      rows <- which(!on_line$regular)
      sums <- pair_distance_sums(one_set[rows, , drop = FALSE], both_sets[rows, , drop = FALSE],
                                 frequencies[rows, , drop = FALSE],
                                 difference_columns(differences, rows), grid, tick)
      weight[rows, ] <- sums$weight
      weighted_distance[rows, ] <- sums$weighted_distance
    }
  }
  # With exactly one empty set every distance is 1; two empty sets are equal.
  one_empty <- xor(grid$c_size == 0, grid$k_size == 0)
  weighted_distance[, one_empty] <- weight[, one_empty]
  weighted_distance[, 1] <- 0
  list(weight = weight, weighted_distance = weighted_distance)
}

# Each entry of x repeated for every replicate: a replicates x length(x)
# matrix.
per_cell <- function(x, replicates) rep(x, each = replicates)

# WD(c, k) = (T(c, k) / c + T(k, c) / k) / (c + k) for every cell, from the
# sums T of the differences between the values of C and those of K without C
# (see pair_marked_sweep()).
distance_sums <- function(pairs, exponent, grid) {
  replicates <- nrow(pairs)
  c_size <- per_cell(grid$c_size, replicates)
  k_size <- per_cell(grid$k_size, replicates)
  (cell_matrix(pairs, grid) / c_size + transposed_in_frame(pairs, exponent, grid) / k_size) /
    (c_size + k_size)
}

# The interval and ordinal differences are squared differences of positions:
# delta(a, b) = (p_a - p_b)^2 with p_v the value's number divided by the
# interval range, or its cumulative frequency less half its own, divided by
# the ordinal normaliser. The positions are centred on their mean weighted by
# `one_set`, the scaled frequencies (which keeps the sums of their squares
# small beside the differences) and divided by a power of two 2^e that brings
# them within 1; the sums of differences are then 4^e (`scale`) times those
# of the divided positions. A replicate whose positions are not all finite,
# or whose differences would leave the double range, is not `regular`: its
# differences are taken one pair of values at a time, as the engine takes
# them, with their NaN and infinite cases.
value_positions <- function(differences, one_set) {
  active <- differences$active
  in_use <- differences$in_use
  parameters <- differences$parameters
  replicates <- nrow(active)
  metric <- differences$metric
  through <- seq_len(max(in_use))
  raw <- metric$numbers(differences$frequencies[, through, drop = FALSE],
                        differences$values[through])[, in_use, drop = FALSE] /
    metric$scale(parameters)
  finite <- rowSums(!is.finite(raw) & active) == 0
  raw[!active | !is.finite(raw)] <- 0
  total_weight <- rowSums(one_set)
  centre <- rowSums(one_set * raw) / replace(total_weight, total_weight == 0, 1)
  centred <- replace(raw - centre, !active, 0)
  spread <- abs(centred)
  largest <- spread[cbind(seq_len(replicates), max.col(spread, ties.method = "first"))]
  exponent <- ifelse(largest > 0, ceiling(log2(largest)), 0)
  list(positions = centred / 2^exponent, scale = 4^exponent,
       regular = finite & is.finite(largest) & exponent <= 500)
}

# W and T(c, k) of every cell for differences that are squared differences of
# positions p (one row per replicate, |p| <= 1). With (p_a - p_b)^2 =
# p_a^2 - 2 p_a p_b + p_b^2, T needs, besides the plain product P, the
# products with one value marked "in C"
# (g_a = one_set[a] x + both_sets[a] x y) and weighted by p_a^j, E_j, and
# likewise "K only" (h_b = one_set[b] y), H_j, for j = 0, 1, 2. At value v,
# before its own factor p_v is taken in,
#   T <- T p_v + h_v (E_2 - 2 p_v E_1 + p_v^2 E_0) + g_v (H_2 - 2 p_v H_1 + p_v^2 H_0),
#   E_j <- E_j p_v + p_v^j g_v P,  H_j <- H_j p_v + p_v^j h_v P,  P <- P p_v,
# which pairs v with every value before it, in both roles. Ten rows per
# replicate whatever the number of values: time and memory linear in the
# values.
position_sweep <- function(one_set, both_sets, positions, grid, tick) {
  replicates <- nrow(one_set)
  frame <- sweep_frame(replicates, grid)
  lead <- plain <- unit_products(replicates, grid)
  pairs <- matrix(0, replicates, grid$cells)
  in_c <- in_k <- list(pairs, pairs, pairs)
  for (value in seq_len(ncol(one_set))) {
    frame <- reach_cells(frame, lead, grid)
    carry <- frame$carry
    one <- one_set[, value]
    both <- both_sets[, value]
    p <- positions[, value]
    p2 <- p * p
    mark_c <- function(poly) {
      one * shifted(poly, grid$x, carry$x) + both * shifted(poly, grid$xy, carry$xy)
    }
    mark_k <- function(poly) one * shifted(poly, grid$y, carry$y)
    pairs <- times_factor(pairs, one, both, grid, carry) +
      mark_k(in_c[[3]] - 2 * p * in_c[[2]] + p2 * in_c[[1]]) +
      mark_c(in_k[[3]] - 2 * p * in_k[[2]] + p2 * in_k[[1]])
    c_plain <- mark_c(plain)
    k_plain <- mark_k(plain)
    in_c <- list(times_factor(in_c[[1]], one, both, grid, carry) + c_plain,
                 times_factor(in_c[[2]], one, both, grid, carry) + p * c_plain,
                 times_factor(in_c[[3]], one, both, grid, carry) + p2 * c_plain)
    in_k <- list(times_factor(in_k[[1]], one, both, grid, carry) + k_plain,
                 times_factor(in_k[[2]], one, both, grid, carry) + p * k_plain,
                 times_factor(in_k[[3]], one, both, grid, carry) + p2 * k_plain)
    plain <- times_factor(plain, one, both, grid, carry)
    lead <- times_factor(lead, abs(one), abs(both), grid, carry)
    # A mark in x moves the top row of each column into its padding cell.
    pairs[, grid$padding] <- 0
    for (j in 1:3) in_c[[j]][, grid$padding] <- 0
    step <- out_of_range_steps(lead)
    if (!is.null(step)) {
      lead <- rescaled(lead, step)
      plain <- rescaled(plain, step)
      pairs <- rescaled(pairs, step)
      in_c <- lapply(in_c, rescaled, step)
      in_k <- lapply(in_k, rescaled, step)
      frame <- rescaled_frame(frame, step, grid)
    }
    tick()
  }
  list(weight = plain, pairs = pairs, exponent = frame$exponent)
}

# The metric's differences between the values in use, one column at a time,
# for the replicates `rows` of a chunk: column(value, passed) gives, one row
# per replicate, the differences between value `value` and the values
# `passed` (positions among the values in use), 0 wherever one of the two
# values is not active in that replicate (such a difference is never read
# there, and may be undefined: an interval range of one value).
difference_columns <- function(differences, rows) {
  in_use <- differences$in_use
  active <- differences$active[rows, , drop = FALSE]
  frequencies <- differences$frequencies[rows, , drop = FALSE]
  parameters <- lapply(differences$parameters, `[`, rows)
  function(value, passed) {
    column <- differences$metric$differences(in_use[passed],
                                 rep(in_use[value], length(passed)), frequencies,
                                 differences$values, parameters)
    column[!(active[, passed, drop = FALSE] & active[, value])] <- 0
    column
  }
}

# W and WD of every cell for any differences, given one column at a time
# (see difference_columns()). A replicate with a NaN or infinite difference
# between two active values ("unusual") gets the engine's NaN or infinite WD
# (see unusual_distance_sums()).
pair_distance_sums <- function(one_set, both_sets, frequencies, column, grid, tick) {
  replicates <- nrow(one_set)
  n <- ncol(one_set)
  block_values <- pair_block_values(n, grid, replicates)
  finite_column <- function(value, passed) {
    differences <- column(value, passed)
    replace(differences, !is.finite(differences), 0)
  }
  marked <- pair_marked_sweep(one_set, both_sets, finite_column, grid, block_values, tick)
  weight <- cell_matrix(marked$weight, grid)
  weighted_distance <- distance_sums(marked$sums, marked$exponent, grid)
  # delta(a, a) is never read: a value shared by C and K is compared with
  # the values that the other set lacks.
  unusual <- logical(replicates)
  for (value in seq_len(n)[-1L]) {
    unusual <- unusual | rowSums(!is.finite(column(value, seq_len(value - 1L)))) > 0
  }
  if (any(unusual)) {
    rows <- which(unusual)
    unusual_column <- function(value, passed) column(value, passed)[rows, , drop = FALSE]
    weighted_distance[rows, ] <- unusual_distance_sums(
      weighted_distance[rows, , drop = FALSE], one_set[rows, , drop = FALSE],
      both_sets[rows, , drop = FALSE], frequencies[rows, , drop = FALSE], unusual_column, grid,
      block_values, tick)
  }
  list(weight = weight, weighted_distance = weighted_distance)
}

# Where a NaN (or NA) or infinite difference delta(a, b) is read by a pair of
# non-zero weight, the engine's WD is NaN or infinite. Such uses are counted
# with the weights replaced by their signs: the counts of uses with any weight (N) and
# with signed weights (S) give the positive and negative ones as (N + S) / 2
# and (N - S) / 2. WD is then NaN for a NaN use or for infinite uses of both
# signs, +Inf or -Inf for infinite uses of one sign, and unchanged otherwise.
# One row per replicate; `frequencies` are 0 for the values not in use.
unusual_distance_sums <- function(weighted_distance, one_set, both_sets, frequencies,
                                  column, grid, block_values, tick) {
  present <- 1 * (frequencies != 0)
  possible <- 1 * (frequencies != 0 & frequencies != 1)
  uses <- function(which_differences, one_set, both_sets) {
    indicator <- function(value, passed) 1 * which_differences(column(value, passed))
    counted <- pair_marked_sweep(one_set, both_sets, indicator, grid, block_values, tick)
    cell_matrix(counted$sums, grid) + transposed_in_frame(counted$sums, counted$exponent, grid)
  }
  nan_uses <- uses(is.na, present, possible)
  infinite_uses <- uses(is.infinite, present, possible)
  signed_infinite_uses <- uses(is.infinite, sign(one_set), sign(both_sets))
  positive <- infinite_uses + signed_infinite_uses > 0
  negative <- infinite_uses - signed_infinite_uses > 0
  weighted_distance[positive] <- Inf
  weighted_distance[negative] <- -Inf
  weighted_distance[nan_uses > 0 | (positive & negative)] <- NaN
  weighted_distance
}

# The engine's rule per size pair: nothing when the weight sum is 0 (a NaN sum
# is not 0), else the size weights times WD / W, doubled when c != k. One row
# per replicate, one column per size pair.
finalise_pairs <- function(weight_sums, weighted_distance_sums, c_size_weights,
                           k_size_weights, c_sizes, k_sizes) {
  contribution <- (c_size_weights * k_size_weights) * (weighted_distance_sums / weight_sums)
  unequal <- c_sizes != k_sizes
  contribution[, unequal] <- contribution[, unequal] + contribution[, unequal]
  contribution[!is.na(weight_sums) & weight_sums == 0] <- 0
  contribution
}
