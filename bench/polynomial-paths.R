# Whether each path of the polynomial method earns its place: for the
# position metrics (ordinal, interval), the product tree against the
# position sweep on the same factors, and the position sweep against the
# pair sweep that any difference can take; for one study and for a batch of
# bootstrap replicates. Sizes as data have them: sets of 1 to 30 categories
# of 30 to 1000 categories (the number of sets only changes the counts).
# Each figure is the best of 3 elapsed seconds; "-" where the tree cannot
# keep its coefficients in range (tree_in_range()) or a path would take too
# long. "takes" is the path that size_pair_sums() takes (tree_fits(), by the
# estimated seconds of R/method_cost.R): it should be the faster one.
# Run from the package root: Rscript bench/polynomial-paths.R
library(tessary)
set.seed(1)
ns <- asNamespace("tessary")

# The factors of size_pair_sums() for `replicates` replicates of random
# counts of `values` values, and positions within [-1, 1].
factors <- function(values, replicates) {
  frequencies <- matrix(as.double(sample(1:200, values * replicates, replace = TRUE)),
                        replicates, values)
  scale <- 2^ceiling(log2(apply(frequencies, 1, max)))
  one_set <- frequencies / scale
  positions <- t(apply(frequencies, 1, function(f) {
    p <- cumsum(f) - f / 2
    p <- p - mean(p)
    p / max(abs(p))
  }))
  list(one_set = one_set, both_sets = one_set * ((frequencies - 1) / scale),
       positions = positions, frequencies = frequencies)
}

best <- function(run) {
  min(replicate(3, system.time(run())[["elapsed"]]))
}

paths <- function(values, size_max, replicates, pairs_too) {
  f <- factors(values, replicates)
  grid <- ns$coefficient_grid(size_max)
  tick <- function(done = FALSE) invisible()
  sweep <- best(function() ns$position_sweep(f$one_set, f$both_sets, f$positions, grid, tick))
  # The tree of a large grid multiplies out every pair of cells: timed where
  # that is estimated to take seconds at most.
  tree <- if (ns$tree_in_range(values, size_max) &&
              ns$tree_seconds(values, grid, replicates) < 3) {
    best(function() ns$position_tree(f$one_set, f$both_sets, f$positions, grid, tick))
  } else NA
  pairs <- if (pairs_too) {
    column <- function(value, passed) {
      matrix(rep(f$positions[, value], length(passed)), replicates) -
        f$positions[, passed, drop = FALSE]
    }
    block <- ns$pair_block_values(values, grid, replicates)
    best(function() {
      ns$pair_marked_sweep(f$one_set, f$both_sets, function(v, u) column(v, u)^2, grid, block,
                           tick)
    })
  } else NA
  list(tree = tree, sweep = sweep, pairs = pairs,
       takes = if (ns$tree_fits(f$one_set, f$both_sets, grid)) "tree" else "sweep")
}

shown <- function(x) if (is.na(x)) "-" else sprintf("%.3f", x)
cat(sprintf("%6s %5s %10s %10s %10s %10s %10s %6s\n", "values", "size", "replicates", "tree s",
            "sweep s", "pairs s", "sweep/tree", "takes"))
for (replicates in c(1, 100)) {
  for (values in c(30, 100, 300, 1000, 3000, 10000)) {
    for (size_max in c(1, 2, 3, 5, 10, 30)) {
      if (replicates > 1 && size_max > 10) next
      # Thousands of values are continuous ratings: one number per set.
      if (values > 1000 && (size_max > 2 || replicates > 1)) next
      if (values * size_max^2 * replicates > 3e7) next
      timed <- paths(values, size_max, replicates, pairs_too = values <= 100 && replicates == 1)
      cat(sprintf("%6d %5d %10d %10s %10s %10s %10s %6s\n", values, size_max, replicates,
                  shown(timed$tree), shown(timed$sweep), shown(timed$pairs),
                  if (is.na(timed$tree)) "-" else sprintf("%.1f", timed$sweep / timed$tree),
                  timed$takes))
    }
  }
}
