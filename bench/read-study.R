# Seconds and peak memory of reading coding data into the flat study alone
# (reliability_data(), nominal), each input in a fresh R process, as
# bench/measure.R measures (best of three, peak resident MB of that process),
# with the processor seconds beside the elapsed ones: on a shared machine the
# elapsed time also counts waiting for a core.
#   - a 5 coders x 1e6 units matrix of values 1..10, 10% not coded;
#   - the long data frame of bench/peers.R's set_valued_long(1e6): 11.2
#     million rows, a row per category of sets of 1-4 of 30 categories, 10%
#     of cells not coded, in unit and coder order (the categories of a set
#     are not in order); the same with the unit, coder and category as
#     strings, and the same with the rows shuffled;
#   - a 5 x 1e4 matrix, whose time is the fixed cost of a call: seconds per
#     call over 50 calls.
#
# Run from the package root: Rscript bench/read-study.R [parts]
#   parts  any of matrix,long,strings,shuffled,small (default all)
library(tessary)
arguments <- commandArgs(trailingOnly = TRUE)
parts <- if (length(arguments)) strsplit(arguments[1], ",")[[1]] else
  c("matrix", "long", "strings", "shuffled", "small")

single_valued <- function(units) {
  force(units)
  function() {
    m <- matrix(sample.int(10L, 5L * units, TRUE), 5L, units)
    m[stats::runif(length(m)) < 0.1] <- NA
    m
  }
}
set_valued_long <- function(units, as_text = FALSE, shuffled = FALSE) {
  force(units)
  function() {
    coded <- which(stats::runif(units * 5) >= 0.1)
    size <- sample.int(4L, length(coded), TRUE)
    first <- rep(sample.int(30L, length(coded), TRUE), size)
    data <- data.frame(unit = rep((coded - 1L) %/% 5L + 1L, size),
                       coder = rep((coded - 1L) %% 5L + 1L, size),
                       value = (first + sequence(size) * 7L) %% 30L + 1L)
    rm(coded, size, first)
    if (as_text) {
      data$unit <- sprintf("u%07d", seq_len(units))[data$unit]
      data$coder <- sprintf("coder%d", 1:5)[data$coder]
      data$value <- sprintf("topic%02d", 1:30)[data$value]
    }
    if (shuffled) {
      rows <- sample.int(nrow(data))
      data[] <- lapply(data, function(column) column[rows])
    }
    data
  }
}
read_study <- function(data) invisible(tessary:::reliability_data(data, "nominal"))
read_study_50 <- function(data) for (i in 1:50) tessary:::reliability_data(data, "nominal")

source("bench/measure.R")
row <- function(label, make, code, calls = 1) {
  result <- measure(make, code)
  cat(sprintf("%-44s %9.4f %9.4f %9.0f\n", label, result[["seconds"]] / calls,
              result[["cpu_seconds"]] / calls, result[["peak_mb"]]))
}
cat(sprintf("%-44s %9s %9s %9s\n", "input", "elapsed", "cpu", "peak MB"))
if ("matrix" %in% parts) row("matrix 5 x 1e6, values 1..10", single_valued(1e6), read_study)
if ("long" %in% parts) row("long 11.2M rows, integers", set_valued_long(1e6), read_study)
if ("strings" %in% parts) {
  row("long 11.2M rows, strings", set_valued_long(1e6, as_text = TRUE), read_study)
}
if ("shuffled" %in% parts) {
  row("long 11.2M rows, integers, shuffled", set_valued_long(1e6, shuffled = TRUE), read_study)
}
if ("small" %in% parts) {
  row("matrix 5 x 1e4 (per call, 50 calls)", single_valued(1e4), read_study_50, calls = 50)
}
