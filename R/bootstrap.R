# The bootstrap of alpha over units: how much the coefficient would vary had
# other units of the same kind been coded.
#
# Only pairable units are resampled: the others hold no pair of sets and add
# nothing to either disagreement, and leaving them out means that every
# replicate has at least two pairable sets. A replicate draws as many units as
# there are pairable units, with replacement, and recomputes both
# disagreements from its own counts: the value frequencies, the set sizes and
# with them the ordinal and interval differences all change from replicate to
# replicate.

# The thresholds that coding studies report against: 0.8 for reliable
# coding, 0.667 for tentative conclusions.
alpha_thresholds <- c(0.667, 0.8)

# Runs `boot` replicates over the unit `sets` of reliability_data() and
# summarises them. Returns a list:
#   replicates  alpha of every replicate, NA where it is undefined;
#   undefined   how many replicates are undefined (the resampled sets do not
#               vary, so the expected disagreement is 0);
#   conf_level, interval  the level and the percentile interval of the
#               defined replicates;
#   below       the share of the defined replicates below each threshold,
#               named by threshold;
#   units       the number of units resampled;
#   seed        the seed given, or NULL.
bootstrap_alpha <- function(sets, metric, values, boot, conf_level, seed, progress) {
  pairable <- sets[lengths(sets) >= 2L]
  terms <- unit_distance_terms(pairable, length(values))
  replicates <- with_seed(seed, replicate_alphas(pairable, terms, metric, values, boot,
                                                  progress))
  defined <- replicates[!is.na(replicates)]
  below <- vapply(alpha_thresholds, function(threshold) mean(defined < threshold), numeric(1))
  names(below) <- alpha_thresholds
  list(replicates = replicates, undefined = sum(is.na(replicates)),
       conf_level = conf_level, interval = percentile_interval(replicates, conf_level),
       below = below, units = length(pairable), seed = seed)
}

# The percentile interval at `level` of the defined (non-NA) `replicates`:
# lower and upper bound, both NA when no replicate is defined.
percentile_interval <- function(replicates, level) {
  defined <- replicates[!is.na(replicates)]
  if (!length(defined)) return(c(NA_real_, NA_real_))
  tails <- (1 - level) / 2
  stats::quantile(defined, c(tails, 1 - tails), names = FALSE)
}

# Alpha of `boot` replicates, each a draw with replacement of as many units as
# there are pairable units.
replicate_alphas <- function(pairable, terms, metric, values, boot, progress) {
  if (progress) {
    bar <- utils::txtProgressBar(max = boot, style = 3)
    on.exit(close(bar))
  }
  vapply(seq_len(boot), function(b) {
    draw <- sample.int(length(pairable), length(pairable), replace = TRUE)
    alpha <- replicate_alpha(draw, pairable, terms, metric, values)
    if (progress) utils::setTxtProgressBar(bar, b)
    alpha
  }, numeric(1))
}

# Alpha of the replicate that holds pairable unit `draw[i]` for each i (a unit
# drawn twice counts twice); NA when the expected disagreement is 0. The
# expected disagreement is always computed by the polynomial method, whose
# cost does not grow with the number of C-K pairs.
replicate_alpha <- function(draw, pairable, terms, metric, values) {
  counts <- reliability_counts(pairable[draw], length(values))
  arguments <- engine_arguments(counts, metric, values)
  differences <- study_differences(arguments)
  multiplicity <- tabulate(draw, length(pairable))
  observed <- summed_unit_disagreements(terms, multiplicity, differences) /
    counts$pairable_sets
  expected <- do.call(de_polynomial, c(arguments, list(frequency_offset = 0L)))
  if (expected == 0) NA_real_ else 1 - observed / expected
}

