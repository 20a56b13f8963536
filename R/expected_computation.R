# The one path from counts to expected disagreements. Every caller comes
# here: set_alpha() with the counts of its study, the bootstrap with those of
# its replicates, the diagnostics with those of their derived studies, and
# the exported expected_disagreement() with arguments checked and completed.
#
# The arguments of the computation ("engine arguments") are a named list:
#   n_values, c_sizes, k_sizes, values, metric
#               common to all studies;
#   frequencies, ordinal_frequencies, c_size_weights, k_size_weights
#               matrices with one row per study: `frequencies` weigh the
#               values (one column each), `ordinal_frequencies` are those
#               that the ordinal differences read (the same counts, except
#               in a call of expected_disagreement() with an offset);
#   ordinal_total, ordinal_first, ordinal_last, interval_min, interval_max
#               the metric's parameters, one entry per study;
#   size_pair_used  NULL, or a studies x size pairs logical matrix, FALSE
#               where a study lacks a size pair (see replicate_size_pairs()).

# The expected disagreement of each row of `frequencies` (value frequencies
# f_v, studies x values) with the set-size counts of the same row of
# `size_counts` (N_s in column s + 1), over the values `values` under
# `metric`. Returns `expected`, one per study, and the `method` used.
counts_expected <- function(frequencies, size_counts, metric, values, method, threads = NULL,
                            progress = FALSE) {
  computed_expected(count_arguments(frequencies, size_counts, metric, values), method, threads,
                    progress)
}

# The engine arguments of count vectors: the size pairs and their weights
# (replicate_size_pairs()) and the metric's parameters of every row.
count_arguments <- function(frequencies, size_counts, metric, values) {
  n_values <- length(values)
  frequencies <- matrix(as.numeric(frequencies), nrow(frequencies), n_values)
  c(list(n_values = n_values),
    replicate_size_pairs(size_counts),
    list(frequencies = frequencies, ordinal_frequencies = frequencies, metric = metric,
         values = as.numeric(values)),
    metric_parameters(n_values, frequencies, values))
}

# The size pairs (c, k), c <= k, of the expected disagreement, c ascending,
# then k ascending, from the set-size counts N_s (one row per study, N_s in
# column s + 1), with each study's two weights N_c / N and
# (N_k - [c == k]) / (N - 1). A study has a pair when it has a set of size c
# and another set of size k; a pair that it lacks (weights 0, and FALSE in
# `size_pair_used`) would contribute nothing, and a pair that no study has is
# left out, so no time is spent on it.
replicate_size_pairs <- function(size_counts) {
  sizes <- seq_len(ncol(size_counts)) - 1L
  c_sizes <- rep(sizes, each = length(sizes))
  k_sizes <- rep(sizes, length(sizes))
  ordered <- c_sizes <= k_sizes
  c_sizes <- c_sizes[ordered]
  k_sizes <- k_sizes[ordered]
  c_counts <- size_counts[, c_sizes + 1L, drop = FALSE]
  k_counts <- size_counts[, k_sizes + 1L, drop = FALSE] -
    rep(c_sizes == k_sizes, each = nrow(size_counts))
  used <- c_counts > 0 & k_counts > 0
  total <- rowSums(size_counts)
  c_size_weights <- replace(c_counts / total, !used, 0)
  k_size_weights <- replace(k_counts / (total - 1), !used, 0)
  listed <- colSums(used) > 0
  list(c_sizes = c_sizes[listed], k_sizes = k_sizes[listed],
       c_size_weights = c_size_weights[, listed, drop = FALSE],
       k_size_weights = k_size_weights[, listed, drop = FALSE],
       size_pair_used = used[, listed, drop = FALSE])
}

