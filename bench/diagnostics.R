# Seconds (best of 3) of the diagnostics of a 20,000-unit study with 4 coders
# and 30 categories (sets of 1 to 4 categories), for the nominal and the
# ordinal metric; and of category_agreement() with 1000 bootstrap replicates
# of news_topics, whose intervals replay the bootstrap's draws.
library(tessary)

set.seed(1)

# A coders x units matrix of cells such as "3;17": each unit has a true set of
# 1 to 4 categories, which each coder codes with its last category dropped
# (30%) and another one added (30%) now and then.
bench_study <- function(units = 20000, coders = 4, categories = 30) {
  drawn <- t(replicate(units, sample(categories, 5)))
  size <- sample(4, units, replace = TRUE)
  cells <- vapply(seq_len(coders), function(coder) {
    keep <- col(drawn) <= size - (size > 1 & stats::runif(units) < 0.3) |
      (col(drawn) == 5 & stats::runif(units) < 0.3)
    apply(ifelse(keep, drawn, NA), 1, function(set) paste(sort(set[!is.na(set)]), collapse = ";"))
  }, character(units))
  t(cells)
}

best_seconds <- function(run, times = 3) {
  min(vapply(seq_len(times), function(time) system.time(run())[["elapsed"]], numeric(1)))
}

study <- bench_study()
diagnostics <- list(
  category_agreement = function(fit) category_agreement(fit),
  coder_agreement = function(fit) coder_agreement(fit),
  "coder_agreement(pairs)" = function(fit) coder_agreement(fit, pairs = TRUE),
  unit_disagreement = function(fit) unit_disagreement(fit),
  coincidences = function(fit) coincidences(fit))
cat("20,000 units x 4 coders, 30 categories: seconds, best of 3\n")
cat(sprintf("%-24s %10s %10s\n", "diagnostic", "nominal", "ordinal"))
fits <- lapply(c(nominal = "nominal", ordinal = "ordinal"), function(metric) {
  set_alpha(study, metric, levels = 1:30, progress = FALSE)
})
seconds <- vapply(diagnostics, function(diagnostic) {
  vapply(fits, function(fit) best_seconds(function() diagnostic(fit)), numeric(1))
}, numeric(2))
for (name in names(diagnostics)) {
  cat(sprintf("%-24s %10.3f %10.3f\n", name, seconds["nominal", name], seconds["ordinal", name]))
}
cat(sprintf("%-24s %10.3f %10.3f   (target under 5)\n", "all", sum(seconds["nominal", ]),
            sum(seconds["ordinal", ])))

fit <- set_alpha(news_topics, unit = "article", value = "topic", boot = 1000, seed = 1,
                 progress = FALSE)
cat(sprintf("\nnews_topics, 1000 bootstrap replicates: category_agreement() %.3f s (target under 2)\n",
            best_seconds(function() category_agreement(fit))))
