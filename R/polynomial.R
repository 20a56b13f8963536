# Expected disagreement without visiting every C-K pair.
#
# Per size pair (c, k) the engine needs W, the sum of the pair weights w(C, K),
# and WD, the sum of w(C, K) d(C, K). Each value v is, in a pair, in neither
# set, in C only, in K only or in both, with the weight factors 1, f_v, f_v and
# f_v (f_v - 1). So W(c, k) is the coefficient of x^c y^k in
#   G(x, y) = prod over v of (1 + f_v x + f_v y + f_v (f_v - 1) x y),
# and WD follows from the same products with one or two values marked. All
# coefficients live on a grid of degrees 0..s in x and in y, stored flat (see
# coefficient_grid()), one row per polynomial.
#
# Only values with a non-zero, non-NaN frequency can be in a pair of non-zero
# weight, so the others are left out of every product. Every coefficient
# carries its own power-of-two scale (its "exponent"), the same in W and WD, so
# that neither many values nor large or widely spread frequencies overflow or
# underflow; WD / W does not depend on it.

#' Expected disagreement in polynomial time
#'
#' Computes what the native engine `calc_svDe_cpp()` computes, from the same
#' arguments (without the thread count), in time polynomial in `n_values`.
#' The result agrees with the engine up to rounding. The arguments are not
#' checked here: expected_disagreement() checks them before either method runs.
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

  has_pairs <- c_sizes <= n_values & k_sizes <= n_values
  active <- integer()
  if (any(has_pairs & pmax(c_sizes, k_sizes) >= 1L)) {
    weight_frequencies <- as.double(frequencies)[frequency_offset + seq_len(n_values)]
    active <- which(!is.na(weight_frequencies) & weight_frequencies != 0)
  }
  # A pair holding a value outside `active` has weight 0 and adds nothing.
  has_weight <- has_pairs & c_sizes <= length(active) & k_sizes <= length(active)
  size_max <- max(0L, c_sizes[has_weight], k_sizes[has_weight])

  sums <- list(weight = matrix(1), weighted_distance = matrix(0))
  if (size_max > 0L) {
    differences <- if (metric != "nominal") {
      value_differences(metric, active, as.double(frequencies), as.double(values),
                        ordinal_total, ordinal_first, ordinal_last,
                        interval_min, interval_max)
    }
    sums <- size_pair_sums(weight_frequencies[active], differences, size_max, progress)
  }

  cell <- cbind(c_sizes + 1L, k_sizes + 1L)[has_weight, , drop = FALSE]
  weight_sums <- weighted_distance_sums <- numeric(length(c_sizes))
  weight_sums[has_weight] <- sums$weight[cell]
  weighted_distance_sums[has_weight] <- sums$weighted_distance[cell]
  contributions <- finalise_pairs(weight_sums, weighted_distance_sums,
                                  as.double(c_size_weights), as.double(k_size_weights),
                                  c_sizes, k_sizes)
  # One by one in index order, as the engine adds them.
  Reduce(`+`, contributions, 0)
}

# The engine's per-value differences delta(x, y) between the active values, as
# a matrix (row x, column y), computed with the same operations in the same
# order as the engine.
value_differences <- function(metric, active, frequencies, values, ordinal_total,
                              ordinal_first, ordinal_last, interval_min, interval_max) {
  if (metric == "ordinal") {
    lo <- outer(active, active, pmin)
    hi <- outer(active, active, pmax)
    spread <- ordinal_range_sums(frequencies[seq_len(max(active))])[cbind(c(lo), c(hi))]
    normaliser <- ordinal_total - (ordinal_first + ordinal_last) * 0.5
    q <- (spread - (frequencies[lo] + frequencies[hi]) * 0.5) / normaliser
  } else {
    v <- values[active]
    q <- outer(v, v, "-")
    q <- if (metric == "interval") q / (interval_max - interval_min) else q / outer(v, v, "+")
  }
  matrix(q * q, length(active))
}

# R[lo, hi] = f[lo] + f[lo + 1] + ... + f[hi], added from lo upwards as the
# engine adds them (a difference of prefix sums would round differently, and
# a NaN would spread to ranges that do not hold it).
ordinal_range_sums <- function(f) {
  sums <- matrix(NA_real_, length(f), length(f))
  running <- numeric()
  for (hi in seq_along(f)) {
    running <- c(running + f[hi], 0 + f[hi])
    sums[seq_len(hi), hi] <- running
  }
  sums
}

