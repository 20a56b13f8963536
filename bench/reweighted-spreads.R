# The two ways the ordinal spreads of reweighted studies (bootstrap
# replicates, the studies without a coder) are formed: from the cell terms
# that every pair of sets compares, shared by all studies, or from each
# study's own positions and the sets' means and variances. The cell terms are
# much the faster way where they fit; on large sets of many ordered
# categories they would not fit in memory, and the second way is what keeps
# such a study computable. For each study: the numbers the cell terms would
# hold, then seconds and peak MB of set_alpha(boot = 100) with the default
# limit (tessary.max_cells) and with a limit that the cell terms do not fit.
#
# Run from the package root: Rscript bench/reweighted-spreads.R
library(tessary)
source("bench/measure.R")

ordinal_sets <- function(units, size, categories) {
  force(units)
  force(size)
  force(categories)
  function() {
    cells <- vapply(seq_len(4 * units), function(i) {
      paste(sort(sample.int(categories, size)), collapse = ";")
    }, "")
    matrix(cells, 4L)
  }
}
run <- function(label, make, limit) {
  force(limit)
  code <- function(data) {
    if (!is.null(limit)) options(tessary.max_cells = limit)
    tessary::set_alpha(data, "ordinal", boot = 100, seed = 1, progress = FALSE)
  }
  result <- measure(make, code, timeout = 1800)
  cat(sprintf("%-44s %9.2f %9.0f\n", label, result[["seconds"]], result[["peak_mb"]]))
}
cat(sprintf("%-44s %9s %9s\n", "study / way", "seconds", "peak MB"))
for (study in list(list(units = 2000, size = 10, categories = 40),
                   list(units = 5000, size = 30, categories = 100))) {
  # Six pairs of sets per unit of four coders, each of size^2 element pairs;
  # some 32 numbers each.
  cells <- 32 * 6 * study$units * study$size^2
  label <- sprintf("%s units x 4, sets of %s of %s", format(study$units, big.mark = ","),
                   study$size, study$categories)
  cat(sprintf("%s: cell terms would hold %.3g numbers (%.1f GB)\n", label, cells,
              cells * 8 / 1e9))
  make <- ordinal_sets(study$units, study$size, study$categories)
  if (cells <= getOption("tessary.max_cells", 2^28)) run("  cell terms", make, NULL)
  run("  own positions", make, cells / 2)
}
