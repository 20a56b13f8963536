# Seconds for the reliability of a whole codebook in one call: set_alpha()
# with `by` on a long file of 12 variables, each coded on 2,000 units by 4
# coders, with 1000 bootstrap replicates per variable. Six variables are sets
# of 1 to 3 of 8 nominal categories (topics, frames, actors), three an
# ordinal scale of 5 points, two an interval score of 0 to 10 and one a ratio
# count. Best of 3 runs, with the time of the point estimates alone beside it.
# Run with: Rscript bench/codebook.R
library(tessary)

set.seed(1)
units <- 2000
coders <- 4

# The long rows of one variable: each unit has a "true" coding; each coder
# gives it, or with probability `noise` a random coding instead.
variable_rows <- function(name, truth, random, sizes, noise = 0.25) {
  n <- units * coders
  unit <- rep(seq_len(units), each = coders)
  coded <- ifelse(runif(n) < noise, random(n), truth[unit])
  size <- sizes(n)
  # Every cell holds its coding and, for set variables, further categories.
  cell <- rep.int(seq_len(n), size)
  value <- coded[cell]
  extra <- sequence(size) > 1L
  value[extra] <- random(sum(extra))
  rows <- data.frame(unit = unit[cell], coder = LETTERS[rep(seq_len(coders), units)][cell],
                     variable = name, value = value)
  rows[!duplicated(rows[c("unit", "coder", "value")]), ]
}

one <- function(n) rep(1L, n)
codebook <- do.call(rbind, c(
  lapply(sprintf("set%d", 1:6), function(name) {
    variable_rows(name, sample(8, units, TRUE), function(n) sample(8, n, TRUE),
                  function(n) sample(3, n, TRUE, prob = c(0.5, 0.35, 0.15)))
  }),
  lapply(sprintf("scale%d", 1:3), function(name) {
    variable_rows(name, sample(5, units, TRUE), function(n) sample(5, n, TRUE), one)
  }),
  lapply(sprintf("score%d", 1:2), function(name) {
    variable_rows(name, sample(0:10, units, TRUE), function(n) sample(0:10, n, TRUE), one)
  }),
  list(variable_rows("count", rpois(units, 4), function(n) rpois(n, 4), one))))
metric <- c(scale1 = "ordinal", scale2 = "ordinal", scale3 = "ordinal",
            score1 = "interval", score2 = "interval", count = "ratio", "nominal")

# The least elapsed seconds of `runs` calls of `run()`.
best_of <- function(runs, run) {
  min(vapply(seq_len(runs), function(i) system.time(run())[["elapsed"]], 0))
}

cat(sprintf("%d rows: %d variables x %d units x %d coders\n", nrow(codebook),
            length(unique(codebook$variable)), units, coders))
point <- best_of(3, function() set_alpha(codebook, metric, by = "variable", progress = FALSE))
boot <- best_of(3, function() {
  set_alpha(codebook, metric, by = "variable", boot = 1000, seed = 1, progress = FALSE)
})
fits <- set_alpha(codebook, metric, by = "variable", boot = 1000, seed = 1, progress = FALSE)
print(fits)
cat(sprintf("\npoint estimates: %.2f s; with 1000 replicates each: %.2f s (best of 3)\n",
            point, boot))