# Each unit's disagreement (its sum of set distances over ordered pairs of
# coders, divided by the number of sets less one) as a constant plus a linear
# function of the value differences, so that a replicate's differences need
# not be passed through every pair of sets again. The constant collects the
# pairs with an empty set (distance 0 or 1 whatever the differences); a pair
# of non-empty sets S, T contributes
#   delta(s, y) / (|S| (|S| + |T|))  for s in S, y in T without S, and
#   delta(t, y) / (|T| (|S| + |T|))  for t in T, y in S without T,
# as set_pair_distance() adds them. Returns the per-unit `constant` and, one
# entry per term, the `unit`, the `cell` of the difference matrix (an index
# into the n x n matrix) and the `coefficient`.
unit_distance_terms <- function(sets, n_values) {
  per_unit <- lapply(sets, function(unit) {
    m <- length(unit)
    # Each unordered pair stands for the two ordered ones.
    scale <- 2 / (m - 1L)
    pairs <- utils::combn(m, 2L, simplify = FALSE)
    pair_terms <- lapply(pairs, function(pair) {
      set_pair_terms(unit[[pair[1]]], unit[[pair[2]]], n_values)
    })
    list(constant = scale * sum(vapply(pair_terms, `[[`, numeric(1), "constant")),
         cell = unlist(lapply(pair_terms, `[[`, "cell")),
         coefficient = scale * unlist(lapply(pair_terms, `[[`, "coefficient")))
  })
  cells <- lapply(per_unit, `[[`, "cell")
  list(constant = vapply(per_unit, `[[`, numeric(1), "constant"),
       unit = rep(seq_along(per_unit), lengths(cells)),
       cell = as.integer(unlist(cells)),
       coefficient = as.numeric(unlist(lapply(per_unit, `[[`, "coefficient"))))
}

# The terms of the distance between the sets S and T (see
# unit_distance_terms()).
set_pair_terms <- function(S, T, n_values) {
  if (!length(S) || !length(T)) {
    return(list(constant = if (length(S) || length(T)) 1 else 0,
                cell = integer(), coefficient = numeric()))
  }
  side <- function(from, to) {
    others <- setdiff(to, from)
    grid <- expand.grid(row = from, column = others)
    list(cell = grid$row + (grid$column - 1) * n_values,
         coefficient = rep(1 / (length(from) * (length(S) + length(T))), nrow(grid)))
  }
  s_side <- side(S, T)
  t_side <- side(T, S)
  list(constant = 0, cell = c(s_side$cell, t_side$cell),
       coefficient = c(s_side$coefficient, t_side$coefficient))
}

# The sum of the unit disagreements, each unit counted `multiplicity` times,
# under the value `differences`. Terms of units that were not drawn are
# skipped rather than weighted by 0: a difference between two values that the
# replicate does not use can be undefined (an interval range of 0), and 0
# times that is not 0.
summed_unit_disagreements <- function(terms, multiplicity, differences) {
  weight <- multiplicity[terms$unit]
  drawn <- weight > 0L
  sum(multiplicity * terms$constant) +
    sum(weight[drawn] * terms$coefficient[drawn] * differences[terms$cell[drawn]])
}

# Evaluates `code` with the random number generator seeded by `seed`, then
# puts the caller's generator state back as it was, including its absence.
# With `seed` NULL the code draws from the caller's stream as it stands.
with_seed <- function(seed, code) {
  if (is.null(seed)) return(code)
  had_state <- exists(".Random.seed", envir = globalenv(), inherits = FALSE)
  if (had_state) saved <- get(".Random.seed", envir = globalenv(), inherits = FALSE)
  on.exit(if (had_state) {
    assign(".Random.seed", saved, envir = globalenv())
  } else {
    rm(".Random.seed", envir = globalenv())
  })
  set.seed(seed)
  code
}

# The number of replicates is a count: a fraction would be truncated
# silently by seq_len().
check_boot <- function(boot) {
  if (!is.numeric(boot) || length(boot) != 1L || is.na(boot) || boot < 0 ||
      boot != round(boot) || boot > .Machine$integer.max) {
    abort("`boot` must be a whole number >= 0 (0 = no bootstrap), not %s", show_value(boot))
  }
}

# The level of an interval, passed as `name`.
check_conf_level <- function(conf_level, name = "conf_level") {
  if (!is.numeric(conf_level) || length(conf_level) != 1L || is.na(conf_level) ||
      conf_level <= 0 || conf_level >= 1) {
    abort("`%s` must be one number between 0 and 1 (exclusive), not %s", name,
          show_value(conf_level))
  }
}

# set.seed() truncates a fraction and turns a string into NA with a warning;
# neither is a reproducible seed.
check_seed <- function(seed) {
  if (is.null(seed)) return(invisible())
  if (!is.numeric(seed) || length(seed) != 1L || is.na(seed) || seed != round(seed) ||
      abs(seed) > .Machine$integer.max) {
    abort("`seed` must be NULL or one whole number, not %s", show_value(seed))
  }
}
