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

# Fewer defined replicates than this are too few for a percentile interval:
# its bounds rest on a handful of draws.
few_replicates <- 100L

# Runs `boot` replicates over the pairable units of `measured` (from
# measured_study()), their expected disagreements by the method planned for
# all of them, and summarises them (see resampled_alpha()).
# `method` ("auto" by the estimated cost of all replicates), `threads` and
# `progress` (NULL: shown for long work in interactive sessions) are those of
# set_alpha().
bootstrap_alpha <- function(measured, boot, conf_level, thresholds, seed, progress,
                            method, threads = NULL) {
  plan <- planned_method(measured$counts, measured$metric, measured$values, method, boot)
  method <- plan$method
  progress <- resolve_progress(progress, plan$seconds[[method]])
  chunk_max <- if (progress) {
    progress_chunk(boot, planned_method(measured$counts, measured$metric, measured$values, method,
                                        1L)$seconds[[method]], plan$seconds[[method]])
  } else {
    boot
  }
  resampled_alpha(measured, boot, conf_level, thresholds, seed, progress, method,
                  study_expected(measured, method, threads), chunk_max)
}

# Runs `boot` replicates over the pairable units of `measured` (from
# measured_study() or whole_set_study()), whose expected disagreements
# `expected` computes (see sums_alphas()), and summarises them. Returns a
# list:
#   replicates  alpha of every replicate, NA where it is undefined;
#   undefined   how many replicates are undefined (the resampled sets do not
#               vary, so the expected disagreement is 0);
#   conf_level, interval  the level and the percentile interval of the
#               defined replicates;
#   std_error   the standard deviation of the defined replicates, the
#               bootstrap standard error of alpha;
#   below       the share of the defined replicates below each of
#               `thresholds`, named by threshold;
#   units       the number of units resampled;
#   seed        the seed given, or NULL;
#   random_state  the state of the random number generator when the
#               resampling began, from which replay_resamples() draws the
#               same units again;
#   method      how the replicates' expected disagreements were computed,
#               `method`.
# `progress` says whether a progress bar shows; a chunk of replicates holds
# at most `chunk_max` (see resample_units()).
resampled_alpha <- function(measured, boot, conf_level, thresholds, seed, progress, method,
                            expected, chunk_max = boot) {
  replicates <- function() replicate_alphas(measured, boot, progress, expected, chunk_max)
  drawn <- with_seed(seed, list(random_state = random_state(), replicates = replicates()))
  replicates_summary(drawn$replicates, conf_level, thresholds, length(measured$sets$units), seed,
                     drawn$random_state, method)
}