# The expected disagreement of every study of the engine arguments `arguments`
# by `method`: "auto" takes the method of the smaller estimated cost over all
# studies, and enumeration gives way to the polynomial method where its
# products of frequencies would overflow (an error when enumeration was asked
# for). Numbers of values are first scaled so that no difference or sum of
# two of them overflows (see value_scale()). `threads` and `progress` NULL
# are chosen by the estimated cost. Returns `expected` and `method`.
computed_expected <- function(arguments, method, threads, progress) {
  rows <- nrow(arguments$frequencies)
  seconds <- estimated_seconds(arguments, rows)
  chosen <- resolve_method(method, seconds)
  if (chosen == "enumerate") {
    beyond <- enumeration_beyond(arguments)
    if (!is.null(beyond)) {
      if (method == "enumerate") refuse_enumeration(beyond)
      chosen <- "polynomial"
    }
  }
  progress <- resolve_progress(progress, seconds[[chosen]])
  arguments <- scaled_values(arguments)
  expected <- if (chosen == "enumerate") {
    threads <- resolve_threads(threads, seconds[["enumerate"]] / rows)
    vapply(seq_len(rows), function(row) {
      enumerate_pairs(arguments, row, threads, progress)
    }, numeric(1))
  } else {
    do.call(de_polynomial_batch, c(arguments, list(progress = progress)))
  }
  list(expected = expected, method = chosen)
}

# The estimated seconds of both methods (see method_seconds()) for `studies`
# studies of the size of the first study of `arguments`.
estimated_seconds <- function(arguments, studies) {
  method_seconds(arguments$n_values, arguments$c_sizes, arguments$k_sizes, arguments$metric,
                 sum(arguments$frequencies[1L, ] > 0, na.rm = TRUE), replicates = studies)
}

# How the expected disagreements of `studies` studies like the one of
# `counts` (from reliability_counts()) are computed: the method that
# `method` stands for, and the estimated seconds of each method. The
# bootstrap plans its replicates with it.
planned_method <- function(counts, metric, values, method, studies) {
  arguments <- count_arguments(one_row(counts$frequencies), one_row(counts$size_counts),
                               metric, values)
  seconds <- estimated_seconds(arguments, studies)
  list(method = resolve_method(method, seconds), seconds = seconds)
}

# The method that counts_expected() takes for each study alone, studies
# being the rows of `frequencies` and `size_counts` (filled up with zeros to
# a common width), study i over its first `n_values[i]` values: `method`, or
# for "auto" the method of the smaller estimated cost (see
# estimated_seconds()) of that study's own size pairs and values in use.
# Studies alike in what the estimates read (their values, the values in use
# and the size pairs used), as the many small groups of `by` mostly are, are
# planned once.
study_methods <- function(frequencies, size_counts, n_values, metric, method) {
  if (method != "auto") return(rep(method, nrow(frequencies)))
  pairs <- replicate_size_pairs(size_counts)
  in_use <- rowSums(frequencies > 0, na.rm = TRUE)
  alike <- do.call(paste, c(list(n_values, in_use), as.data.frame(pairs$size_pair_used)))
  planned <- which(!duplicated(alike))
  methods <- vapply(planned, function(row) {
    used <- pairs$size_pair_used[row, ]
    resolve_method(method, method_seconds(n_values[row], pairs$c_sizes[used],
                                          pairs$k_sizes[used], metric, in_use[row]))
  }, "")
  methods[match(alike, alike[planned])]
}

# The arguments with the numbers of the values and the interval bounds, which
# are numbers of values as well, multiplied by the scale of value_scale().
scaled_values <- function(arguments) {
  bounds <- c("interval_min", "interval_max")
  scale <- value_scale(c(arguments$values, unlist(arguments[bounds])))
  check_ratio_span(arguments$metric, arguments$values, scale)
  if (scale == 1) return(arguments)
  arguments[c("values", bounds)] <- lapply(arguments[c("values", bounds)], `*`, scale)
  arguments
}

# What keeps the native engine from enumerating the studies of `arguments`:
# "pairs" where it would count more C-K pairs than its 64-bit counts hold (it
# refuses such a call), "frequencies" where the products of frequencies
# overflow (see enumeration_overflows()), else NULL. Both are decided here,
# before the call, so that the engine meets only arguments it takes and any
# error it raises is a fault. The polynomial method has neither limit.
enumeration_beyond <- function(arguments) {
  if (enumeration_pairs_beyond(arguments$n_values, arguments$c_sizes, arguments$k_sizes)) {
    return("pairs")
  }
  if (enumeration_overflows(arguments$n_values, arguments$c_sizes, arguments$k_sizes,
                            arguments$frequencies)) {
    return("frequencies")
  }
  NULL
}

