# Seconds for set_alpha() with 1000 bootstrap replicates on a study of 60
# units, 3 coders and 20 categories (sets of 0 to 4 categories, every unit
# coded by all three coders), for each metric; and the seconds of the point
# estimate alone, by the polynomial method, for comparison.
library(tessary)

set.seed(1)

bench_study <- function(units = 60, coders = 3, categories = 20) {
  cells <- matrix(NA_character_, coders, units)
  # Coders mostly agree: each codes the unit's "true" set with a category
  # dropped or added now and then.
  for (u in seq_len(units)) {
    truth <- sample(categories, sample(1:3, 1))
    for (k in seq_len(coders)) {
      set <- truth
      if (runif(1) < 0.3) set <- set[-sample(length(set), 1)]
      if (runif(1) < 0.3) set <- union(set, sample(categories, 1))
      cells[k, u] <- paste(sort(set), collapse = ";")
    }
  }
  cells
}

seconds <- function(expr) system.time(expr)[["elapsed"]]

study <- bench_study()
cat(sprintf("%-9s %8s %12s %14s %10s\n", "metric", "alpha", "point s", "1000 boot s",
            "undefined"))
for (metric in c("nominal", "ordinal", "interval", "ratio")) {
  point_seconds <- seconds(point <- set_alpha(study, metric, levels = 1:20,
                                              method = "polynomial", progress = FALSE))
  boot_seconds <- seconds(fit <- set_alpha(study, metric, levels = 1:20, method = "polynomial",
                                           boot = 1000, seed = 1, progress = FALSE))
  cat(sprintf("%-9s %8.4f %12.3f %14.3f %10d\n", metric, fit$alpha, point_seconds,
              boot_seconds, fit$bootstrap$undefined))
}

# The estimate by which the app plans a bootstrap (tessary:::bootstrap_seconds():
# the expected disagreements as the bootstrap plans them and the resampling of
# the pairable sets) beside the measured seconds, for many units with few
# categories, where the resampling dominates, and for few units with sets of
# many categories, where the expected disagreements do.
cat(sprintf("\n%-38s %6s %12s %12s\n", "study", "boot", "estimated s", "measured s"))
long_study <- function(units, set_size, categories) {
  cells <- expand.grid(unit = seq_len(units), coder = c("A", "B", "C"))
  cells$value <- replicate(nrow(cells),
                           paste(sample(categories, set_size), collapse = ";"))
  cells
}
for (setting in list(c(20000, 1, 5, 200), c(100000, 1, 5, 100), c(20, 30, 1000, 20),
                     c(20, 50, 2000, 10))) {
  cells <- long_study(setting[1], setting[2], setting[3])
  boot <- setting[4]
  point_seconds <- seconds(fit <- set_alpha(cells, progress = FALSE))
  booted <- seconds(suppressWarnings(set_alpha(cells, boot = boot, progress = FALSE)))
  cat(sprintf("%-38s %6d %12.2f %12.2f\n",
              sprintf("%d units, sets of %d of %d", setting[1], setting[2], setting[3]), boot,
              tessary:::bootstrap_seconds(fit, boot), booted - point_seconds))
}

# The products of the resamples' unit multiplicities with the unit terms
# (tessary:::replicate_sums()), dense and sparse, for one chunk of resamples
# (about 2^20 multiplicities), on unit terms that hold numbers in a large
# share of their cells (few categories) and in a small one (sets of one or
# two of many categories). product_terms() takes the dense form when the
# share is at least a half, where the two cost about the same.
cat(sprintf("\n%-40s %8s %10s %10s\n", "unit terms", "share", "dense s", "sparse s"))
product_forms <- function(measured) {
  terms <- tessary:::unit_terms(measured)
  sparse <- if (terms$dense) Matrix::Matrix(t(terms$terms), sparse = TRUE) else terms$terms
  sparse <- methods::as(sparse, "CsparseMatrix")
  list(dense = list(dense = TRUE, terms = t(as.matrix(sparse)), parts = terms$parts),
       sparse = list(dense = FALSE, terms = sparse, parts = terms$parts),
       share = length(sparse@x) / prod(dim(sparse)))
}
for (setting in list(list("1e5 units x 3, values 1..10", "interval", 1e5, 10, 1),
                     list("2e4 units x 3, sets of 1-3 of 12", "nominal", 2e4, 12, 3),
                     list("2e4 units x 3, sets of 1-2 of 60", "nominal", 2e4, 60, 2))) {
  units <- setting[[3]]
  cells <- matrix(vapply(seq_len(units * 3), function(i) {
    paste(sample(setting[[4]], sample(setting[[5]], 1)), collapse = ";")
  }, ""), 3)
  metric <- setting[[2]]
  study <- tessary:::reliability_data(cells, metric, "unit", "coder", "value",
                                      seq_len(setting[[4]]), ";", NULL, NULL)
  forms <- product_forms(tessary:::measured_study(study, tessary:::metric_of(metric)))
  # Every unit a profile of its own: the units drawn one by one.
  multiplicity <- tessary:::draw_multiplicities(seq_len(ncol(cells)), floor(2^20 / ncol(cells)))
  best <- function(form) {
    min(replicate(5, seconds(tessary:::replicate_sums(multiplicity, form))))
  }
  cat(sprintf("%-40s %8.3f %10.4f %10.4f\n", setting[[1]], forms$share, best(forms$dense),
              best(forms$sparse)))
}
