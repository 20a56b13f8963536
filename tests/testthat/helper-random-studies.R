# Random set-valued studies for identities that every correct result
# satisfies: the coders x units matrices of random_cells() (see
# helper-coding-data.R), with cells such as "1;4", "" (the empty set) and NA
# (not coded).

# The categories of the random studies: numbers, so that every metric reads
# them, unevenly spaced, so that the interval and ratio differences vary.
random_categories <- c(0, 1, 2.5, 4, 10)

# The cells of random_cells() with categories 1..5 written as the numbers of
# `random_categories`, coders named A, B, ... and units u1, u2, ...
random_study_cells <- function(seed, coders, units = 12) {
  cells <- with_seed(seed, random_cells(coders, units, length(random_categories)))
  cells[] <- vapply(cells, function(cell) {
    if (is.na(cell) || cell == "") return(cell)
    paste(random_categories[as.integer(strsplit(cell, ";")[[1]])], collapse = ";")
  }, "")
  dimnames(cells) <- list(LETTERS[seq_len(coders)], paste0("u", seq_len(units)))
  cells
}

# The random studies that the identities are checked on: a few seeds for each
# metric, with four coders and with three.
random_fits <- function(metric, seeds = 1:3) {
  lapply(seeds, function(seed) {
    cells <- random_study_cells(seed, coders = 3 + seed %% 2)
    list(cells = cells, fit = quiet_alpha(cells, metric, levels = random_categories))
  })
}

# The alpha of `cells` as set_alpha() gives it, NA where it is undefined
# (no pairable unit, or no variation).
alpha_or_na <- function(cells, metric, levels = random_categories) {
  if (!any(colSums(!is.na(cells)) >= 2)) return(NA_real_)
  suppressWarnings(quiet_alpha(cells, metric, levels = levels)$alpha)
}

metrics <- c("nominal", "ordinal", "interval", "ratio")