# W and WD for every size pair (c, k) with 0 <= c, k <= size_max, as two
# matrices indexed [c + 1, k + 1], each cell divided by the same power of two
# in both. `frequencies` are the active values' frequencies; `differences` is
# NULL for the nominal metric.
size_pair_sums <- function(frequencies, differences, size_max, progress) {
  grid <- coefficient_grid(size_max)
  c_size <- matrix(0:size_max, grid$side, grid$side)
  k_size <- t(c_size)
  if (any(is.infinite(frequencies))) {
    # Every pair holding that value has an infinite or NaN weight, so the
    # engine's sums are infinite or NaN and WD / W is NaN.
    not_finite <- matrix(NaN, grid$side, grid$side)
    not_finite[1, 1] <- 0
    return(list(weight = replace(not_finite, 1, 1), weighted_distance = not_finite))
  }
  # Factors scaled by a power of two at or above the largest frequency stay
  # within 1 and stay exact.
  scale <- 2^min(ceiling(log2(max(abs(frequencies)))), 1023)
  alpha <- frequencies / scale
  beta <- alpha * ((frequencies - 1) / scale)

  # delta(a, a) is never read: a value shared by C and K is compared with
  # the values that the other set lacks.
  has_unusual <- !is.null(differences) &&
    any(!is.finite(differences) & row(differences) != col(differences))
  sweeps <- if (has_unusual) 4 else 1
  tick <- progress_ticker(progress, sweep_work(length(frequencies), grid, sweeps,
                                               is.null(differences)))
  on.exit(tick(done = TRUE))

  if (is.null(differences)) {
    # d = (|C without K| + |K without C|) / (c + k), so WD needs only
    # U(c, k) = sum of w |K without C|: one sweep with a value marked "K only".
    swept <- sweep_values(rbind(abs(alpha), alpha), rbind(abs(beta), beta),
                          rbind(0, alpha), grid, tick)
    weight <- cell_matrix(swept$product[2, ], grid)
    both_ways <- cell_matrix(swept$marked[2, ], grid) +
      transposed_in_frame(swept$marked[2, ], swept$exponent, grid)
    weighted_distance <- both_ways / (c_size + k_size)
  } else {
    finite_differences <- replace(differences, !is.finite(differences), 0)
    marked <- marked_pair_sums(alpha, beta, finite_differences, grid, tick)
    weight <- cell_matrix(marked$weight, grid)
    weighted_distance <- (cell_matrix(marked$sums, grid) / c_size +
                            transposed_in_frame(marked$sums, marked$exponent, grid) / k_size) /
      (c_size + k_size)
    if (has_unusual) {
      weighted_distance <- unusual_distance_sums(weighted_distance, alpha, beta, frequencies,
                                                 differences, grid, tick)
    }
  }
  # With exactly one empty set every distance is 1; two empty sets are equal.
  one_empty <- xor(c_size == 0, k_size == 0)
  weighted_distance[one_empty] <- weight[one_empty]
  weighted_distance[1, 1] <- 0
  list(weight = weight, weighted_distance = weighted_distance)
}

