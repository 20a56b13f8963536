# de_polynomial() against a direct enumeration of every C-K pair, written here
# from the definitions of the pair weight and the set distances.

subsets <- function(n, size) {
  if (size > n) return(list())
  if (size == 0) return(list(integer()))
  utils::combn(seq_len(n), size, simplify = FALSE)
}

enumerate_de <- function(n_values, c_sizes, k_sizes, frequencies, frequency_offset,
                         c_size_weights, k_size_weights, metric, ordinal_total,
                         ordinal_first, ordinal_last, interval_min, interval_max,
                         values) {
  delta <- function(x, y) {
    q <- switch(metric,
      ordinal = {
        lo <- min(x, y)
        hi <- max(x, y)
        spread <- 0
        for (g in lo:hi) spread <- spread + frequencies[g]
        (spread - (frequencies[lo] + frequencies[hi]) * 0.5) /
          (ordinal_total - (ordinal_first + ordinal_last) * 0.5)
      },
      interval = (values[x] - values[y]) / (interval_max - interval_min),
      ratio = (values[x] - values[y]) / (values[x] + values[y])
    )
    q * q
  }
  weight <- function(C, K) {
    f <- frequencies[frequency_offset + seq_len(n_values)]
    w <- 1
    for (v in c(C, K[!K %in% C])) {
      if (is.na(f[v]) || f[v] == 0) return(0)
      w <- w * f[v]
    }
    shared <- K[K %in% C]
    if (length(shared) == 0) return(w)
    w * prod(f[shared] - 1)
  }
  distance <- function(C, K) {
    if (length(C) == 0 && length(K) == 0) return(0)
    if (metric == "nominal") return(1 - 2 * sum(K %in% C) / (length(C) + length(K)))
    if (length(C) == 0 || length(K) == 0) return(1)
    s1 <- 0
    for (a in C) for (b in K[!K %in% C]) s1 <- s1 + delta(a, b)
    s2 <- 0
    for (a in K) for (b in C[!C %in% K]) s2 <- s2 + delta(a, b)
    (s1 / length(C) + s2 / length(K)) / (length(C) + length(K))
  }
  result <- 0
  for (i in seq_along(c_sizes)) {
    w_sum <- 0
    wd_sum <- 0
    for (C in subsets(n_values, c_sizes[i])) {
      for (K in subsets(n_values, k_sizes[i])) {
        w <- weight(C, K)
        if (isTRUE(w == 0)) next
        w_sum <- w_sum + w
        wd_sum <- wd_sum + w * distance(C, K)
      }
    }
    if (isTRUE(w_sum == 0)) next
    r <- (c_size_weights[i] * k_size_weights[i]) * (wd_sum / w_sum)
    if (c_sizes[i] != k_sizes[i]) r <- r + r
    result <- result + r
  }
  result
}

# A random small input that the engine accepts: zero, NaN and unit frequencies,
# an offset, size pairs with 0 and above n_values, values that repeat (so that
# some differences are NaN) and, now and then, interval bounds that coincide.
random_de_case <- function() {
  n <- sample(c(1, 2, 3, 4, 4, 5, 5), 1)
  offset <- sample(0:2, 1)
  frequencies <- sample(c(0, NaN, 1, 2, 2, 3, 4, 5, 7), n + offset + 1, replace = TRUE)
  pairs <- sample(c(0, 1, 2, 2, 3, 4), 1)
  values <- sample(c(0, 0, 1, 2, 5, 10), n, replace = TRUE)
  counted <- frequencies[seq_len(n)]
  counted[is.na(counted)] <- 0
  list(
    n_values = n, c_sizes = sample(0:(n + 1), pairs, replace = TRUE),
    k_sizes = sample(0:(n + 1), pairs, replace = TRUE), frequencies = frequencies,
    frequency_offset = offset, c_size_weights = runif(pairs), k_size_weights = runif(pairs),
    metric = sample(c("nominal", "ordinal", "interval", "ratio"), 1),
    ordinal_total = sum(counted) + sample(c(0, 0, 0, 5), 1), ordinal_first = counted[1],
    ordinal_last = counted[n], interval_min = min(values),
    interval_max = sample(c(max(values), max(values), min(values)), 1), values = values
  )
}

expect_same_result <- function(actual, expected, case) {
  label <- paste(deparse(case), collapse = " ")
  if (is.finite(expected)) {
    expect_equal(actual, expected, tolerance = 1e-12, label = label)
  } else {
    expect_identical(actual, expected, label = label)
  }
}

test_that("random small inputs give the enumerated result", {
  set.seed(20240501)
  for (i in 1:500) {
    case <- random_de_case()
    expect_same_result(do.call(de_polynomial, case), do.call(enumerate_de, case), case)
  }
})
