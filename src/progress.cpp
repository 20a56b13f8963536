#include "progress.h"

#include <Rcpp.h>

#include <chrono>

namespace {

// pairs / seconds truncated toward zero; saturates instead of overflowing
// should an absurd pair count meet a tiny time.
std::int64_t rate(std::int64_t pairs, double seconds) {
  const double r = static_cast<double>(pairs) / seconds;
  if (!(r < 9.2e18)) return INT64_MAX;
  return static_cast<std::int64_t>(r);
}

}  // namespace

std::int64_t steady_clock_ns() {
  const auto since_epoch = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
}

void write_size_pair_line(int c_size, int k_size, std::int64_t pair_count,
                          const ProgressTotals& totals) {
  // A fresh facet each time; the locales that hold it own and free it.
  Rcpp::Rcout.imbue(std::locale(std::locale(), new comma_numpunct));
  Rcpp::Rcout << "|C| = " << c_size << ", |K| = " << k_size
              << ", C-K pairs to evaluate = " << pair_count;
  if (totals.elapsed_seconds > 0.1)
    Rcpp::Rcout << ", avg. rate so far = " << rate(totals.pairs_done, totals.elapsed_seconds)
                << " pairs/sec";
  Rcpp::Rcout << "\n";
  Rcpp::Rcout.flush();
}

void record_size_pair(ProgressTotals& totals, std::int64_t pair_count, std::int64_t start_ns) {
  const std::int64_t end_ns = steady_clock_ns();
  totals.pairs_done += pair_count;
  totals.elapsed_seconds += static_cast<double>(end_ns - start_ns) / 1e9;
}

void write_summary_line(const ProgressTotals& totals) {
  Rcpp::Rcout << "\nTotal combinations: " << totals.pairs_done
              << ", Overall rate: " << rate(totals.pairs_done, totals.elapsed_seconds)
              << " pairs/sec\n";
  Rcpp::Rcout.flush();
}
