# The default thread count (NULL: by the size of the work) against one
# thread, with `busy` other processes keeping the cores busy, for 10 fits of
# news_topics and coder_agreement() of a 40-coder study; and, on an idle
# machine, a large enumeration on one and on every thread. Best of 3 each.
# Run from the package root: Rscript bench/threads.R [busy]
library(tessary)
busy <- as.integer(commandArgs(trailingOnly = TRUE)[1])
if (is.na(busy)) busy <- 2L

best <- function(code) {
  code <- substitute(code)
  env <- parent.frame()
  min(replicate(3, system.time(eval(code, env))[["elapsed"]]))
}
news <- function(threads) {
  for (i in 1:10) {
    set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
              threads = threads, progress = FALSE)
  }
}
set.seed(1)
coders <- 40
study <- data.frame(unit = rep(1:60, each = coders), coder = rep(seq_len(coders), 60),
                    value = sample(letters[1:5], 60 * coders, TRUE))
fits <- lapply(list(default = NULL, one = 1L), function(threads) {
  set_alpha(study, threads = threads, progress = FALSE)
})

spin <- lapply(seq_len(busy), function(i) callr::r_bg(function() repeat NULL))
Sys.sleep(1)
cat(sprintf("with %d busy processes (seconds, best of 3):\n", busy))
cat(sprintf("  news_topics x 10   default %.3f   threads = 1 %.3f\n",
            best(news(NULL)), best(news(1L))))
cat(sprintf("  coder_agreement()  default %.3f   threads = 1 %.3f\n",
            best(coder_agreement(fits$default)), best(coder_agreement(fits$one))))
for (process in spin) process$kill()

large <- list(n_values = 20, c_sizes = 5L, k_sizes = 5L, frequencies = runif(20, 2, 30),
              c_size_weights = 1, k_size_weights = 1, metric = "interval",
              values = sort(runif(20)), progress = FALSE, method = "enumerate")
cat("idle, enumeration of 2.4e8 C-K pairs:\n")
for (threads in list(NULL, 1L, 2L)) {
  cat(sprintf("  threads = %-4s %.2f s\n", if (is.null(threads)) "NULL" else threads,
              best(do.call(expected_disagreement, c(large, list(threads = threads))))))
}
