# Calls the native expected-disagreement routine itself, through .Call() so
# that its errors carry this call, with named arguments and the derived
# defaults of a typical call; `quietly` drops the progress lines.
engine_call <- function(n_values, c_sizes, k_sizes, frequencies, type = "nominal",
                        frequency_offset = 0L,
                        c_size_weights = rep(1, length(c_sizes)),
                        k_size_weights = rep(1, length(c_sizes)),
                        values = as.numeric(seq_len(n_values)),
                        ordinal_total = sum(frequencies[seq_len(n_values)]),
                        ordinal_first = frequencies[1], ordinal_last = frequencies[n_values],
                        interval_min = min(values), interval_max = max(values),
                        n_threads = 1L) {
  .Call("_tessary_calc_svDe_cpp", n_values, c_sizes, k_sizes, frequencies,
        frequency_offset, c_size_weights, k_size_weights, type, ordinal_total,
        ordinal_first, ordinal_last, interval_min, interval_max, values, n_threads,
        PACKAGE = "tessary")
}

# The polynomial method on one study whose arguments are given as the engine
# takes them (vectors, the metric by its name, no offset): the one-row case of
# de_polynomial_batch(), as computed_expected() calls it.
polynomial_one <- function(n_values, c_sizes, k_sizes, frequencies, c_size_weights,
                           k_size_weights, metric, ordinal_total, ordinal_first, ordinal_last,
                           interval_min, interval_max, values, ordinal_frequencies = frequencies,
                           progress = FALSE) {
  one_row <- function(x) matrix(x, nrow = 1L)
  # The engine reads only as many sizes and weights as there are c_sizes.
  pairs <- seq_along(c_sizes)
  de_polynomial_batch(as.integer(n_values), as.integer(c_sizes), as.integer(k_sizes[pairs]),
                      one_row(frequencies), one_row(c_size_weights[pairs]),
                      one_row(k_size_weights[pairs]), metric_of(metric), ordinal_total,
                      ordinal_first, ordinal_last, interval_min, interval_max,
                      as.double(values), ordinal_frequencies = one_row(ordinal_frequencies),
                      progress = progress)
}

# The engine arguments of one study's counts (see count_arguments()) as the
# engine and polynomial_one() take them: vectors, every listed size pair used,
# one vector of frequencies for the weights and the ordinal differences alike.
single_count_arguments <- function(counts, metric, values) {
  one_row <- function(x) matrix(x, nrow = 1L)
  arguments <- count_arguments(one_row(counts$frequencies), one_row(counts$size_counts),
                               metric_of(metric), values)
  arguments[c("size_pair_used", "ordinal_frequencies")] <- NULL
  arguments$metric <- metric
  vectors <- c("frequencies", "c_size_weights", "k_size_weights")
  arguments[vectors] <- lapply(arguments[vectors], as.vector)
  arguments
}

quiet_engine_call <- function(...) {
  utils::capture.output(result <- engine_call(...))
  result
}

# The expected disagreement summed pair by pair in plain R, in the order and
# with the operations that define it: C outer, K inner, both lexicographic.
# R adds doubles one at a time here (no sum(), whose accumulator is wider), so
# one engine thread must agree with it to the bit.
oracle_expected_disagreement <- function(n_values, c_sizes, k_sizes, frequencies,
                                         type = "nominal", frequency_offset = 0L,
                                         c_size_weights = rep(1, length(c_sizes)),
                                         k_size_weights = rep(1, length(c_sizes)),
                                         values = as.numeric(seq_len(n_values)),
                                         ordinal_total = sum(frequencies[seq_len(n_values)]),
                                         ordinal_first = frequencies[1],
                                         ordinal_last = frequencies[n_values],
                                         interval_min = min(values),
                                         interval_max = max(values), ...) {
  f <- function(v) frequencies[frequency_offset + v]
  delta <- switch(type,
    ordinal = function(x, y) {
      range <- 0
      for (g in min(x, y):max(x, y)) range <- range + frequencies[g]
      normaliser <- ordinal_total - (ordinal_first + ordinal_last) * 0.5
      q <- (range - (frequencies[min(x, y)] + frequencies[max(x, y)]) * 0.5) / normaliser
      q * q
    },
    interval = function(x, y) {
      q <- (values[x] - values[y]) / (interval_max - interval_min)
      q * q
    },
    ratio = function(x, y) {
      q <- (values[x] - values[y]) / (values[x] + values[y])
      q * q
    })
  distance <- function(C, K) {
    if (length(C) == 0 && length(K) == 0) return(0)
    if (type == "nominal") return(1 - (2 * sum(K %in% C)) / (length(C) + length(K)))
    if (length(C) == 0 || length(K) == 0) return(1)
    s1 <- 0
    for (x in C) for (y in K[!K %in% C]) s1 <- s1 + delta(x, y)
    s1 <- s1 / length(C)
    s2 <- 0
    for (x in K) for (y in C[!C %in% K]) s2 <- s2 + delta(x, y)
    s2 <- s2 / length(K)
    (s1 + s2) / (length(C) + length(K))
  }
  excluded <- function(x) is.na(x) || x == 0
  weight <- function(C, K) {
    w <- 1
    for (x in C) if (excluded(f(x))) return(0) else w <- w * f(x)
    for (y in K[!K %in% C]) if (excluded(f(y))) return(0) else w <- w * f(y)
    shared <- K[K %in% C]
    if (length(shared) == 0) return(w)
    m <- 1
    for (y in shared) m <- m * (f(y) - 1)
    w * m
  }
  subsets <- function(k) {
    if (k == 0) return(list(integer()))
    if (k > n_values) return(list())
    utils::combn(n_values, k, simplify = FALSE)
  }
  result <- 0
  for (i in seq_along(c_sizes)) {
    weight_sum <- 0
    weighted_distance_sum <- 0
    for (C in subsets(c_sizes[i])) for (K in subsets(k_sizes[i])) {
      w <- weight(C, K)
      if (!isTRUE(w == 0)) {
        weight_sum <- weight_sum + w
        weighted_distance_sum <- weighted_distance_sum + w * distance(C, K)
      }
    }
    contribution <- 0
    if (!isTRUE(weight_sum == 0)) {
      contribution <- (c_size_weights[i] * k_size_weights[i]) * (weighted_distance_sum / weight_sum)
      if (c_sizes[i] != k_sizes[i]) contribution <- contribution + contribution
    }
    result <- result + contribution
  }
  result
}
