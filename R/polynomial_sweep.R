# Arithmetic of the polynomial method on its coefficient grid: products of
# the per-value factors 1 + one_set x + one_set y + both_sets x y for many
# replicates at once (one row each), with a power-of-two scale per replicate
# and cell, and what that work costs. `one_set` weighs a value in one of the
# two sets of a pair, `both_sets` a value in both (see size_pair_sums()).
#
# Every sweep multiplies, beside what it computes, the replicate's product of
# the factors' absolute values (the "leading" row). Every other row is a
# product of some of the same factors, possibly with marks, so the leading
# row dominates it coefficient by coefficient; whenever a coefficient of the
# leading row leaves [2^-256, 2^256], that cell is rescaled by a power of two
# in every row of that replicate (exactly) and the replicate's exponent of
# the cell records the change. A cell that is still 0 takes the largest scale
# among the cells it is about to receive from, so that its first coefficients
# arrive at their own size and cannot underflow.

# Products of all factors with one value marked "K only" and weighted by its
# one_set factor instead: U(c, k) = sum of w(C, K) |K without C| for every
# cell, next to W (the plain product). one_set and both_sets hold one row per
# replicate and one column per value.
single_marked_sweep <- function(one_set, both_sets, grid, tick) {
  replicates <- nrow(one_set)
  frame <- sweep_frame(replicates, grid)
  lead <- plain <- unit_products(replicates, grid)
  marked <- matrix(0, replicates, grid$cells)
  for (value in seq_len(ncol(one_set))) {
    frame <- reach_cells(frame, lead, grid)
    one <- one_set[, value]
    both <- both_sets[, value]
    marked <- times_factor(marked, one, both, grid, frame$carry) +
      one * shifted(plain, grid$y, frame$carry$y)
    plain <- times_factor(plain, one, both, grid, frame$carry)
    lead <- times_factor(lead, abs(one), abs(both), grid, frame$carry)
    step <- out_of_range_steps(lead)
    if (!is.null(step)) {
      lead <- rescaled(lead, step)
      plain <- rescaled(plain, step)
      marked <- rescaled(marked, step)
      frame <- rescaled_frame(frame, step, grid)
    }
    tick()
  }
  list(weight = plain, marked = marked, exponent = frame$exponent)
}

# T(c, k) = sum over pairs of w(C, K) times the sum over a in C, b in K without
# C of the difference delta(a, b), for every cell and replicate, next to W;
# column(v, u) gives the differences between value v and the values u, one
# row per replicate (see difference_columns()). With
# g_a = one_set[a] x + both_sets[a] x y (a in C, maybe in K too),
# h_b = one_set[b] y (b in K only) and p_v the factor of v, T is the sum over
# unordered pairs u < v of differences[u, v] (g_u h_v + h_u g_v) times the
# product of the other factors. The sweep keeps, for each value u already
# passed, R_u, the product of the factors passed other than u's; at value v,
#   T <- T p_v + 2 one_set[v] x y S1 + x y^2 (one_set[v] S2 + both_sets[v] S1),
# S1 and S2 the sums over u of differences[u, v] one_set[u] R_u and
# differences[u, v] both_sets[u] R_u (differences are symmetric). So each
# step costs as many rows as values passed. The earlier value u of each pair
# is taken in blocks of `block_values` so that memory stays bounded; every
# block has the same leading row and hence the same frame, so their T add up.
pair_marked_sweep <- function(one_set, both_sets, column, grid, block_values, tick) {
  replicates <- nrow(one_set)
  n <- ncol(one_set)
  sums <- matrix(0, replicates, grid$cells)
  for (block in split(seq_len(n), ceiling(seq_len(n) / block_values))) {
    frame <- sweep_frame(replicates, grid)
    lead <- plain <- unit_products(replicates, grid)
    pairs <- matrix(0, replicates, grid$cells)
    passed <- integer()
    others <- matrix(0, 0L, grid$cells)
    for (value in seq_len(n)) {
      frame <- reach_cells(frame, lead, grid)
      one <- one_set[, value]
      both <- both_sets[, value]
      if (length(passed)) {
        carry <- carry_rows(frame$carry, nrow(others))
        weights <- c(column(value, passed))
        replicate <- rep(seq_len(replicates), length(passed))
        s1 <- rowsum(others * (weights * c(one_set[, passed, drop = FALSE])), replicate,
                      reorder = FALSE)
        s2 <- rowsum(others * (weights * c(both_sets[, passed, drop = FALSE])), replicate,
                      reorder = FALSE)
        pairs <- times_factor(pairs, one, both, grid, frame$carry) +
          2 * one * shifted(s1, grid$xy, frame$carry$xy) +
          shifted(one * s2 + both * s1, grid$xyy, frame$carry$xyy)
        pairs[, grid$padding] <- 0
        others <- times_factor(others, rep(one, length(passed)), rep(both, length(passed)),
                               grid, carry)
      }
      if (value %in% block) {
        others <- rbind(others, plain)
        passed <- c(passed, value)
      }
      plain <- times_factor(plain, one, both, grid, frame$carry)
      lead <- times_factor(lead, abs(one), abs(both), grid, frame$carry)
      step <- out_of_range_steps(lead)
      if (!is.null(step)) {
        lead <- rescaled(lead, step)
        plain <- rescaled(plain, step)
        pairs <- rescaled(pairs, step)
        others <- rescaled(others, step)
        frame <- rescaled_frame(frame, step, grid)
      }
      tick()
    }
    sums <- sums + pairs
  }
  list(weight = plain, sums = sums, exponent = frame$exponent)
}

