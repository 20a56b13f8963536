# set_alpha() side by side with the compiled peer icr (the classical
# single-valued alpha in C++, from CRAN) and with the plain vectorised R
# computation of bench/plain-coincidences.R, on coders x units matrices of
# 5 coders with values 1..10 and 10% not coded; then the set-valued and
# grouped targets of the data path. Seconds (elapsed) and cpu seconds are the
# best of five in a fresh R process each (this machine is shared, and its
# times of one call vary by a third from run to run), peak MB that
# process's peak resident memory (bench/measure.R).
#
# Run from the package root: Rscript bench/peers.R [sizes] [parts]
#   sizes  comma-separated unit counts for the single-valued rows (default
#          1e4,1e5,1e6)
#   parts  any of single,long,by,boot (default all)
# icr is looked for in the library paths and in TESSARY_PEER_LIB; rows without
# it say NA.
library(tessary)
source("bench/measure.R")
arguments <- commandArgs(trailingOnly = TRUE)
sizes <- if (length(arguments) >= 1L) as.numeric(strsplit(arguments[1], ",")[[1]]) else 10^(4:6)
parts <- if (length(arguments) >= 2L) strsplit(arguments[2], ",")[[1]] else
  c("single", "long", "by", "boot")
peer_lib <- Sys.getenv("TESSARY_PEER_LIB")
if (nzchar(peer_lib)) .libPaths(c(.libPaths(), peer_lib))
has_icr <- requireNamespace("icr", quietly = TRUE)

single_valued <- function(units) {
  force(units)
  function() {
    m <- matrix(sample.int(10L, 5L * units, TRUE), 5L, units)
    m[stats::runif(length(m)) < 0.1] <- NA
    m
  }
}
# Sets of 1-4 of 30 categories as a long data frame, a row per category,
# 10% of unit-coder cells not coded. A set's categories are a random start
# and steps of a random stride prime to 30, so that some thousands of
# different sets occur.
set_valued_long <- function(units) {
  force(units)
  function() {
    coded <- which(stats::runif(units * 5) >= 0.1)
    size <- sample.int(4L, length(coded), TRUE)
    strides <- c(1L, 7L, 11L, 13L, 17L, 19L, 23L, 29L)
    first <- rep(sample.int(30L, length(coded), TRUE), size)
    stride <- rep(strides[sample.int(8L, length(coded), TRUE)], size)
    data.frame(unit = rep((coded - 1L) %/% 5L + 1L, size),
               coder = rep((coded - 1L) %% 5L + 1L, size),
               value = (first + (sequence(size) - 1L) * stride) %% 30L + 1L)
  }
}
# What each program runs. The closures travel to the child process with their
# environments (not the global one), so each carries what it calls.
plain_alpha <- local({
  source("bench/plain-coincidences.R", local = TRUE)
  plain_alpha
})
program <- function(name, metric, ...) {
  force(metric)
  options <- list(...)
  plain <- plain_alpha
  switch(name,
    tessary = function(data) {
      do.call(tessary::set_alpha, c(list(data, metric, progress = FALSE), options))
    },
    icr = function(data) {
      .libPaths(c(.libPaths(), Sys.getenv("TESSARY_PEER_LIB")))
      icr::krippalpha(data, metric)
    },
    plain = function(data) plain(data, metric))
}
row <- function(label, metric, make, code) {
  result <- measure(make, code, repeats = 5)
  cat(sprintf("%-34s %-9s %9.3f %9.3f %9.0f\n", label, metric, result[["seconds"]],
              result[["cpu_seconds"]], result[["peak_mb"]]))
}
cat(sprintf("%-34s %-9s %9s %9s %9s\n", "study / program", "metric", "seconds", "cpu s",
            "peak MB"))
if ("single" %in% parts) for (units in sizes) for (metric in c("nominal", "interval", "ordinal")) {
  label <- format(units, big.mark = ",", scientific = FALSE)
  make <- single_valued(units)
  row(paste(label, "x 5: tessary"), metric, make, program("tessary", metric))
  if (has_icr) row(paste(label, "x 5: icr"), metric, make, program("icr", metric))
  row(paste(label, "x 5: plain R"), metric, make, program("plain", metric))
}
if ("long" %in% parts) for (metric in c("nominal", "interval")) {
  row("1e6 x 5, sets of 1-4 of 30 (long)", metric, set_valued_long(1e6),
      program("tessary", metric))
}
if ("by" %in% parts) {
  grouped <- local({
    make <- set_valued_long(1e5)
    function() {
      data <- make()
      data$group <- (data$unit - 1L) %/% 50L
      data
    }
  })
  row("by: 2,000 groups of 50 units", "nominal", grouped,
      program("tessary", "nominal", by = "group"))
}
if ("boot" %in% parts) {
  row("1e5 x 5, boot = 1000", "interval", single_valued(1e5),
      program("tessary", "interval", boot = 1000, seed = 1))
}
