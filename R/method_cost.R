# What the work of an expected disagreement will cost, in estimated seconds,
# and the choices made from it: the method ("auto"), the default number of
# threads and whether progress is shown by default. The rates are those of a
# single core of an ordinary machine, measured by bench/method-cost.R; only
# their ratios and the order of magnitude matter.

# The fixed cost of a call of the native engine, in seconds; its rates per
# C-K pair, per element and per entry of the table of differences are the
# metric's (`enumeration_rate`, R/metrics.R).
enumeration_call_seconds <- 2e-4
# Seconds per R call of a sweep or tree, per coefficient update, per pair of
# values of a ratio sweep, and the fixed cost of a call; per kind of sweep,
# its R calls per value and the cost of its updates beside the unmatched
# sweep's (the position sweep carries ten rows through several products at
# each value); and the updates of a tree per value and pair of cells, over
# all its levels and products. The position sweep's and the tree's rates are
# fitted to the times of bench/polynomial-paths.R, so that a tree is taken
# where it is the faster (see tree_cheaper()); the pair rate to those of
# bench/method-cost.R.
polynomial_rate <- list(call = 4.2e-6, update = 1.5e-9, value_pair = 4.5e-7, fixed = 2e-3,
                        sweep_calls = c(unmatched = 12, positions = 50, pairs = 12),
                        sweep_updates = c(unmatched = 1, positions = 8.3, pairs = 1),
                        tree_updates = 930)

# Estimated seconds of enumeration on one thread: every C-K pair of every
# size pair, each costing more the more elements it compares.
enumeration_seconds <- function(n_values, c_sizes, k_sizes, metric) {
  pairs <- choose(n_values, c_sizes) * choose(n_values, k_sizes)
  elements <- sum(pairs * (c_sizes + k_sizes))
  rate <- metric$enumeration_rate
  enumeration_call_seconds + sum(pairs) * rate[["pair"]] + elements * rate[["element"]] +
    n_values^2 * rate[["table"]] + n_values^3 * rate[["cube"]]
}

# Estimated seconds of the polynomial method for `replicates` count vectors
# over `values` values in use: the R calls and coefficient updates of a
# product tree or of the sweeps (see tree_fits() and batch_work()), the calls
# once for each chunk of replicates (see sweep_layout()).
polynomial_seconds <- function(values, c_sizes, k_sizes, metric, replicates = 1) {
  sizes <- pmax(c_sizes, k_sizes)
  size_max <- max(0L, sizes[sizes <= values])
  if (size_max == 0L || values == 0) return(polynomial_rate$fixed)
  grid <- coefficient_grid(size_max)
  kind <- metric$sweep
  per_chunk <- min(replicates, sweep_layout(values, grid, kind)$replicates)
  chunks <- ceiling(replicates / per_chunk)
  chunk_seconds <- sweep_seconds(values, grid, per_chunk, kind)
  if (kind == "positions" && tree_in_range(values, size_max)) {
    chunk_seconds <- min(chunk_seconds, tree_seconds(values, grid, per_chunk))
  }
  seconds <- polynomial_rate$fixed + chunks * chunk_seconds
  if (kind == "pairs") {
    # Each pair of values costs work on its differences and on the rows of
    # the values passed, more for many replicates or a large grid.
    seconds <- seconds + values^2 * polynomial_rate$value_pair *
      max(1, replicates * grid$cells / 24)
  }
  seconds
}

# Seconds per pairable set and bootstrap replicate of drawing the resamples
# and summing their terms, beside the expected disagreements (measured by
# bench/bootstrap.R).
resample_rate <- 4e-8

# Estimated seconds of drawing `boot` resamples of `pairable_sets` sets and
# summing their terms.
resample_seconds <- function(pairable_sets, boot) {
  pairable_sets * boot * resample_rate
}

# Estimated seconds of one sweep of the kind `kind` over `values` values
# for `replicates` replicates at once: its R calls (some per value) and its
# coefficient updates (see batch_work()).
sweep_seconds <- function(values, grid, replicates, kind) {
  calls <- polynomial_rate$sweep_calls[[kind]] * values
  updates <- batch_work(values, grid, replicates, kind)$cells * 4 *
    polynomial_rate$sweep_updates[[kind]]
  # Coefficients beyond 2^256 are rescaled cell by cell at most steps, which
  # costs some ten more grid-wide operations per step.
  if (2 * lchoose(values, grid$side - 1L) / log(2) > 256) updates <- updates * 10
  calls * polynomial_rate$call + updates * polynomial_rate$update
}

# Estimated seconds of a product tree over `values` values for `replicates`
# replicates at once: its R calls and its updates, every product of a level
# multiplying each cell by the cells it reaches.
tree_seconds <- function(values, grid, replicates) {
  updates <- replicates * values * polynomial_rate$tree_updates *
    length(unlist(tree_plan(grid)$source))
  tree_calls(values, grid, replicates) * polynomial_rate$call +
    updates * polynomial_rate$update
}

# The R calls of a product tree over `values` values for `replicates`
# replicates at once (see position_tree()): some per grid cell and level, for
# the levels of every block of values and of the rounds that join the blocks.
tree_calls <- function(values, grid, replicates = 1) {
  block <- tree_block_nodes(replicates, grid$side^2)
  blocks <- ceiling(values / block)
  levels <- blocks * ceiling(log2(max(2, min(values, block)))) + ceiling(log2(blocks))
  20 * 4 * grid$side^2 * levels
}

# The estimated seconds of both methods, named.
method_seconds <- function(n_values, c_sizes, k_sizes, metric, values_in_use = n_values,
                           replicates = 1) {
  c(enumerate = replicates * enumeration_seconds(n_values, c_sizes, k_sizes, metric),
    polynomial = polynomial_seconds(values_in_use, c_sizes, k_sizes, metric, replicates))
}

# "auto" becomes the method of the smaller estimated cost; other methods
# stay.
resolve_method <- function(method, seconds) {
  if (method != "auto") return(method)
  names(seconds)[which.min(seconds)]
}

# Enumerations expected to take less than this many seconds on one thread
# run on one thread by default: they are made of many short parallel
# regions, which gain little from a second thread and lose much when another
# process holds a core.
single_thread_seconds <- 0.05

# The thread count passed to the engine: the one asked for, or, for NULL,
# one thread for small work and the OpenMP default (every core) otherwise.
resolve_threads <- function(threads, seconds) {
  if (!is.null(threads)) return(threads)
  if (seconds < single_thread_seconds) 1L else 0L
}

# Work expected to take longer than this shows progress by default in
# interactive sessions.
progress_seconds <- 2

# Whether to show progress: as asked, or, for NULL, in interactive sessions
# for work expected to take more than `progress_seconds`.
resolve_progress <- function(progress, seconds) {
  if (!is.null(progress)) return(progress)
  interactive() && seconds > progress_seconds
}