# Whether the C-K pairs of the size pairs, choose(n, c) x choose(n, k) each,
# number 2^62 or more in all: half the engine's limit, so that the rounding
# of lchoose() cannot let through a call that the engine's exact count
# refuses. Enumerating even 2^50 pairs would take years.
enumeration_pairs_beyond <- function(n_values, c_sizes, k_sizes) {
  pairs <- lchoose(n_values, c_sizes) + lchoose(n_values, k_sizes)
  sum(exp(pairs - 62 * log(2))) >= 1
}

# Whether the weight of some C-K pair, a product of c + k frequencies, or
# their sum over the pairs of a size pair can leave the range of doubles; the
# engine would then divide Inf or 0 by itself. The polynomial method keeps
# its sums normalised and has no such limit.
enumeration_overflows <- function(n_values, c_sizes, k_sizes, weight_frequencies) {
  used <- weight_frequencies[!is.na(weight_frequencies) & weight_frequencies > 0]
  if (!length(used)) return(FALSE)
  factors <- c_sizes + k_sizes
  pairs <- lchoose(n_values, c_sizes) + lchoose(n_values, k_sizes)
  limit <- log(.Machine$double.xmax) - 10
  any(pairs + factors * max(log(max(used)), 0) > limit |
        factors * min(log(min(used)), 0) < -limit)
}

# The native engine on the counts of one study, row `row` of the arguments'
# matrices, with the size pairs that row has. The engine reads the frequencies of the ordinal
# differences from the start of its `frequencies` and the weights after
# `frequency_offset`, so the two rows go in one after the other. The engine
# writes its progress lines to the console unconditionally, so they are
# captured and dropped unless wanted.
enumerate_pairs <- function(arguments, row, threads, progress) {
  listed <- if (is.null(arguments$size_pair_used)) {
    seq_along(arguments$c_sizes)
  } else {
    which(arguments$size_pair_used[row, ])
  }
  run <- function() {
    without_new_random_state(calc_svDe_cpp(
      n_values = arguments$n_values, c_sizes = arguments$c_sizes[listed],
      k_sizes = arguments$k_sizes[listed],
      frequencies = c(arguments$ordinal_frequencies[row, ], arguments$frequencies[row, ]),
      frequency_offset = arguments$n_values,
      c_size_weights = arguments$c_size_weights[row, listed],
      k_size_weights = arguments$k_size_weights[row, listed], type = arguments$metric$engine,
      ordinal_total = arguments$ordinal_total[row],
      ordinal_first = arguments$ordinal_first[row],
      ordinal_last = arguments$ordinal_last[row],
      interval_min = arguments$interval_min[row],
      interval_max = arguments$interval_max[row], values = arguments$values,
      n_threads = threads))
  }
  if (progress) return(run())
  utils::capture.output(result <- run())
  result
}

# Evaluates `code`, and removes the state of the random number generator
# that it leaves in a session that had none. The native routines draw no
# random numbers, but Rcpp brackets every call with the generator's scope,
# which stores a state: a session without set.seed() would find one after a
# computation that is not random.
without_new_random_state <- function(code) {
  if (!exists(".Random.seed", envir = globalenv(), inherits = FALSE)) {
    on.exit(if (exists(".Random.seed", envir = globalenv(), inherits = FALSE)) {
      rm(".Random.seed", envir = globalenv())
    })
  }
  code
}

# A function of count vectors (see sums_alphas()) that gives their expected
# disagreements over the values of `measured` (from measured_study() or
# whole_set_study()), by `method` and on `threads` threads, without progress
# lines: the expected disagreements of the replicates of a bootstrap and of
# the studies that the diagnostics derive from a fit. The values of a study
# of whole sets are its distinct sets, compared by their whole-set distance.
study_expected <- function(measured, method = NULL, threads = NULL) {
  if (!is.null(measured$distinct)) return(whole_set_expected(measured))
  function(frequencies, size_counts) {
    counts_expected(frequencies, size_counts, measured$metric, measured$values, method,
                    threads)$expected
  }
}
