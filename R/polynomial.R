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

#' Expected disagreement in polynomial time
#'
#' Computes what the native engine `calc_svDe_cpp()` computes, from the same
#' arguments (without the thread count), in time polynomial in `n_values`.
#' The result agrees with the engine up to rounding. It is the one-replicate
#' case of de_polynomial_batch(). The arguments are not checked here:
#' expected_disagreement() checks them before either method runs.
#'
#' @param n_values,c_sizes,k_sizes,frequencies,frequency_offset,c_size_weights,k_size_weights
#'   As for the engine.
#' @param metric The metric name: "nominal", "ordinal", "interval" or "ratio".
#' @param ordinal_total,ordinal_first,ordinal_last,interval_min,interval_max,values
#'   As for the engine.
#' @param progress Show a progress bar when the work is long enough for one.
#' @return One double.
#' @noRd
de_polynomial <- function(n_values, c_sizes, k_sizes, frequencies, frequency_offset,
                          c_size_weights, k_size_weights, metric, ordinal_total,
                          ordinal_first, ordinal_last, interval_min, interval_max,
                          values, progress = FALSE) {
  n_values <- as.integer(n_values)
  c_sizes <- as.integer(c_sizes)
  k_sizes <- as.integer(k_sizes)
  frequency_offset <- as.integer(frequency_offset)
  # The engine reads only as many sizes and weights as there are c_sizes.
  pairs <- seq_along(c_sizes)
  one_row <- function(x) matrix(as.double(x), nrow = 1L)
  de_polynomial_batch(n_values, c_sizes, k_sizes[pairs], one_row(frequencies),
                      frequency_offset, one_row(c_size_weights[pairs]),
                      one_row(k_size_weights[pairs]), metric, ordinal_total, ordinal_first,
                      ordinal_last, interval_min, interval_max, as.double(values),
                      progress = progress)
}