# Where a NaN (or NA) or infinite difference delta(a, b) is read by a pair of
# non-zero weight, the engine's WD is NaN or infinite. Such uses are counted
# with the weights replaced by their signs: the counts of uses with any weight (N) and
# with signed weights (S) give the positive and negative ones as (N + S) / 2
# and (N - S) / 2. WD is then NaN for a NaN use or for infinite uses of both
# signs, +Inf or -Inf for infinite uses of one sign, and unchanged otherwise.
unusual_distance_sums <- function(weighted_distance, alpha, beta, frequencies,
                                  differences, grid, tick) {
  present <- rep(1, length(alpha))
  possible <- as.double(frequencies != 1)
  uses <- function(which_differences, alpha, beta) {
    counted <- marked_pair_sums(alpha, beta, 1 * which_differences, grid, tick)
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

# T(c, k) = sum over pairs of w(C, K) times the sum over a in C, b in K without
# C of differences[a, b], for every cell, plus W in the same frame. Rows of the
# sweep: the absolute-value product that sets the scale, the plain product (W),
# and one row per value a, which leaves a out of its product and marks every
# other value b as "K only" with weight differences[a, b]; a's own factor
# (a in C only, or in both) is applied at the end. Values are taken in blocks
# so that memory stays bounded; every block has the same leading row and hence
# the same frame.
marked_pair_sums <- function(alpha, beta, differences, grid, tick) {
  n <- length(alpha)
  sums <- numeric(grid$cells)
  for (block in split(seq_len(n), ceiling(seq_len(n) / grid$block_rows))) {
    rows <- length(block)
    own <- cbind(seq_len(rows), block)
    row_alpha <- matrix(alpha, rows, n, byrow = TRUE)
    row_alpha[own] <- 0
    row_beta <- matrix(beta, rows, n, byrow = TRUE)
    row_beta[own] <- 0
    row_mark <- differences[block, , drop = FALSE] * row_alpha
    swept <- sweep_values(rbind(abs(alpha), alpha, row_alpha),
                          rbind(abs(beta), beta, row_beta),
                          rbind(0, 0, row_mark), grid, tick)
    marked <- swept$marked[-(1:2), , drop = FALSE]
    carry <- frame_carry(swept$exponent, grid, 1L)
    sums <- sums + shifted(crossprod(alpha[block], marked), grid$x, carry$x) +
      shifted(crossprod(beta[block], marked), grid$xy, carry$xy)
  }
  list(weight = swept$product[2, ], sums = sums, exponent = swept$exponent)
}

# Multiplies each row's product by every value's factor
# 1 + alpha x + alpha y + beta x y, one value at a time, and keeps beside it
# the same product with exactly one value marked "K only" and weighted by
# `mark` instead of its alpha. alpha, beta and mark hold one row per product
# and one column per value. Row 1 must dominate the others in size: whenever
# one of its coefficients leaves [2^-256, 2^256], that cell is rescaled by a
# power of two in every row (exactly) and its exponent records the change.
# A cell that is still 0 takes the largest scale among the cells it is about
# to receive from, so that its first coefficients arrive at their own size and
# cannot underflow.
sweep_values <- function(alpha, beta, mark, grid, tick) {
  rows <- nrow(alpha)
  product <- matrix(0, rows, grid$cells)
  product[, 1] <- 1
  marked <- matrix(0, rows, grid$cells)
  exponent <- numeric(grid$cells)
  carry <- frame_carry(exponent, grid, rows)
  for (value in seq_len(ncol(alpha))) {
    reached <- reached_cell_exponents(exponent, product[1, ] != 0, grid)
    if (any(reached != exponent)) {
      exponent <- reached
      carry <- frame_carry(exponent, grid, rows)
    }
    marked <- times_factor(marked, alpha[, value], beta[, value], grid, carry) +
      mark[, value] * shifted(product, grid$y, carry$y)
    product <- times_factor(product, alpha[, value], beta[, value], grid, carry)
    size <- abs(product[1, ])
    out_of_range <- size > 2^256 | (size > 0 & size < 2^-256)
    if (any(out_of_range)) {
      step <- numeric(grid$cells)
      step[out_of_range] <- floor(log2(size[out_of_range]))
      rescale <- rep(2^-step, each = rows)
      product <- product * rescale
      marked <- marked * rescale
      exponent <- exponent + step
      carry <- frame_carry(exponent, grid, rows)
    }
    tick()
  }
  list(product = product, marked = marked, exponent = exponent)
}

# poly * (1 + alpha x + alpha y + beta x y), cut at the grid's degrees.
# alpha and beta hold one entry per row.
times_factor <- function(poly, alpha, beta, grid, carry) {
  out <- poly + alpha * (shifted(poly, grid$x, carry$x) + shifted(poly, grid$y, carry$y)) +
    beta * shifted(poly, grid$xy, carry$xy)
  out[, grid$padding] <- 0
  out
}

# The coefficients of poly (one row per polynomial) multiplied by x, y or x y:
# with the flat layout that is a move by a fixed number of cells, i.e. of
# whole columns. `carry` converts each moved coefficient from its old cell's
# scale to its new cell's scale (NULL when they are all the same).
shifted <- function(poly, cells, carry) {
  by <- NROW(poly) * cells
  moved <- c(numeric(by), poly[seq_len(length(poly) - by)])
  if (is.null(carry)) moved else moved * carry
}

# The exponents with each cell that holds 0 but has a non-zero source (the
# cell below in x, in y or in both) set to the largest exponent of those
# sources.
reached_cell_exponents <- function(exponent, filled, grid) {
  empty <- which(!filled)
  largest <- rep(-Inf, length(empty))
  for (cells in c(grid$x, grid$y, grid$xy)) {
    from <- empty - cells
    feeds <- from >= 1
    feeds[feeds] <- filled[from[feeds]]
    largest[feeds] <- pmax(largest[feeds], exponent[from[feeds]])
  }
  reached <- is.finite(largest)
  exponent[empty[reached]] <- largest[reached]
  exponent
}

# For each shift, the factor 2^(old exponent - new exponent) per cell, repeated
# for `rows` rows, or NULL when every cell has the same scale as its source.
# The factor is kept finite: a source cell that holds 0 (padding, or a cell not
# reached yet) may have a scale far from its target's, and 0 * Inf is NaN.
frame_carry <- function(exponent, grid, rows) {
  carry <- function(cells) {
    from <- c(rep(NA, cells), exponent[seq_len(grid$cells - cells)])
    ratio <- 2^pmin(from - exponent, 1023)
    ratio[is.na(ratio)] <- 1
    if (all(ratio == 1)) NULL else rep(ratio, each = rows)
  }
  list(x = carry(grid$x), y = carry(grid$y), xy = carry(grid$xy))
}

# The flat layout of the coefficients of x^i y^j, 0 <= i, j <= size_max: cell
# 1 + i + (side + 1) j, where side = size_max + 1. Each column j has one
# padding cell (i = side), kept at 0, so that multiplying by x never carries a
# coefficient of x^size_max into the next column. Multiplying by x, y and x y
# moves every coefficient by 1, side + 1 and side + 2 cells. A sweep takes
# `block_rows` marked values at a time, which keeps each of its matrices
# within about 8 MB.
coefficient_grid <- function(size_max) {
  side <- size_max + 1L
  height <- side + 1L
  cells <- height * side
  list(side = side, height = height, cells = cells, padding = height * seq_len(side),
       x = 1L, y = height, xy = height + 1L, block_rows = max(1L, floor(2^20 / cells)))
}

# The flat coefficients as a matrix indexed [i + 1, j + 1].
cell_matrix <- function(coefficients, grid) {
  matrix(coefficients, grid$height, grid$side)[seq_len(grid$side), , drop = FALSE]
}

# The coefficient of x^j y^i in the cell of x^i y^j, carried into that cell's
# scale.
transposed_in_frame <- function(coefficients, exponent, grid) {
  exponent <- cell_matrix(exponent, grid)
  t(cell_matrix(coefficients, grid)) * 2^(t(exponent) - exponent)
}

# The engine's rule per size pair: nothing when the weight sum is 0 (a NaN sum
# is not 0), else the size weights times WD / W, doubled when c != k.
finalise_pairs <- function(weight_sums, weighted_distance_sums, c_size_weights,
                           k_size_weights, c_sizes, k_sizes) {
  contribution <- (c_size_weights * k_size_weights) * (weighted_distance_sums / weight_sums)
  unequal <- c_sizes != k_sizes
  contribution[unequal] <- contribution[unequal] + contribution[unequal]
  contribution[!is.na(weight_sums) & weight_sums == 0] <- 0
  contribution
}

# Work of the sweeps in cell updates, for deciding whether a progress bar is
# worth showing, and the number of steps it will count.
sweep_work <- function(values, grid, sweeps, nominal) {
  if (nominal) {
    return(list(cells = values * 2 * grid$cells, steps = values))
  }
  blocks <- ceiling(values / grid$block_rows)
  list(cells = sweeps * values * (values + 2 * blocks) * grid$cells,
       steps = sweeps * blocks * values)
}

# A function to call once per sweep step (and with done = TRUE at the end). It
# drives a text progress bar on stderr when the work is expected to take more
# than about a second, and does nothing otherwise.
progress_ticker <- function(progress, work) {
  cells_per_second <- 1e7
  if (!isTRUE(progress) || work$cells < cells_per_second) {
    return(function(done = FALSE) invisible())
  }
  bar <- utils::txtProgressBar(max = work$steps, style = 3, file = stderr())
  steps <- 0
  function(done = FALSE) {
    if (done) {
      close(bar)
    } else {
      steps <<- steps + 1
      utils::setTxtProgressBar(bar, steps)
    }
  }
}
