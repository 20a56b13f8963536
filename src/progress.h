// Progress lines on the R console while the engine works through its size
// pairs, with digit grouping and throughput figures.
#ifndef TESSARY_PROGRESS_H
#define TESSARY_PROGRESS_H

#include <cstdint>
#include <locale>
#include <string>

// Punctuation that groups integer digits in threes with ','.
class comma_numpunct : public std::numpunct<char> {
 protected:
  char do_thousands_sep() const override { return ','; }
  std::string do_grouping() const override { return "\3"; }
};

// The running totals behind the rates of one engine call. The clock starts at
// 0.1 s rather than 0, so no rate ever divides by zero.
struct ProgressTotals {
  std::int64_t pairs_done = 0;
  double elapsed_seconds = 0.1;
};

// The monotonic clock in nanoseconds.
std::int64_t steady_clock_ns();

// Writes and flushes "|C| = .., |K| = .., C-K pairs to evaluate = .." with the
// average rate so far once some time has been measured.
void write_size_pair_line(int c_size, int k_size, std::int64_t pair_count,
                          const ProgressTotals& totals);

// Adds a finished size pair, timed from `start_ns` to now, to the totals.
void record_size_pair(ProgressTotals& totals, std::int64_t pair_count, std::int64_t start_ns);

// Writes and flushes the closing "Total combinations" line.
void write_summary_line(const ProgressTotals& totals);

#endif
