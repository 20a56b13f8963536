# Seconds (best of 3) and peak memory of reading a labelling tool's export
# to alpha: a simulated JSON lines export of 1,000,002 lines (3 annotators x
# 333,334 posts, 12 emotions, label lists of 0 to 3), read by
# read_annotations(), beside the same codings as a CSV file (one row per
# post and annotator, labels joined by "|") read by read.csv() and split.
# Each case runs in a fresh R process (see bench/measure.R).
# Run from the package root: Rscript bench/read_annotations.R
library(tessary)
source("bench/measure.R")

# Writes the export in both forms to a temporary folder; returns the paths.
# The closure travels to the child process, so it carries what it calls.
write_exports <- function() {
  emotions <- c("anger", "anticipation", "disgust", "fear", "joy", "love", "optimism",
                "pessimism", "sadness", "surprise", "trust", "neutral")
  # Every set of 0 to 3 emotions, as JSON and as CSV text.
  subsets <- c(list(integer()), as.list(seq_along(emotions)),
               utils::combn(12, 2, simplify = FALSE), utils::combn(12, 3, simplify = FALSE))
  json_sets <- vapply(subsets, function(set) {
    paste0("[", paste(sprintf("\"%s\"", emotions[set]), collapse = ", "), "]")
  }, "")
  csv_sets <- vapply(subsets, function(set) paste(emotions[set], collapse = "|"), "")
  posts <- 333334
  annotators <- 3
  lines <- posts * annotators
  size <- sample(0:3, lines, replace = TRUE, prob = c(0.15, 0.45, 0.3, 0.1))
  set <- integer(lines)
  for (n in 0:3) {
    of_size <- which(lengths(subsets) == n)
    set[size == n] <- of_size[sample.int(length(of_size), sum(size == n), replace = TRUE)]
  }
  post <- rep(seq_len(posts), each = annotators)
  annotator <- sprintf("annotator_%d", rep(seq_len(annotators), posts))
  directory <- tempfile("exports")
  dir.create(directory)
  paths <- c(jsonl = file.path(directory, "emotions.jsonl"),
             csv = file.path(directory, "emotions.csv"))
  writeLines(sprintf("{\"post_id\": %d, \"annotator\": \"%s\", \"labels\": %s}", post,
                     annotator, json_sets[set]), paths[["jsonl"]])
  utils::write.csv(data.frame(post_id = post, annotator = annotator, labels = csv_sets[set]),
                   paths[["csv"]], row.names = FALSE)
  paths
}

cases <- list(
  "JSON lines, read_annotations()" = function(paths) read_annotations(paths[["jsonl"]]),
  "JSON lines, read to alpha" = function(paths) {
    set_alpha(read_annotations(paths[["jsonl"]]), by = "variable", progress = FALSE)
  },
  "CSV, read.csv() and strsplit()" = function(paths) {
    codings <- utils::read.csv(paths[["csv"]], stringsAsFactors = FALSE)
    codings$labels <- strsplit(codings$labels, "|", fixed = TRUE)
    codings
  },
  "CSV, read to alpha" = function(paths) {
    codings <- utils::read.csv(paths[["csv"]], stringsAsFactors = FALSE)
    codings$labels <- strsplit(codings$labels, "|", fixed = TRUE)
    set_alpha(codings, unit = "post_id", coder = "annotator", value = "labels",
              progress = FALSE)
  }
)

cat(sprintf("%-34s %9s %9s\n", "1,000,002 annotations", "seconds", "peak MB"))
for (name in names(cases)) {
  result <- measure(write_exports, cases[[name]])
  cat(sprintf("%-34s %9.2f %9.0f\n", name, result[["seconds"]], result[["peak_mb"]]))
}
