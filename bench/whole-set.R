# Seconds (best of 3) and peak memory of the classical alpha over whole sets
# (distance = "masi", "jaccard", "exact") beside the set-valued nominal alpha,
# on studies of 4 coders and 30 categories whose numbers of distinct sets
# grow with the units; and of a MASI fit with 200 bootstrap replicates. The
# MASI and Jaccard distances compare every two distinct sets that share a
# category, so their time grows with the square of the distinct sets.
source("bench/measure.R")

# A function that makes a coders x units matrix of cells such as "3;17":
# each unit has a true set of 1 to 4 categories, which each coder codes with
# its last category dropped (30%) and another one added (30%) now and then.
# The benchmarks run in fresh processes, which get the function with its
# settings.
bench_study <- function(units, coders = 4, categories = 30) {
  function() {
    drawn <- t(replicate(units, sample(categories, 5)))
    size <- sample(4, units, replace = TRUE)
    cells <- vapply(seq_len(coders), function(coder) {
      keep <- col(drawn) <= size - (size > 1 & stats::runif(units) < 0.3) |
        (col(drawn) == 5 & stats::runif(units) < 0.3)
      apply(ifelse(keep, drawn, NA), 1,
            function(set) paste(sort(set[!is.na(set)]), collapse = ";"))
    }, character(units))
    t(cells)
  }
}

fit_with <- function(distance, boot) {
  force(distance)
  force(boot)
  function(cells) set_alpha(cells, distance = distance, boot = boot, seed = 1, progress = FALSE)
}

library(tessary)
cat(sprintf("%7s %9s %-8s %9s %9s %8s\n", "units", "distinct", "distance", "boot", "seconds",
            "peak MB"))
for (units in c(1000, 5000, 20000)) {
  make <- bench_study(units)
  set.seed(1)
  distinct <- set_alpha(make(), distance = "exact", progress = FALSE)$distinct_sets
  runs <- list(list("set", 0), list("exact", 0), list("jaccard", 0), list("masi", 0),
               list("masi", 200))
  for (run in runs) {
    if (run[[2]] > 0 && units > 5000) next
    result <- measure(make, fit_with(run[[1]], run[[2]]), timeout = 600)
    cat(sprintf("%7d %9d %-8s %9d %9.2f %8.0f\n", units, distinct, run[[1]], run[[2]],
                result[["seconds"]], result[["peak_mb"]]))
  }
}
