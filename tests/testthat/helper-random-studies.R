# Random set-valued studies for identities that every correct result
# satisfies: coders x units matrices of cells such as "1;4", "" (the empty
# set) and NA (not coded).

# The categories of the random studies: numbers, so that every metric reads
# them, unevenly spaced, so that the interval and ratio differences vary.
random_categories <- c(0, 1, 2.5, 4, 10)

# Each unit has a true set of 0 to 3 categories; each coder skips the unit
# with probability `missing`, else codes the true set with a category dropped
# or added now and then.
random_cells <- function(seed, coders = 4, units = 12, missing = 0.2) {
  with_seed(seed, {
    cells <- matrix(NA_character_, coders, units,
                    dimnames = list(LETTERS[seq_len(coders)], paste0("u", seq_len(units))))
    for (u in seq_len(units)) {
      truth <- sample(random_categories, sample(0:3, 1))
      for (k in seq_len(coders)) {
        if (runif(1) < missing) next
        set <- truth
        if (length(set) && runif(1) < 0.3) set <- set[-sample(length(set), 1)]
        if (runif(1) < 0.3) set <- union(set, sample(random_categories, 1))
        cells[k, u] <- paste(sort(set), collapse = ";")
      }
    }
    cells
  })
}

# The random studies that the identities are checked on: a few seeds for each
# metric, with four coders and with three.
random_fits <- function(metric, seeds = 1:3) {
  lapply(seeds, function(seed) {
    cells <- random_cells(seed, coders = 3 + seed %% 2)
    list(cells = cells, fit = quiet_alpha(cells, metric, levels = random_categories))
  })
}

# The alpha of `cells` as set_alpha() gives it, NA where it is undefined
# (fewer than two pairable sets, or no variation).
alpha_or_na <- function(cells, metric, levels = random_categories) {
  if (sum(colSums(!is.na(cells)) >= 2) == 0) return(NA_real_)
  suppressWarnings(quiet_alpha(cells, metric, levels = levels)$alpha)
}

metrics <- c("nominal", "ordinal", "interval", "ratio")
