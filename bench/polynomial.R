# Seconds for the expected disagreement by enumeration (the native engine, on
# the default number of threads) and by the polynomial method, side by side
# where enumeration finishes; then the polynomial method alone for 61
# categories with every size pair up to (30, 30), and for 200 categories with
# every size pair up to (10, 10).
library(tessary)

set.seed(1)

# Arguments of one call: random counts as frequencies, sorted random numbers
# as values, every size pair (c, k) with 0 <= c, k <= size_max, weights that
# add up to 1.
bench_case <- function(n_values, size_max, metric) {
  frequencies <- as.double(sample(1:200, n_values, replace = TRUE))
  values <- sort(runif(n_values, 1, 100))
  sizes <- expand.grid(c = 0:size_max, k = 0:size_max)
  weights <- rep(1 / nrow(sizes), nrow(sizes))
  list(n_values = n_values, c_sizes = sizes$c, k_sizes = sizes$k,
       frequencies = frequencies, c_size_weights = weights,
       k_size_weights = rep(1, nrow(sizes)), metric = metric,
       ordinal_total = sum(frequencies), ordinal_first = frequencies[1],
       ordinal_last = frequencies[n_values], interval_min = min(values),
       interval_max = max(values), values = values)
}

seconds <- function(expr) system.time(expr)[["elapsed"]]

time_polynomial <- function(case) {
  # Best of three: the figure of interest is the work, not a stray pause.
  elapsed <- numeric(3)
  for (run in 1:3) elapsed[run] <- seconds(result <- do.call(expected_disagreement, c(case, method = "polynomial", progress = FALSE)))
  list(seconds = min(elapsed), result = result)
}

time_enumeration <- function(case) {
  arguments <- case
  names(arguments)[names(arguments) == "metric"] <- "type"
  elapsed <- seconds(utils::capture.output(
    result <- do.call(tessary:::calc_svDe_cpp,
                      c(arguments, frequency_offset = 0L, n_threads = 0L))
  ))
  list(seconds = elapsed, result = result)
}

cat("Both methods (every size pair up to the largest size):\n")
cat(sprintf("%-9s %6s %8s %14s %12s %12s %10s\n", "metric", "n", "largest", "C-K pairs",
            "enumerate s", "polynomial s", "rel. diff"))
for (setting in list(c(10, 5), c(16, 4), c(18, 5), c(24, 3), c(40, 2))) {
  for (metric in c("nominal", "ordinal", "interval", "ratio")) {
    case <- bench_case(setting[1], setting[2], metric)
    enumerated <- time_enumeration(case)
    polynomial <- time_polynomial(case)
    pairs <- sum(choose(setting[1], case$c_sizes) * choose(setting[1], case$k_sizes))
    cat(sprintf("%-9s %6d %8d %14s %12.3f %12.3f %10.1e\n", metric, setting[1], setting[2],
                format(pairs, big.mark = ","), enumerated$seconds, polynomial$seconds,
                abs(polynomial$result / enumerated$result - 1)))
  }
}

cat("\nPolynomial method alone (target: under 2 seconds each):\n")
cat(sprintf("%-9s %6s %8s %12s %12s\n", "metric", "n", "largest", "size pairs", "seconds"))
for (setting in list(c(61, 30), c(200, 10))) {
  for (metric in c("nominal", "ordinal", "interval", "ratio")) {
    case <- bench_case(setting[1], setting[2], metric)
    cat(sprintf("%-9s %6d %8d %12d %12.3f\n", metric, setting[1], setting[2],
                length(case$c_sizes), time_polynomial(case)$seconds))
  }
}
