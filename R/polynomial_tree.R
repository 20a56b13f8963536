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
# once per value, as by a sweep. The values are taken in blocks whose leaves
# fit in a bounded memory (tree_block_nodes()), each block multiplied out to
# one node per replicate; those nodes are the leaves of the next round, until
# one is left. So memory stays bounded and time grows in proportion to the
# values, however many there are.
position_tree <- function(one_set, both_sets, positions, grid, tick) {
  replicates <- nrow(one_set)
  plan <- tree_plan(grid)
  block_nodes <- tree_block_nodes(replicates, plan$cells)
  in_blocks <- function(n) split(seq_len(n), ceiling(seq_len(n) / block_nodes))
  roots <- lapply(in_blocks(ncol(one_set)), function(values) {
    leaves <- tree_leaves(one_set[, values, drop = FALSE], both_sets[, values, drop = FALSE],
                          positions[, values, drop = FALSE], plan)
    root <- tree_root(leaves, replicates, length(values), plan)
    for (value in values) tick()
    root
  })
  while (length(roots) > 1L) {
    roots <- lapply(in_blocks(length(roots)), function(group) {
      tree_root(tree_stacked(roots[group]), replicates, length(group), plan)
    })
  }
  node <- roots[[1L]]
  padded <- function(coefficients) {
    out <- matrix(0, replicates, grid$cells)
    out[, grid$kept] <- coefficients
    out
  }
  list(weight = padded(node$plain), pairs = padded(node$pairs),
       exponent = matrix(0, replicates, grid$cells))
}

# The leaves of a tree: row r + B (v - 1) holds value v of replicate r (of B).
tree_leaves <- function(one_set, both_sets, positions, plan) {
  cell <- function(i, j) 1L + i + plan$side * j
  one <- c(one_set)
  both <- c(both_sets)
  p <- c(positions)
  empty <- matrix(0, length(one), plan$cells)
  plain <- in_c <- in_k <- empty
  plain[, 1L] <- 1
  plain[, cell(1L, 0L)] <- plain[, cell(0L, 1L)] <- one
  in_c[, cell(1L, 0L)] <- in_k[, cell(0L, 1L)] <- one
  plain[, cell(1L, 1L)] <- in_c[, cell(1L, 1L)] <- both
  list(plain = plain, in_c = list(in_c, p * in_c, p * p * in_c),
       in_k = list(in_k, p * in_k, p * p * in_k), pairs = empty)
}

# The product of `nodes` nodes per replicate (row r + B (v - 1) holding node
# v of replicate r), level by level: one node per replicate.
tree_root <- function(node, replicates, nodes, plan) {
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
  node
}

# Nodes of one row per replicate, one after the other, as the rows of one
# node (see tree_root()).
tree_stacked <- function(nodes) {
  parts <- function(pick) do.call(rbind, lapply(nodes, pick))
  list(plain = parts(function(node) node$plain),
       in_c = lapply(1:3, function(j) parts(function(node) node$in_c[[j]])),
       in_k = lapply(1:3, function(j) parts(function(node) node$in_k[[j]])),
       pairs = parts(function(node) node$pairs))
}

# How many nodes per replicate a tree takes at once: as many as keep the
# matrices of its leaves within about 2^22 numbers (ten rows of `cells`
# numbers per node and replicate, with what a product holds beside them), at
# least two.
tree_block_nodes <- function(replicates, cells) {
  max(2L, floor(tree_budget / (10 * cells * replicates)))
}

tree_budget <- 2^22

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
# range of doubles (tree_in_range(), and every factor that is not 0 is large
# enough that products of up to 2 size_max + 1 of them stay normal) and it
# is estimated to take less time than a sweep (see method_cost.R).
tree_fits <- function(one_set, both_sets, grid) {
  size_max <- grid$side - 1L
  factors <- abs(c(one_set, both_sets))
  smallest <- min(c(1, factors[factors > 0]))
  tree_in_range(ncol(one_set), size_max) &&
    log2(smallest) * (2 * size_max + 1) > -900 &&
    tree_cheaper(ncol(one_set), grid, nrow(one_set))
}

# Whether no coefficient of a tree over `values` values can leave the range
# of doubles through the number of its terms: a coefficient of x^c y^k sums
# at most choose(n, c) choose(n, k) products of c + k factors no larger than
# 1, times 4 for the positions.
tree_in_range <- function(values, size_max) {
  2 * size_max * log2(values + 1) < 900
}

# Whether the tree is estimated to take less time than the position sweep
# over `values` values for `replicates` replicates at once (see
# R/method_cost.R): on a small grid the sweep's R calls per value outweigh
# the tree's products, which grow with the square of the grid and with the
# replicates.
tree_cheaper <- function(values, grid, replicates = 1) {
  tree_seconds(values, grid, replicates) < sweep_seconds(values, grid, replicates, "positions")
}
