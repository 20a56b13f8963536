# The sums of the position sweep (see position_sweep()) by a product tree:
# the values' factors are multiplied in pairs, the pairs in pairs, and so on,
# each level as whole-matrix products over all its nodes at once. A sweep
# costs some R calls per value, which for many values on a small grid (sets
# of one or two values, continuous ratings) is most of its time; the tree
# costs some R calls per level and grid cell, about log2(n) levels. It has no
# per-cell scale, so it is taken only where no coefficient can leave the
# range of doubles (see tree_fits()).
#
# A node holds, for the values below it and one row per replicate, the plain
# product P, the products with one value marked "in C" weighted by its
# position^j, E_j, or marked "K only", H_j (j = 0, 1, 2), and T, the sum over
# value pairs of their squared position difference with one value marked each
# way. The product of a left node L and a right node R is
#   P = P_L P_R,  E_j = E_jL P_R + P_L E_jR,  H_j likewise,
#   T = T_L P_R + P_L T_R + (E_2L H_0R - 2 E_1L H_1R + E_0L H_2R)
#                          + (H_2L E_0R - 2 H_1L E_1R + H_0L E_2R),
# the brackets pairing a value of L with one of R in either role.

# P and T of every replicate (one row each, in the padded layout of `grid`,
# every exponent 0) from the factors one_set and both_sets and the positions
# (|p| <= 1), one row per replicate and one column per value. `tick` is called
# once per value, as by a sweep.
position_tree <- function(one_set, both_sets, positions, grid, tick) {
  replicates <- nrow(one_set)
  plan <- tree_plan(grid)
  cell <- function(i, j) 1L + i + plan$side * j
  rows <- length(one_set)
  # Leaves: row r + B (v - 1) holds value v of replicate r.
  one <- c(one_set)
  both <- c(both_sets)
  p <- c(positions)
  empty <- matrix(0, rows, plan$cells)
  plain <- in_c <- in_k <- empty
  plain[, 1L] <- 1
  plain[, cell(1L, 0L)] <- plain[, cell(0L, 1L)] <- one
  in_c[, cell(1L, 0L)] <- in_k[, cell(0L, 1L)] <- one
  plain[, cell(1L, 1L)] <- in_c[, cell(1L, 1L)] <- both
  node <- list(plain = plain, in_c = list(in_c, p * in_c, p * p * in_c),
               in_k = list(in_k, p * in_k, p * p * in_k), pairs = empty)
  nodes <- ncol(one_set)
  while (nodes > 1L) {
    if (nodes %% 2L == 1L) {
      node <- tree_padded(node, replicates)
      nodes <- nodes + 1L
    }
    # Nodes 1, 3, 5, ... meet nodes 2, 4, 6, ...
    left_rows <- rep((seq(1L, nodes, by = 2L) - 1L) * replicates, each = replicates) +
      seq_len(replicates)
    left <- tree_rows(node, left_rows)
    right <- tree_rows(node, left_rows + replicates)
    node <- tree_product(left, right, plan)
    nodes <- nodes / 2L
  }
  for (value in seq_len(ncol(one_set))) tick()
  padded <- function(coefficients) {
    out <- matrix(0, replicates, grid$cells)
    out[, grid$kept] <- coefficients
    out
  }
  list(weight = padded(node$plain), pairs = padded(node$pairs),
       exponent = matrix(0, replicates, grid$cells))
}

# The product of two nodes (see the top of this file).
tree_product <- function(left, right, plan) {
  times <- function(x, y) tree_convolution(x, y, plan)
  cross <- function(first, second) {
    times(first[[3]], second[[1]]) - 2 * times(first[[2]], second[[2]]) +
      times(first[[1]], second[[3]])
  }
  marked <- function(part) {
    lapply(1:3, function(j) {
      times(left[[part]][[j]], right$plain) + times(left$plain, right[[part]][[j]])
    })
  }
  list(plain = times(left$plain, right$plain), in_c = marked("in_c"), in_k = marked("in_k"),
       pairs = times(left$pairs, right$plain) + times(left$plain, right$pairs) +
         cross(left$in_c, right$in_k) + cross(left$in_k, right$in_c))
}

# The rows `rows` of every part of a node.
tree_rows <- function(node, rows) {
  pick <- function(m) m[rows, , drop = FALSE]
  list(plain = pick(node$plain), in_c = lapply(node$in_c, pick),
       in_k = lapply(node$in_k, pick), pairs = pick(node$pairs))
}

# A node with one more node at the end: the polynomial 1 (no value).
tree_padded <- function(node, replicates) {
  extra <- function(m, one) {
    added <- matrix(0, replicates, ncol(m))
    added[, 1L] <- one
    rbind(m, added)
  }
  list(plain = extra(node$plain, 1), in_c = lapply(node$in_c, extra, 0),
       in_k = lapply(node$in_k, extra, 0), pairs = extra(node$pairs, 0))
}

# Product of the polynomials x and y row by row, cut at the grid's degrees:
# for each cell of x, its coefficient times the cells of y that it can move
# without leaving the grid.
tree_convolution <- function(x, y, plan) {
  out <- matrix(0, nrow(x), plan$cells)
  for (from in seq_len(plan$cells)) {
    to <- plan$target[[from]]
    out[, to] <- out[, to] + x[, from] * y[, plan$source[[from]], drop = FALSE]
  }
  out
}

# The cells x^i y^j (0 <= i, j <= size_max, cell 1 + i + side j) and, for
# each, the cells of a second factor that it reaches within the grid and
# where they land.
tree_plan <- function(grid) {
  side <- grid$side
  i <- rep(seq_len(side) - 1L, side)
  j <- rep(seq_len(side) - 1L, each = side)
  fits <- lapply(seq_len(side * side), function(from) {
    which(i + i[from] < side & j + j[from] < side)
  })
  list(side = side, cells = side * side, source = fits,
       target = lapply(seq_along(fits), function(from) fits[[from]] + from - 1L))
}

# Whether the tree suits the replicates: every coefficient stays within the
# range of doubles (a coefficient of x^c y^k sums at most choose(n, c)
# choose(n, k) products of c + k factors no larger than 1, times 4 for the
# positions, and every factor that is not 0 is large enough that products of
# up to 2 size_max + 1 of them stay normal), its matrices stay within about
# 2^22 numbers, and it takes fewer R calls than a sweep (see
# method_cost.R).
tree_fits <- function(one_set, both_sets, grid) {
  size_max <- grid$side - 1L
  values <- ncol(one_set)
  factors <- abs(c(one_set, both_sets))
  smallest <- min(c(1, factors[factors > 0]))
  2 * size_max * log2(values + 1) < 900 &&
    log2(smallest) * (2 * size_max + 1) > -900 &&
    10 * length(one_set) * grid$side^2 <= 2^22 &&
    tree_cheaper(values, grid)
}

# Whether the tree takes fewer R calls than the sweep over `values` values.
tree_cheaper <- function(values, grid) {
  tree_calls(values, grid) < sweep_calls(values)
}