# One product per replicate, each the polynomial 1.
unit_products <- function(replicates, grid) {
  products <- matrix(0, replicates, grid$cells)
  products[, 1] <- 1
  products
}

# poly * (1 + one x + one y + both x y), cut at the grid's degrees: one
# value's factor, `one` and `both` holding its one_set and both_sets factors
# for each row.
times_factor <- function(poly, one, both, grid, carry) {
  out <- poly + one * (shifted(poly, grid$x, carry$x) + shifted(poly, grid$y, carry$y)) +
    both * shifted(poly, grid$xy, carry$xy)
  out[, grid$padding] <- 0
  out
}

# The coefficients of poly (one row per polynomial) multiplied by a monomial:
# with the flat layout that is a move by a fixed number of cells, i.e. of
# whole columns (past the grid, nothing is left), formed as columns of zeros
# bound to the columns kept, the fewest copies R makes of a matrix. `carry`
# converts each moved coefficient from its old cell's scale to its new
# cell's scale (NULL when they are all the same).
shifted <- function(poly, cells, carry) {
  columns <- ncol(poly)
  moved <- cbind(matrix(0, nrow(poly), min(cells, columns)),
                 poly[, seq_len(max(0L, columns - cells)), drop = FALSE])
  if (is.null(carry)) moved else moved * carry
}

# The scale of a sweep: each replicate's exponent of each cell (all 0 at the
# start) and the carries of the shifts between them.
sweep_frame <- function(replicates, grid) {
  exponent <- matrix(0, replicates, grid$cells)
  list(exponent = exponent, carry = frame_carry(exponent, grid))
}

# The frame before the leading rows are multiplied by the next factor: each
# cell that holds 0 but has a non-zero source (the cell below in x, in y or in
# both) takes the largest exponent of those sources.
reach_cells <- function(frame, lead, grid) {
  # While every exponent is 0, as it mostly stays, no cell can take another.
  if (!any(frame$exponent != 0)) return(frame)
  filled <- lead != 0
  largest <- matrix(-Inf, nrow(lead), grid$cells)
  for (cells in c(grid$x, grid$y, grid$xy)) {
    source <- seq_len(grid$cells - cells)
    feeding <- replace(frame$exponent[, source, drop = FALSE],
                       !filled[, source, drop = FALSE], -Inf)
    largest[, cells + source] <- pmax(largest[, cells + source, drop = FALSE], feeding)
  }
  reached <- !filled & is.finite(largest) & largest != frame$exponent
  if (!any(reached)) return(frame)
  frame$exponent[reached] <- largest[reached]
  frame$carry <- frame_carry(frame$exponent, grid)
  frame
}

# The power of two, per replicate and cell, that brings each coefficient of
# the leading rows that has left [2^-256, 2^256] back to about 1; NULL when
# none has.
out_of_range_steps <- function(lead) {
  size <- abs(lead)
  out_of_range <- size > 2^256 | (size > 0 & size < 2^-256)
  if (!any(out_of_range)) return(NULL)
  step <- matrix(0, nrow(lead), ncol(lead))
  step[out_of_range] <- floor(log2(size[out_of_range]))
  step
}

# Rows (of replicates 1..B, 1..B, ...) divided by 2^step of their replicate.
rescaled <- function(poly, step) {
  poly * (2^-step)[rep_len(seq_len(nrow(step)), nrow(poly)), , drop = FALSE]
}

rescaled_frame <- function(frame, step, grid) {
  frame$exponent <- frame$exponent + step
  frame$carry <- frame_carry(frame$exponent, grid)
  frame
}