#' Expected disagreement of many count vectors at once
#'
#' de_polynomial() for B replicates (for example the resamples of a
#' bootstrap) that share the values and a list of size pairs but each have
#' their own frequencies, size-pair weights and metric parameters. Every
#' replicate gets what de_polynomial() gives for its own arguments (the same
#' operations, so the same numbers), with whole-matrix operations over the
#' replicates instead of one call per replicate. The arguments are trusted:
#' replicate_engine_arguments() builds them from counts.
#'
#' @param n_values,c_sizes,k_sizes,values,metric As for de_polynomial(),
#'   common to all replicates.
#' @param frequencies A B x m matrix, one row per replicate, each read as
#'   de_polynomial() reads its vector (m >= frequency_offset + n_values once
#'   a size pair can hold a value).
#' @param frequency_offset As for de_polynomial().
#' @param c_size_weights,k_size_weights B x P matrices: the two weights of each
#'   size pair (column) for each replicate (row).
#' @param ordinal_total,ordinal_first,ordinal_last,interval_min,interval_max
#'   The metric parameters, one entry per replicate.
#' @param size_pair_used `NULL` (every replicate has every size pair) or a
#'   B x P logical matrix, `FALSE` where a replicate lacks a size pair: such a
#'   pair adds nothing to that replicate, as if it were not listed, whatever
#'   its weights and distances.
#' @param progress Show a progress bar (on stderr) over the whole batch when it
#'   is long enough for one.
#' @return B doubles.
#' @noRd
de_polynomial_batch <- function(n_values, c_sizes, k_sizes, frequencies, frequency_offset = 0L,
                                c_size_weights, k_size_weights, metric, ordinal_total,
                                ordinal_first, ordinal_last, interval_min, interval_max,
                                values, size_pair_used = NULL, progress = FALSE) {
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
    weight_frequencies <- frequencies[, frequency_offset + seq_len(n_values), drop = FALSE]
    active <- !is.na(weight_frequencies) & weight_frequencies != 0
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
    sums <- batch_pair_sums(weight_frequencies, active, frequencies, values, metric,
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
# whether each one is in use, one row per replicate; `frequencies` are the
# full rows that the ordinal differences read.
batch_pair_sums <- function(weight_frequencies, active, frequencies, values, metric,
                            parameters, size_max, progress) {
  replicates <- nrow(active)
  grid <- coefficient_grid(size_max)
  # Values that no replicate uses take no part in any sweep.
  in_use <- which(colSums(active) > 0)
  layout <- sweep_layout(length(in_use), grid, metric == "nominal")
  chunks <- split(seq_len(replicates), ceiling(seq_len(replicates) / layout$replicates))

  chunk_input <- function(chunk) {
    chunk_active <- active[chunk, in_use, drop = FALSE]
    chunk_frequencies <- replace(weight_frequencies[chunk, in_use, drop = FALSE],
                                 !chunk_active, 0)
    differences <- if (metric != "nominal") {
      chunk_parameters <- lapply(parameters, `[`, chunk)
      masked_differences(metric, in_use, chunk_active, frequencies[chunk, , drop = FALSE],
                         values, chunk_parameters)
    }
    pair_sum_input(chunk_frequencies, differences)
  }
  # The work is evaluated only when a progress bar is wanted: the number of
  # replicates with unusual differences, which need three more sweeps, is
  # known only from their differences.
  tick <- progress_ticker(progress, batch_work(
    length(in_use), grid, layout, lengths(chunks),
    vapply(chunks, function(chunk) sum(chunk_input(chunk)$unusual), 0), metric == "nominal"))
  on.exit(tick(done = TRUE))

  cells <- length(grid$kept)
  weight <- weighted_distance <- matrix(0, replicates, cells)
  for (chunk in chunks) {
    sums <- size_pair_sums(chunk_input(chunk), grid, layout$block_values, tick)
    weight[chunk, ] <- sums$weight
    weighted_distance[chunk, ] <- sums$weighted_distance
  }
  list(weight = weight, weighted_distance = weighted_distance)
}

# The value differences of a chunk of replicates between the values `in_use`
# (see value_differences()), 0 wherever one of the two values is not active
# in that replicate: such a difference is never read there, and may be
# undefined (an interval range of one value).
masked_differences <- function(metric, in_use, active, frequencies, values, parameters) {
  differences <- do.call(value_differences,
                         c(list(metric, in_use, frequencies, values), parameters))
  values_in_use <- seq_along(in_use)
  both_active <- active[, rep(values_in_use, length(in_use)), drop = FALSE] &
    active[, rep(values_in_use, each = length(in_use)), drop = FALSE]
  differences[!both_active] <- 0
  differences
}

# What size_pair_sums() works from for a chunk of replicates: the active
# values' frequencies (0 elsewhere), and which replicates have an infinite
# frequency (every pair holding that value has an infinite or NaN weight, so
# the engine's sums are infinite or NaN and WD / W is NaN: they take no part
# in the sweeps) or an unusual difference (a NaN or infinite difference
# between two distinct active values, whose uses have to be counted).
pair_sum_input <- function(frequencies, differences) {
  not_finite <- rowSums(is.infinite(frequencies)) > 0
  frequencies[not_finite, ] <- 0
  unusual <- logical(nrow(frequencies))
  if (!is.null(differences)) {
    # delta(a, a) is never read: a value shared by C and K is compared with
    # the values that the other set lacks.
    off_diagonal <- rep(c(diag(ncol(frequencies)) == 0), each = nrow(frequencies))
    odd <- matrix(!is.finite(differences) & off_diagonal, nrow(frequencies))
    unusual <- rowSums(odd) > 0 & !not_finite
  }
  list(frequencies = frequencies, differences = differences, not_finite = not_finite,
       unusual = unusual)
}

# W and WD for every size pair of the grid and every replicate of a chunk
# (see batch_pair_sums()), from pair_sum_input().
size_pair_sums <- function(input, grid, block_values, tick) {
  frequencies <- input$frequencies
  replicates <- nrow(frequencies)
  per_cell <- function(x) rep(x, each = replicates)
  # Factors scaled by a power of two at or above the replicate's largest
  # frequency stay within 1 and stay exact.
  largest <- abs(frequencies)[cbind(seq_len(replicates),
                                    max.col(abs(frequencies), ties.method = "first"))]
  scale <- 2^pmin(ceiling(log2(replace(largest, largest == 0, 1))), 1023)
  alpha <- frequencies / scale
  beta <- alpha * ((frequencies - 1) / scale)
  c_size <- per_cell(grid$c_size)
  k_size <- per_cell(grid$k_size)

  if (is.null(input$differences)) {
    # d = (|C without K| + |K without C|) / (c + k), so WD needs only
    # U(c, k) = sum of w |K without C|: one sweep with a value marked "K only".
    swept <- single_marked_sweep(alpha, beta, grid, tick)
    weight <- cell_matrix(swept$weight, grid)
    both_ways <- cell_matrix(swept$marked, grid) +
      transposed_in_frame(swept$marked, swept$exponent, grid)
    weighted_distance <- both_ways / (c_size + k_size)
  } else {
    differences <- input$differences
    finite_differences <- replace(differences, !is.finite(differences), 0)
    marked <- pair_marked_sweep(alpha, beta, finite_differences, grid, block_values, tick)
    weight <- cell_matrix(marked$weight, grid)
    weighted_distance <- (cell_matrix(marked$sums, grid) / c_size +
                            transposed_in_frame(marked$sums, marked$exponent, grid) / k_size) /
      (c_size + k_size)
    unusual <- input$unusual
    if (any(unusual)) {
      weighted_distance[unusual, ] <- unusual_distance_sums(
        weighted_distance[unusual, , drop = FALSE], alpha[unusual, , drop = FALSE],
        beta[unusual, , drop = FALSE], frequencies[unusual, , drop = FALSE],
        differences[unusual, , , drop = FALSE], grid, block_values, tick)
    }
  }
  # With exactly one empty set every distance is 1; two empty sets are equal.
  one_empty <- xor(grid$c_size == 0, grid$k_size == 0)
  weighted_distance[, one_empty] <- weight[, one_empty]
  weighted_distance[, 1] <- 0

  not_finite <- input$not_finite
  weight[not_finite, ] <- NaN
  weight[not_finite, 1] <- 1
  weighted_distance[not_finite, ] <- NaN
  weighted_distance[not_finite, 1] <- 0
  list(weight = weight, weighted_distance = weighted_distance)
}

# The engine's per-value differences delta(x, y) between the values `in_use`
# for each replicate, as an array [replicate, x, y], computed with the same
# operations in the same order as the engine. `frequencies` has one row per
# replicate (the ordinal differences read its columns 1..max(in_use)); the
# metric parameters have one entry per replicate.
value_differences <- function(metric, in_use, frequencies, values, ordinal_total,
                              ordinal_first, ordinal_last, interval_min, interval_max) {
  replicates <- nrow(frequencies)
  n <- length(in_use)
  if (metric == "ordinal") {
    spread <- ordinal_range_sums(frequencies[, seq_len(max(in_use)), drop = FALSE], in_use)
    f <- frequencies[, in_use, drop = FALSE]
    ends <- f[, rep(seq_len(n), n), drop = FALSE] + f[, rep(seq_len(n), each = n), drop = FALSE]
    normaliser <- ordinal_total - (ordinal_first + ordinal_last) * 0.5
    q <- (spread - ends * 0.5) / normaliser
  } else {
    v <- values[in_use]
    q <- rep(outer(v, v, "-"), each = replicates)
    q <- if (metric == "interval") {
      q / (interval_max - interval_min)
    } else {
      q / rep(outer(v, v, "+"), each = replicates)
    }
  }
  array(q * q, c(replicates, n, n))
}

# R[x, y] = f[lo] + f[lo + 1] + ... + f[hi] with lo, hi the smaller and the
# larger of the values in_use[x] and in_use[y], added from lo upwards as the
# engine adds them (a difference of prefix sums would round differently, and
# a NaN would spread to ranges that do not hold it). `f` has one row per
# replicate; the result too, with R[x, y] in column x + n (y - 1).
ordinal_range_sums <- function(f, in_use) {
  n <- length(in_use)
  x <- rep(seq_len(n), n)
  y <- rep(seq_len(n), each = n)
  sums <- matrix(NA_real_, nrow(f), n * n)
  running <- matrix(0, nrow(f), 0L)
  for (hi in seq_len(ncol(f))) {
    # running[, lo] = f[lo] + ... + f[hi]
    running <- cbind(running + f[, hi], 0 + f[, hi])
    ending <- which(in_use[y] == hi & x <= y)
    sums[, ending] <- running[, in_use[x[ending]], drop = FALSE]
  }
  below <- x > y
  sums[, below] <- sums[, (y + n * (x - 1L))[below], drop = FALSE]
  sums
}

# Where a NaN (or NA) or infinite difference delta(a, b) is read by a pair of
# non-zero weight, the engine's WD is NaN or infinite. Such uses are counted
# with the weights replaced by their signs: the counts of uses with any weight (N) and
# with signed weights (S) give the positive and negative ones as (N + S) / 2
# and (N - S) / 2. WD is then NaN for a NaN use or for infinite uses of both
# signs, +Inf or -Inf for infinite uses of one sign, and unchanged otherwise.
# One row per replicate; `frequencies` are 0 for the values not in use.
unusual_distance_sums <- function(weighted_distance, alpha, beta, frequencies,
                                  differences, grid, block_values, tick) {
  present <- 1 * (frequencies != 0)
  possible <- 1 * (frequencies != 0 & frequencies != 1)
  uses <- function(which_differences, alpha, beta) {
    counted <- pair_marked_sweep(alpha, beta, 1 * which_differences, grid, block_values, tick)
    cell_matrix(counted$sums, grid) + transposed_in_frame(counted$sums, counted$exponent, grid)
  }
  nan_uses <- uses(is.na(differences), present, possible)
  infinite <- is.infinite(differences)
  infinite_uses <- uses(infinite, present, possible)
  signed_infinite_uses <- uses(infinite, sign(alpha), sign(beta))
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
