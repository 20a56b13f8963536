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

# Runs `boot` replicates over the pairable units of `paired` (from
# paired_study()) and summarises them. Returns a list:
#   replicates  alpha of every replicate, NA where it is undefined;
#   undefined   how many replicates are undefined (the resampled sets do not
#               vary, so the expected disagreement is 0);
#   conf_level, interval  the level and the percentile interval of the
#               defined replicates;
#   below       the share of the defined replicates below each threshold,
#               named by threshold;
#   units       the number of units resampled;
#   seed        the seed given, or NULL.
bootstrap_alpha <- function(paired, metric, boot, conf_level, seed, progress) {
  replicates <- with_seed(seed, replicate_alphas(unit_terms(paired, metric), metric,
                                                 paired$values, boot, progress))
  defined <- replicates[!is.na(replicates)]
  below <- vapply(alpha_thresholds, function(threshold) mean(defined < threshold), numeric(1))
  names(below) <- alpha_thresholds
  list(replicates = replicates, undefined = sum(is.na(replicates)),
       conf_level = conf_level, interval = percentile_interval(replicates, conf_level),
       below = below, units = length(paired$sets$units), seed = seed)
}

# The percentile interval at `level` of the defined (non-NA) `replicates`:
# lower and upper bound, both NA when no replicate is defined.
percentile_interval <- function(replicates, level) {
  defined <- replicates[!is.na(replicates)]
  if (!length(defined)) return(c(NA_real_, NA_real_))
  tails <- (1 - level) / 2
  stats::quantile(defined, c(tails, 1 - tails), names = FALSE)
}

# What each pairable unit adds to the counts and to the observed disagreement
# of a resample that holds it once, as rows of matrices over the units:
#   sets         its number of sets m_u;
#   frequencies  how many of its sets hold each value (units x values);
#   sizes        how many of its sets have each size (units x sizes 0, 1, ...);
#   constant     2 / (m_u - 1) times the constants of its pairs;
#   linear       2 / (m_u - 1) times the coefficients of its pairs' terms,
#                summed by cell (units x `cells`), for the metrics whose
#                differences change with the resample.
# A resample's observed disagreement, before division by its number of sets,
# is then the multiplicities of the units times constant plus the cell sums of
# the multiplicities times linear, each times the resample's difference.
unit_terms <- function(paired, metric) {
  sets <- paired$sets
  pairs <- paired$pairs
  terms <- paired$terms
  units <- length(sets$units)
  pair_weight <- 2 / (sets$sets_per_unit[pairs$unit] - 1)
  counts <- function(columns, rows, n_columns) {
    Matrix::sparseMatrix(i = rows, j = columns, x = 1, dims = c(units, n_columns))
  }
  unit_terms <- list(
    sets = sets$sets_per_unit,
    frequencies = counts(sets$element, rep.int(sets$unit, sets$size), length(paired$values)),
    sizes = counts(sets$size + 1L, sets$unit, max(sets$size) + 1L),
    constant = group_sums(pair_weight * terms$constant, pairs$unit, units),
    cells = terms$cells)
  if (length(terms$cells)) {
    unit_terms$linear <- Matrix::sparseMatrix(
      i = pairs$unit[terms$pair], j = terms$cell,
      x = pair_weight[terms$pair] * terms$coefficient,
      dims = c(units, length(terms$cells)))
  }
  unit_terms
}

# Alpha of `boot` replicates, each a draw with replacement of as many units as
# there are pairable units. Replicates are processed in chunks, each chunk's
# multiplicities (units x replicates) applied to the unit terms as matrix
# products; the chunks bound the memory and are drawn one after the other from
# one stream, as single replicates would be.
replicate_alphas <- function(terms, metric, values, boot, progress) {
  units <- length(terms$sets)
  chunk <- max(1L, min(boot, floor(2^22 / units)))
  if (progress) {
    bar <- utils::txtProgressBar(max = boot, style = 3)
    on.exit(close(bar))
  }
  alphas <- numeric(boot)
  for (first in seq(1L, boot, by = chunk)) {
    replicates <- min(chunk, boot - first + 1L)
    draw <- sample.int(units, units * replicates, replace = TRUE)
    multiplicity <- matrix(tabulate(draw + units * rep(seq_len(replicates) - 1L, each = units),
                                    units * replicates), units, replicates)
    alphas[first - 1L + seq_len(replicates)] <- chunk_alphas(multiplicity, terms, metric,
                                                             values)
    if (progress) utils::setTxtProgressBar(bar, first - 1L + replicates)
  }
  alphas
}

# Alpha of the replicates whose unit multiplicities are the columns of
# `multiplicity`; NA where the expected disagreement is 0. The expected
# disagreement is always computed by the polynomial method, whose cost does
# not grow with the number of C-K pairs.
chunk_alphas <- function(multiplicity, terms, metric, values) {
  pairable_sets <- as.vector(crossprod(multiplicity, terms$sets))
  frequencies <- as.matrix(Matrix::crossprod(multiplicity, terms$frequencies))
  sizes <- as.matrix(Matrix::crossprod(multiplicity, terms$sizes))
  disagreement <- as.vector(crossprod(multiplicity, terms$constant))
  if (!is.null(terms$linear)) {
    weights <- as.matrix(Matrix::crossprod(multiplicity, terms$linear))
    differences <- cell_differences(metric, terms$cells, frequencies, values)
    # A cell that no drawn unit reads may compare values the replicate does
    # not use, whose difference can be undefined (an interval range of 0);
    # it adds nothing rather than 0 times NaN.
    weighted <- weights * differences
    weighted[weights == 0] <- 0
    disagreement <- disagreement + rowSums(weighted)
  }
  observed <- disagreement / pairable_sets
  expected <- do.call(de_polynomial_batch,
                      replicate_engine_arguments(frequencies, sizes, metric, values))
  ifelse(expected == 0, NA_real_, 1 - observed / expected)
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