# For each shift (x, y, x y and x y^2), the factor 2^(old exponent - new
# exponent) per replicate and cell, or NULL when every cell has the same scale
# as its source. The factor is kept finite: a source cell that holds 0
# (padding, or a cell not reached yet) may have a scale far from its
# target's, and 0 * Inf is NaN.
frame_carry <- function(exponent, grid) {
  carry <- function(cells) {
    source <- seq_len(max(0L, grid$cells - cells))
    ratio <- matrix(1, nrow(exponent), grid$cells)
    ratio[, cells + source] <- 2^pmin(exponent[, source, drop = FALSE] -
                                        exponent[, cells + source, drop = FALSE], 1023)
    if (all(ratio == 1)) NULL else ratio
  }
  list(x = carry(grid$x), y = carry(grid$y), xy = carry(grid$xy), xyy = carry(grid$xyy))
}

# The carries of a frame for `rows` rows of replicates 1..B, 1..B, ...
carry_rows <- function(carry, rows) {
  lapply(carry, function(ratio) {
    if (!is.null(ratio)) ratio[rep_len(seq_len(nrow(ratio)), rows), , drop = FALSE]
  })
}

# The flat layout of the coefficients of x^i y^j, 0 <= i, j <= size_max: cell
# 1 + i + (side + 1) j, where side = size_max + 1. Each column j has one
# padding cell (i = side), kept at 0, so that multiplying by x never carries a
# coefficient of x^size_max into the next column. Multiplying by x, y, x y
# and x y^2 moves every coefficient by 1, side + 1, side + 2 and 2 side + 3
# cells. `kept` lists the cells that are not padding with i running fastest,
# `c_size` and `k_size` their i and j, and `transposed` the cell of x^j y^i
# for each.
coefficient_grid <- function(size_max) {
  side <- size_max + 1L
  height <- side + 1L
  i <- rep(0:size_max, side)
  j <- rep(0:size_max, each = side)
  list(side = side, height = height, cells = height * side, padding = height * seq_len(side),
       x = 1L, y = height, xy = height + 1L, xyy = 2L * height + 1L,
       kept = 1L + i + height * j, transposed = 1L + j + height * i, c_size = i, k_size = j)
}

# The coefficients (one row per replicate) of the cells that are not padding,
# in the order of the grid's `kept`.
cell_matrix <- function(coefficients, grid) {
  coefficients[, grid$kept, drop = FALSE]
}

# The coefficient of x^j y^i in the cell of x^i y^j, carried into that cell's
# scale, for every replicate.
transposed_in_frame <- function(coefficients, exponent, grid) {
  coefficients[, grid$transposed, drop = FALSE] *
    2^(exponent[, grid$transposed, drop = FALSE] - exponent[, grid$kept, drop = FALSE])
}

# How a batch is cut so that each matrix of a sweep holds at most about 2^20
# numbers (8 MB): a replicate's sweep has three rows of its own (nominal), ten
# (positions), or three and one per value of a block (pairs, see
# pair_block_values()), each as wide as the grid; its factors have one column
# per value. Returns the replicates per chunk.
sweep_layout <- function(values, grid, kind) {
  width <- max(grid$cells, values)
  rows <- switch(kind, unmatched = 3, positions = 10, pairs = 3 + values)
  list(replicates = max(1, floor(sweep_budget / (rows * width))))
}

sweep_budget <- 2^20

# The values per block of a pair sweep of `replicates` replicates: all of
# them when their rows fit the budget, else as many as fit beside the
# replicates' own rows.
pair_block_values <- function(values, grid, replicates) {
  width <- max(grid$cells, values) * replicates
  max(1, min(values, floor(sweep_budget / width) - 3))
}

# Work of a batch's sweeps in cell updates, for deciding whether a progress
# bar is worth showing, and the number of steps it will count: one step per
# value for each chunk (nominal, positions) or for each block of values of
# each chunk (pairs), whose steps update three rows and one per value of the
# block passed so far.
batch_work <- function(values, grid, chunk_sizes, kind) {
  replicates <- sum(chunk_sizes)
  if (kind != "pairs") {
    rows <- if (kind == "unmatched") 3 else 10
    return(list(cells = replicates * values * rows * grid$cells,
                steps = length(chunk_sizes) * values))
  }
  blocks <- ceiling(values / pair_block_values(values, grid, max(chunk_sizes)))
  list(cells = replicates * values * (values / 2 + 3 * blocks) * grid$cells,
       steps = length(chunk_sizes) * blocks * values)
}

# A function to call once per sweep step (and with done = TRUE at the end). It
# drives a text progress bar on stderr when the work is expected to take more
# than about a second, and does nothing otherwise. `work` is evaluated only
# when a progress bar is wanted.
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
