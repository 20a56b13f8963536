# Seconds (best of 3) and peak memory of set_alpha() from the data as users
# hold it to the coefficient, on studies of the sizes that annotation projects
# produce, against the targets of the whole-study data path. Each study runs
# in a fresh R process, so that the peak resident memory is its own.
# Run from the package root: Rscript bench/data-path.R
library(tessary)

# A long data frame: `units` units, `coders` coders, each coded unit-coder a
# set of `sizes` categories (drawn uniformly) out of `categories`; `missing`
# is the share of unit-coder cells not coded.
long_study <- function(units, coders, categories, sizes = 1L, missing = 0) {
  cells <- units * coders
  coded <- which(stats::runif(cells) >= missing)
  size <- if (length(sizes) == 1L) rep(sizes, length(coded)) else sample(sizes, length(coded), TRUE)
  # Distinct categories within a set: a random start and a random step prime
  # to the number of categories.
  steps <- Filter(function(step) all(step %% 2:step != 0 | categories %% 2:step != 0),
                  seq_len(categories - 1L))
  start <- rep(sample.int(categories, length(coded), TRUE), size)
  step <- rep(steps[sample.int(length(steps), length(coded), TRUE)], size)
  position <- sequence(size) - 1L
  data.frame(unit = rep((coded - 1L) %/% coders + 1L, size),
             coder = rep((coded - 1L) %% coders + 1L, size),
             value = (start - 1L + position * step) %% categories + 1L)
}

source("bench/measure.R")

# The closures travel to the child process with their environments, so each
# carries what it calls.
generator <- function(...) {
  arguments <- list(...)
  make <- long_study
  function() do.call(make, arguments)
}
alpha_of <- function(metric, boot = 0, levels = NULL) {
  force(metric)
  function(data) set_alpha(data, metric, boot = boot, seed = 1, levels = levels,
                           progress = FALSE)
}

cases <- list(
  list("1,000 x 5, one of 10", generator(1000, 5, 10), alpha_of("nominal"), NA),
  list("100,000 x 5, one of 10, 10% missing", generator(1e5, 5, 10, missing = 0.1),
       alpha_of("nominal"), 0.5),
  list("100,000 x 5, one of 10, 10% missing", generator(1e5, 5, 10, missing = 0.1),
       alpha_of("interval"), 0.5),
  list("100,000 x 4, sets of 1-4 of 30", generator(1e5, 4, 30, 1:4), alpha_of("nominal"), 2),
  list("100,000 x 4, sets of 1-4 of 30", generator(1e5, 4, 30, 1:4), alpha_of("interval"), 4),
  list("200 x 5, one of 10, boot = 1000", generator(200, 5, 10), alpha_of("nominal", 1000), 0.3),
  list("200 x 5, one of 10, boot = 1000", generator(200, 5, 10), alpha_of("interval", 1000),
       0.6),
  list("20,000 x 4, sets of 1-4 of 30, boot = 1000", generator(2e4, 4, 30, 1:4),
       alpha_of("nominal", 1000), 20),
  list("20,000 x 4, sets of 1-4 of 30, boot = 1000", generator(2e4, 4, 30, 1:4),
       alpha_of("interval", 1000), 20),
  list("200 x 4, one of 10,000 declared levels", generator(200, 4, 10),
       alpha_of("nominal", levels = 1:10000), NA),
  list("200 x 4, one of 10,000 declared levels", generator(200, 4, 10),
       alpha_of("ordinal", levels = 1:10000), NA),
  list("news_topics", function() news_topics,
       function(data) set_alpha(data, unit = "article", value = "topic", progress = FALSE),
       0.02)
)

cat(sprintf("%-44s %-9s %9s %9s %9s\n", "study", "metric", "seconds", "target", "peak MB"))
for (case in cases) {
  metric <- if (identical(environment(case[[3]]), globalenv())) "nominal" else
    get0("metric", environment(case[[3]]), inherits = FALSE, ifnotfound = "nominal")
  result <- measure(case[[2]], case[[3]])
  cat(sprintf("%-44s %-9s %9.3f %9s %9.0f\n", case[[1]], metric, result[["seconds"]],
              if (is.na(case[[4]])) "" else format(case[[4]]), result[["peak_mb"]]))
}
