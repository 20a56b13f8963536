#' Expected disagreement of set-valued coding data
#'
#' The disagreement expected by chance: the weighted mean of the set distance
#' (see [set_distance()]) over all pairs of a `c`-subset C and a `k`-subset K
#' of the values `1..n_values`, combined over size pairs (c, k). [set_alpha()]
#' calls it with the counts of the data; call it directly to study the
#' expected disagreement of hypothetical frequencies.
#'
#' For each size pair i, every C-K pair is weighted by the product of the
#' frequencies of the values of C and of the values that K has and C lacks,
#' times the frequency less one of each value they share. The weighted mean
#' distance E(i) adds `c_size_weights[i] * k_size_weights[i] * E(i)` to the
#' result, twice when `c_sizes[i] != k_sizes[i]` (the pair stands for (c, k)
#' and (k, c)); a size pair in which every weight is 0 adds 0.
#'
#' With `method = "enumerate"` a native engine visits every C-K pair, on
#' `threads` threads. With `"polynomial"` the same sums are formed exactly by
#' polynomial arithmetic over the values, in time polynomial in `n_values`
#' (results agree with enumeration up to rounding): about linear in the
#' values in use for the nominal, ordinal and interval metrics, quadratic for
#' the ratio metric, and growing with the square of the largest set size.
#' `"auto"` estimates the time of both methods, enumeration from the number
#' of C-K pairs, `sum(choose(n_values, c_sizes) * choose(n_values, k_sizes))`,
#' and their sizes, the polynomial method from the values in use and the
#' largest set size, and takes the faster. Either method can be interrupted.
#'
#' The arguments are checked before any work. The `values` (and interval
#' bounds) may be numbers of any size: where their differences or sums would
#' overflow, they are first divided by a power of two, which changes no
#' difference of the metrics.
#'
#' @param n_values Number of values n, a whole number; the sets are subsets of
#'   `1..n_values`.
#' @param c_sizes,k_sizes The sizes |C| and |K| of each size pair: whole
#'   numbers >= 0. A size above `n_values` leaves the size pair without pairs.
#' @param frequencies Value frequencies, finite numbers >= 0: value v has the weight
#'   frequency `frequencies[frequency_offset + v]`; the ordinal difference
#'   reads `frequencies[v]`. At least `frequency_offset + n_values` entries.
#' @param c_size_weights,k_size_weights The two weights of each size pair,
#'   finite numbers >= 0. `c_sizes`, `k_sizes` and the two weights have one entry per
#'   size pair each.
#' @param metric One of "nominal", "ordinal", "interval" or "ratio".
#' @param values The number each value stands for, one per value (read by the
#'   interval and ratio metrics, which need finite numbers, and the ratio metric
#'   numbers >= 0); defaults to `1..n_values`.
#' @param frequency_offset Offset into `frequencies` of the weight frequencies,
#'   a whole number.
#' @param ordinal_total,ordinal_first,ordinal_last The ordinal normaliser's
#'   total frequency and the frequencies of the first and last value, each a
#'   single number. `NULL` (default): `sum(frequencies[1:n_values])`,
#'   `frequencies[1]` and `frequencies[n_values]`, which make the first and
#'   last value differ by 1.
#' @param interval_min,interval_max The range of the interval metric, each a
#'   single number; once two values have a weight frequency above 0,
#'   `interval_max` must be above `interval_min`. `NULL` (default): the
#'   smallest and largest of the `values` whose weight frequency is above 0.
#' @param threads Number of threads for enumeration, at most 1024 (or the
#'   OpenMP thread limit, `OMP_THREAD_LIMIT`, where that is lower); 0 leaves it
#'   to the OpenMP default (every core). `NULL` (default) takes one thread for
#'   an enumeration expected to take less than about 0.05 seconds, whose many
#'   short parallel steps gain little from more threads and lose much on a
#'   busy machine, and the OpenMP default otherwise.
#' @param progress `TRUE` shows progress lines (enumeration) or a progress
#'   bar (polynomial method), `FALSE` shows nothing. `NULL` (default) shows
#'   them in interactive sessions for work expected to take more than about
#'   two seconds.
#' @param method "auto" (default), "enumerate" or "polynomial"; see Details.
#' @return The expected disagreement, a number.
#' @seealso [set_alpha()], which derives all arguments from coding data.
#' @export
#' @examples
#' # Three values used 2, 4 and 6 times, all sets of size 1 or 2: 8 sets of
#' # size 1 and 4 of size 2.
#' expected_disagreement(
#'   n_values = 3, c_sizes = c(1, 1, 2), k_sizes = c(1, 2, 2),
#'   frequencies = c(2, 4, 6),
#'   c_size_weights = c(8, 8, 4) / 12, k_size_weights = c(7, 4, 3) / 11,
#'   metric = "ordinal", progress = FALSE)
expected_disagreement <- function(n_values, c_sizes, k_sizes, frequencies,
                                  c_size_weights, k_size_weights,
                                  metric = "nominal", values = seq_len(n_values),
                                  frequency_offset = 0L,
                                  ordinal_total = NULL, ordinal_first = NULL,
                                  ordinal_last = NULL, interval_min = NULL,
                                  interval_max = NULL, threads = NULL,
                                  progress = NULL,
                                  method = c("auto", "enumerate", "polynomial")) {
  metric <- metric_of(match_metric(metric))
  method <- match_method(method)
  check_threads(threads)
  check_progress(progress)
  given <- list(ordinal_total = ordinal_total, ordinal_first = ordinal_first,
                ordinal_last = ordinal_last, interval_min = interval_min,
                interval_max = interval_max)
  check_disagreement_arguments(n_values, c_sizes, k_sizes, frequencies, c_size_weights,
                               k_size_weights, metric, values, frequency_offset, given)
  # The weights read the frequencies after the offset, the ordinal
  # differences read them from the start.
  weight_frequencies <- frequencies[frequency_offset + seq_len(n_values)]
  ordinal_frequencies <- frequencies[seq_len(n_values)]
  derived <- metric_parameters(n_values, weight_frequencies, values, ordinal_frequencies)
  parameters <- utils::modifyList(derived, given[!vapply(given, is.null, TRUE)])
  check_interval_range(metric, parameters, weight_frequencies)
  arguments <- c(list(n_values = as.integer(n_values), c_sizes = as.integer(c_sizes),
                      k_sizes = as.integer(k_sizes), frequencies = one_row(weight_frequencies),
                      ordinal_frequencies = one_row(ordinal_frequencies),
                      c_size_weights = one_row(c_size_weights),
                      k_size_weights = one_row(k_size_weights), metric = metric,
                      values = as.double(values)),
                 parameters)
  computed_expected(arguments, method, threads, progress)$expected
}

# A vector as a one-row matrix: one study for the functions that take a row
# per study (the replicates of a bootstrap, the studies of the diagnostics).
one_row <- function(x) {
  matrix(as.double(x), nrow = 1L)
}