# The list of resampled_alpha() from the alphas of the `replicates` (NA where
# undefined), drawn over `units` units from `random_state`.
replicates_summary <- function(replicates, conf_level, thresholds, units, seed, random_state,
                               method) {
  defined <- replicates[!is.na(replicates)]
  if (length(defined) < few_replicates) {
    warn("tessary_few_replicates_warning",
         sprintf(paste("only %d defined bootstrap replicate%s stand%s behind the interval,",
                       "too few for its bounds to mean much; use boot = 1000 or more"),
                 length(defined), if (length(defined) == 1L) "" else "s",
                 if (length(defined) == 1L) "s" else ""))
  }
  below <- colMeans(outer(defined, thresholds, "<"))
  names(below) <- thresholds
  list(replicates = replicates, undefined = sum(is.na(replicates)),
       conf_level = conf_level, interval = percentile_interval(replicates, conf_level),
       std_error = if (length(defined) > 1L) stats::sd(defined) else NA_real_,
       below = below, units = units, seed = seed, random_state = random_state,
       method = method)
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
# of a resample that holds it once: the sums of weighted_sums() with one row
# per unit, each unit's pairs weighted as in the whole study, as product terms
# (see product_terms()).
unit_terms <- function(measured) {
  sets <- measured$sets
  pairs <- measured$pairs
  units <- length(sets$units)
  product_terms(weighted_sums(
    measured,
    Matrix::sparseMatrix(i = seq_along(pairs$unit), j = pairs$unit, x = pair_weights(measured),
                         dims = c(length(pairs$unit), units)),
    Matrix::sparseMatrix(i = seq_along(sets$unit), j = sets$unit, x = 1,
                         dims = c(length(sets$unit), units))))
}

# Alpha of `boot` replicates, each a draw with replacement of as many units as
# there are pairable units, as matrix products of the units' multiplicities
# with their terms, in chunks of at most `chunk_max` replicates; `expected`
# computes their expected disagreements.
replicate_alphas <- function(measured, boot, progress, expected, chunk_max = boot) {
  terms <- unit_terms(measured)
  alphas <- resample_units(unit_profiles(measured$sets), boot, progress, function(multiplicity) {
    chunk_alphas(multiplicity, terms, measured, expected)
  }, replicate_width(measured), chunk_max)
  unlist(alphas)
}

# The most replicates in a chunk when progress is shown, where the bar moves
# once a chunk: as many chunks as the estimated seconds allow, up to 100, so
# long as what every chunk repeats (the fixed cost of a batch of expected
# disagreements, the estimate of one replicate less its share of the
# estimate of all `boot`) adds at most a twentieth to the time.
progress_chunk <- function(boot, seconds_one, seconds_all) {
  fixed <- seconds_one - (seconds_all - seconds_one) / max(1, boot - 1)
  chunks <- if (fixed > 0) floor(seconds_all / 20 / fixed) else 100
  ceiling(boot / min(100, max(1, chunks)))
}

# The estimated seconds of a bootstrap of `boot` replicates of `fit` (a
# "set_alpha" fit) with `method` "auto": the expected disagreements of the
# replicates as the bootstrap plans them (planned_method()) and the
# resampling of the pairable sets.
bootstrap_seconds <- function(fit, boot) {
  active <- active_values(fit$frequencies)
  counts <- list(frequencies = unname(fit$frequencies[active]), size_counts = unname(fit$sizes))
  plan <- planned_method(counts, metric_of(fit$metric), fit$study$values[active], "auto", boot)
  plan$seconds[[plan$method]] + resample_seconds(fit$pairable_sets, boot)
}

# How many numbers the sums of one resample hold per study, beyond the units'
# multiplicities: the weights of every pair where the ordinal spreads are
# computed for each resample (see reweighted_spreads()), else none to speak of.
replicate_width <- function(measured) {
  per_resample <- measured$metric$reweighted == "recomputed" && is.null(measured$cell_terms)
  if (per_resample) length(measured$pairs$first) else 0L
}

# Draws `boot` resamples of the pairable units with replacement, as many as
# there are, and returns `compute()` of each chunk of resamples, as a list:
# `compute` gets the units x resamples matrix of how often each resample drew
# each unit. `profile` is the profile of every unit (see unit_profiles()). The
# chunks bound the memory, with `width` more numbers per resample than its
# units (see replicate_width()), hold at most `chunk_max` resamples, and are
# drawn one after the other from one stream, as single resamples would be;
# replaying the same stream gives the same resamples whatever the chunks.
# Chunks of about a million numbers (8 MB) are reused by the memory
# allocator from one chunk to the next, where larger ones cost fresh memory
# each time.
#
# With progress shown, the option tessary.bootstrap_progress, when it is a
# function, is also called with the replicates done and `boot` after each
# chunk: the agreement app's bootstrap process counts its replicates so.
resample_units <- function(profile, boot, progress, compute, width = 0, chunk_max = boot) {
  units <- length(profile)
  chunk <- max(1L, min(boot, chunk_max, floor(2^20 / (units + width))))
  if (progress) {
    bar <- utils::txtProgressBar(max = boot, style = 3)
    on.exit(close(bar))
    hook <- getOption("tessary.bootstrap_progress")
  }
  lapply(seq(1L, boot, by = chunk), function(first) {
    resamples <- min(chunk, boot - first + 1L)
    result <- compute(draw_multiplicities(profile, resamples))
    if (progress) {
      utils::setTxtProgressBar(bar, first - 1L + resamples)
      if (is.function(hook)) hook(first - 1L + resamples, boot)
    }
    result
  })
}

# How often each of `resamples` draws with replacement of as many units as
# `profile` lists holds each unit: a units x resamples matrix of counts, each
# column a multinomial draw. Units of one profile are coded alike, so they add
# the same terms to every sum a resample makes (for the fit and for its
# diagnostics): a resample needs only how often it draws each profile, a
# multinomial draw over the profiles weighted by their units, whose count is
# given to the first unit of the profile. That costs some binomial draws per
# profile instead of a draw per unit; where the profiles are not much fewer
# than the units, the units themselves are drawn (sample.int()), and each
# resample's draws are counted on their own, so that its counts stay in the
# processor's cache (counting a whole chunk's draws at once scatters them
# over the chunk's matrix and takes a third longer). Either way each
# resample reads the random number stream after the one before it.
draw_multiplicities <- function(profile, resamples) {
  units <- length(profile)
  profiles <- max(0L, profile)
  if (profiles > units / 4) {
    counts <- vapply(seq_len(resamples), function(resample) {
      tabulate(sample.int(units, units, replace = TRUE), units)
    }, integer(units))
    dim(counts) <- c(units, resamples)
    return(counts)
  }
  counts <- matrix(0L, units, resamples)
  counts[match(seq_len(profiles), profile), ] <-
    stats::rmultinom(resamples, units, tabulate(profile, profiles))
  counts
}

# `compute()` of the chunks of the bootstrap of `fit` again (see
# resample_units()), from the generator state its resampling began with; the
# caller's random number stream is left as it was. `width` is as for
# resample_units().
replay_resamples <- function(fit, compute, width = 0) {
  bootstrap <- fit$bootstrap
  resamples_from(bootstrap$random_state, unit_profiles(pairable_unit_sets(fit$study)),
                 length(bootstrap$replicates), compute, width)
}

# `compute()` of the chunks of `boot` resamples of units of `profile` (see
# resample_units()) drawn from the generator state `random_state`, leaving
# the caller's random number stream as it was.
resamples_from <- function(random_state, profile, boot, compute, width = 0) {
  with_random_state(function() assign(".Random.seed", random_state, envir = globalenv()),
                    resample_units(profile, boot, FALSE, compute, width))
}

# Alpha of the replicates whose unit multiplicities are the columns of
# `multiplicity`, from the unit terms of unit_terms(); NA where the expected
# disagreement is 0. `expected` computes the expected disagreements (see
# study_expected()).
chunk_alphas <- function(multiplicity, terms, measured, expected) {
  sums_alphas(replicate_sums(multiplicity, terms), measured, expected)
}

# The unit terms of the sums of weighted_sums() (a list of units x columns
# matrices, one per kind of sum) bound into one matrix for the products with
# the unit multiplicities of the resamples (see replicate_sums()), with the
# kind of sum of each column (`parts`). The terms are kept dense and
# transposed (one row per column of the sums, one column per unit) where at
# least half of them are not 0 and they stay within 2^24 numbers, else
# sparse (units x columns): per number it holds, a sparse product costs
# about twice what a dense one costs per cell (which also skips the units a
# resample did not draw), as bench/bootstrap.R measures.
product_terms <- function(sums) {
  terms <- do.call(cbind, lapply(sums, methods::as, "CsparseMatrix"))
  cells <- as.double(nrow(terms)) * ncol(terms)
  dense <- cells <= 2^24 && length(terms@x) >= cells / 2
  list(dense = dense, terms = if (dense) t(as.matrix(terms)) else terms,
       parts = rep(names(sums), vapply(sums, ncol, 1L)))
}

# The sums of the replicates whose unit multiplicities are the columns of
# `multiplicity`, from the unit terms of product_terms(): a list like that of
# weighted_sums() with one row per replicate, each a dense matrix. One
# product serves every kind of sum.
replicate_sums <- function(multiplicity, terms) {
  products <- if (terms$dense) {
    terms$terms %*% multiplicity
  } else {
    as.matrix(Matrix::crossprod(terms$terms, multiplicity))
  }
  lapply(split(seq_along(terms$parts), factor(terms$parts, unique(terms$parts))),
         function(rows) t(products[rows, , drop = FALSE]))
}

# The state of the random number generator, which the session gets now if it
# has none yet (as its first draw would give it), so that the draws that
# follow can be replayed.
random_state <- function() {
  if (!exists(".Random.seed", envir = globalenv(), inherits = FALSE)) set.seed(NULL)
  get(".Random.seed", envir = globalenv(), inherits = FALSE)
}

# Evaluates `code` with the random number generator seeded by `seed`, then
# puts the caller's generator state back as it was, including its absence
# and its kind. A seed draws with R's default kinds of generator whatever
# RNGkind() the session set, so that it gives the same replicates anywhere.
# With `seed` NULL the code draws from the caller's stream as it stands.
with_seed <- function(seed, code) {
  if (is.null(seed)) return(code)
  with_random_state(function() {
    set.seed(seed, kind = "Mersenne-Twister", normal.kind = "Inversion",
             sample.kind = "Rejection")
  }, code)
}

# Evaluates `code` after `start()` has set the random number generator, then
# puts the caller's generator state back as it was, including its absence.
with_random_state <- function(start, code) {
  had_state <- exists(".Random.seed", envir = globalenv(), inherits = FALSE)
  if (had_state) saved <- get(".Random.seed", envir = globalenv(), inherits = FALSE)
  on.exit(if (had_state) {
    assign(".Random.seed", saved, envir = globalenv())
  } else {
    rm(".Random.seed", envir = globalenv())
  })
  start()
  code
}

