#include "engine.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <string>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "combinations.h"
#include "interrupt.h"
#include "progress.h"

namespace {

int thread_number() {
#ifdef _OPENMP
  return omp_get_thread_num();
#else
  return 0;
#endif
}

int team_size() {
#ifdef _OPENMP
  return omp_get_num_threads();
#else
  return 1;
#endif
}

// ---------------------------------------------------------------------------
// Set distances as the pair loop calls them.

struct NominalDistance {
  static constexpr bool needs_c_without_k = false;
  double operator()(ValueRun C, ValueRun K, ValueRun, ValueRun, int n_shared) const {
    return set_distance_nominal(C.size, K.size, n_shared);
  }
};

template <class Delta>
struct GeneralDistance {
  static constexpr bool needs_c_without_k = true;
  const Delta& delta;
  double operator()(ValueRun C, ValueRun K, ValueRun k_without_c, ValueRun c_without_k,
                    int) const {
    return set_distance(C, K, k_without_c, c_without_k, delta);
  }
};

// Every per-value difference of a call, computed once by the metric's own
// formula, so that reading the table gives exactly the same doubles.
class DeltaTable {
 public:
  template <class Delta>
  DeltaTable(int n, const Delta& delta)
      : stride_(static_cast<std::size_t>(n) + 1), table_(stride_ * stride_) {
    for (int x = 1; x <= n; ++x)
      for (int y = 1; y <= n; ++y) table_[x * stride_ + y] = delta(x, y);
  }
  double operator()(int x, int y) const { return table_[x * stride_ + y]; }

 private:
  std::size_t stride_;
  std::vector<double> table_;
};

// Above this many values the table would cost more to build than it saves.
constexpr int max_tabulated_values = 256;

// The most threads a call may request: more only add overhead on any machine,
// and the OpenMP runtime ends the whole process when it cannot create the
// threads it was asked for. A lower thread limit of the runtime lowers it.
int max_threads() {
  constexpr int cap = 1024;
#ifdef _OPENMP
  return std::min(cap, omp_get_thread_limit());
#else
  return cap;
#endif
}

// How many pairs (or skipped C sets, or steps towards a thread's first C) a
// thread handles between two looks at the stop flag: enough that the look
// costs nothing next to the pairs, few enough that the looks come well within
// a second even for pairs of sets of a few thousand values each (for sets of
// tens of values, every few microseconds).
constexpr std::int64_t work_between_stop_checks = 256;

// ---------------------------------------------------------------------------
// One thread's share of a size pair.

// Per-thread storage, sized once per region so that no pair allocates.
template <class Distance>
class PairEvaluator {
 public:
  PairEvaluator(const PairTask& task, const Distance& distance)
      : task_(task),
        distance_(distance),
        f_(task.weight_frequency.data()),
        f_minus_one_(task.weight_frequency_minus_one.data()),
        in_c_(static_cast<std::size_t>(task.n_values) + 1, 0),
        in_k_(Distance::needs_c_without_k ? in_c_.size() : 0, 0),
        k_without_c_(static_cast<std::size_t>(task.k_size)),
        c_without_k_(static_cast<std::size_t>(task.c_size)) {}

  // Evaluates the C combinations with lexicographic indices
  // start .. start + count - 1, each against every K combination. Returns
  // early, with the sums incomplete, as soon as `should_stop` says so.
  void run(std::int64_t start, std::int64_t count, const StopCheck& should_stop) {
    const int n = task_.n_values;
    std::vector<int> C = first_combination(task_.c_size);
    std::vector<int> K(static_cast<std::size_t>(task_.k_size));
    for (std::int64_t left = start; left > 0;) {
      const std::int64_t steps = std::min(left, work_between_stop_checks);
      advance_combination(C, n, steps);
      left -= steps;
      if (should_stop()) return;
    }
    // Counts down the work left before the next look at the stop flag; a
    // local, so that it stays in a register in the pair loop.
    std::int64_t until_stop_check = work_between_stop_checks;
    const auto stop_now = [&] {
      if (--until_stop_check > 0) return false;
      until_stop_check = work_between_stop_checks;
      return should_stop();
    };
    for (std::int64_t done = 0; done < count; ++done) {
      if (done > 0) {
        mark(C, in_c_, 0);
        next_combination(C, n);
      }
      mark(C, in_c_, 1);
      if (stop_now()) return;
      double c_weight;
      if (!calc_c_weight(run_of(C), f_, &c_weight)) continue;
      std::iota(K.begin(), K.end(), 1);
      do {
        evaluate(C, K, c_weight);
        if (stop_now()) return;
      } while (next_combination(K, n));
    }
  }

  double weight_sum = 0.0;
  double weighted_distance_sum = 0.0;

 private:
  static ValueRun run_of(const std::vector<int>& values) {
    return ValueRun{values.data(), static_cast<int>(values.size())};
  }

  static void mark(const std::vector<int>& values, std::vector<unsigned char>& flags,
                   unsigned char on) {
    for (int v : values) flags[v] = on;
  }

  // The pair weight continues C's own product with K's values in K's order:
  // those C lacks multiply it directly, those C shares form a second product
  // of (f - 1) that multiplies it once at the end.
  void evaluate(const std::vector<int>& C, const std::vector<int>& K, double c_weight) {
    double w = c_weight;
    double shared_product = 1.0;
    int n_shared = 0, n_k_without_c = 0;
    for (int y : K) {
      if (in_c_[y]) {
        shared_product *= f_minus_one_[y];
        ++n_shared;
      } else {
        if (excluded_frequency(f_[y])) return;
        w *= f_[y];
        k_without_c_[n_k_without_c++] = y;
      }
    }
    if (n_shared > 0) w *= shared_product;
    if (w == 0.0) return;

    int n_c_without_k = 0;
    if (Distance::needs_c_without_k) {
      mark(K, in_k_, 1);
      for (int x : C)
        if (!in_k_[x]) c_without_k_[n_c_without_k++] = x;
      mark(K, in_k_, 0);
    }
    const double d = distance_(run_of(C), run_of(K), ValueRun{k_without_c_.data(), n_k_without_c},
                               ValueRun{c_without_k_.data(), n_c_without_k}, n_shared);
    weight_sum += w;
    weighted_distance_sum += w * d;
  }

  const PairTask& task_;
  const Distance& distance_;
  const double* f_;
  const double* f_minus_one_;
  std::vector<unsigned char> in_c_;
  std::vector<unsigned char> in_k_;
  std::vector<int> k_without_c_;
  std::vector<int> c_without_k_;
};

// The body of one parallel region: each thread takes one contiguous block of
// C combinations, then adds its two sums to the task exactly once. Nothing
// may escape a region, so running out of memory is only recorded here and
// reported by the driver after the join. Thread 0 is R's thread: it watches
// for an interrupt until every thread is done, and the others stop soon
// after it raises the flag; the driver then discards the sums.
template <class Distance>
void evaluate_pairs(PairTask& task, const Distance& distance, InterruptWatch& watch,
                    TeamFinish& team) {
  const std::int64_t t = thread_number();
  const std::int64_t threads = team_size();
  const std::int64_t n_c = task.c_combination_count;
  const std::int64_t chunk = n_c / threads + (n_c % threads != 0);
  const std::int64_t start = t * chunk;
  const bool on_r_thread = t == 0;

  double weight_sum = 0.0, weighted_distance_sum = 0.0;
  bool out_of_memory = false;
  if (start < n_c && task.k_size <= task.n_values) {
    try {
      PairEvaluator<Distance> evaluator(task, distance);
      evaluator.run(start, std::min(chunk, n_c - start), StopCheck(watch, on_r_thread));
      weight_sum = evaluator.weight_sum;
      weighted_distance_sum = evaluator.weighted_distance_sum;
    } catch (...) {
      out_of_memory = true;
    }
  }
  if (on_r_thread) {
    team.wait_for_others(static_cast<int>(threads) - 1, watch);
  } else {
    team.finished();
  }
#pragma omp critical
  {
    task.weight_sum += weight_sum;
    task.weighted_distance_sum += weighted_distance_sum;
    if (out_of_memory) task.out_of_memory = true;
  }
}

// ---------------------------------------------------------------------------
// Checking a call before any output or work.

struct SizePair {
  int c_size;
  int k_size;
  double c_size_weight;
  double k_size_weight;
  std::int64_t c_combination_count;
  std::int64_t pair_count;
};

struct CallPlan {
  std::vector<SizePair> size_pairs;
  bool reads_frequencies = false;  // some pair holds a non-empty set
  bool reads_differences = false;  // some pair compares values across sets
};

std::string shown(int value) { return value == NA_INTEGER ? "NA" : std::to_string(value); }

void check_not_negative(int value, const char* name) {
  if (value < 0) Rcpp::stop("%s is %s; it must be 0 or more", name, shown(value));
}

void check_threads(int n_threads) {
  const int most = max_threads();
  if (n_threads < 0 || n_threads > most)
    Rcpp::stop("n_threads is %s; it must lie in 0..%s", shown(n_threads), most);
}

CallPlan plan_call(int n_values, const Rcpp::IntegerVector& c_sizes,
                   const Rcpp::IntegerVector& k_sizes, const std::vector<double>& frequencies,
                   int frequency_offset, const Rcpp::NumericVector& c_size_weights,
                   const Rcpp::NumericVector& k_size_weights, MetricType metric,
                   const std::vector<double>& values, int n_threads, InterruptWatch& watch) {
  const R_xlen_t n_pairs = c_sizes.size();
  const R_xlen_t shortest =
      std::min({k_sizes.size(), c_size_weights.size(), k_size_weights.size()});
  if (shortest < n_pairs)
    Rcpp::stop("subscript out of bounds (index %s >= vector size %s)", shortest, shortest);
  for (R_xlen_t i = 0; i < n_pairs; ++i) {
    if (c_sizes[i] < 0)
      Rcpp::stop("c_sizes[%s] is %s; sizes must be 0 or more", i + 1, shown(c_sizes[i]));
    if (k_sizes[i] < 0)
      Rcpp::stop("k_sizes[%s] is %s; sizes must be 0 or more", i + 1, shown(k_sizes[i]));
  }
  check_threads(n_threads);
  check_not_negative(frequency_offset, "frequency_offset");

  CallPlan plan;
  plan.size_pairs.reserve(static_cast<std::size_t>(n_pairs));
  std::int64_t total_pairs = 0;
  for (R_xlen_t i = 0; i < n_pairs; ++i) {
    if (watch.poll()) throw Rcpp::internal::InterruptedException();
    const int c = c_sizes[i], k = k_sizes[i];
    // A size above n_values leaves no set of that size, hence no pairs, however
    // many sets of the other size there are.
    const bool has_pairs = c <= n_values && k <= n_values;
    std::int64_t c_count = 0, pair_count = 0;
    if (has_pairs) {
      c_count = n_combinations(n_values, c);
      const std::int64_t k_count = n_combinations(n_values, k);
      if (c_count < 0 || k_count < 0 || __builtin_mul_overflow(c_count, k_count, &pair_count))
        Rcpp::stop("size pair %s (|C| = %s, |K| = %s) has more C-K pairs than a 64-bit count holds",
                   i + 1, c, k);
    }
    if (__builtin_add_overflow(total_pairs, pair_count, &total_pairs))
      Rcpp::stop("the size pairs have more C-K pairs in all than a 64-bit count holds");
    plan.size_pairs.push_back({c, k, c_size_weights[i], k_size_weights[i], c_count, pair_count});

    if (!has_pairs) continue;
    if (c > 0 || k > 0) plan.reads_frequencies = true;
    // Values are compared across the sets only where one set can hold a
    // value that the other lacks.
    if (c > 0 && k > 0 && (c < n_values || k < n_values)) plan.reads_differences = true;
  }

  const auto available = [](const std::vector<double>& v) {
    return static_cast<long long>(v.size());
  };
  // The ordinal differences read frequencies[0 .. n_values - 1], which this
  // check covers as well, since frequency_offset is not negative.
  if (plan.reads_frequencies &&
      static_cast<long long>(frequency_offset) + n_values > available(frequencies))
    Rcpp::stop("frequencies[%s] is needed for value %s with frequency_offset %s, but "
               "frequencies has length %s",
               static_cast<long long>(frequency_offset) + n_values, n_values, frequency_offset,
               available(frequencies));
  if (plan.reads_differences && (metric == Interval || metric == Ratio) &&
      n_values > available(values))
    Rcpp::stop("values[%s] is needed by the %s differences, but values has length %s", n_values,
               metric == Interval ? "interval" : "ratio", available(values));
  return plan;
}

// ---------------------------------------------------------------------------
// The driver proper: one region per size pair, in order.

struct CallData {
  int n_values;
  int n_threads;
  const MetricParams& params;
  const std::vector<double>& weight_frequency;
  const std::vector<double>& weight_frequency_minus_one;
  InterruptWatch& watch;
};

// An interrupt ends the call at once, with nothing more printed: the wrapper
// turns this exception into R's own interrupt.
template <class Distance>
double expected_disagreement(const CallData& call, const CallPlan& plan,
                             const Distance& distance) {
  double result = 0.0;
  ProgressTotals totals;
#ifdef _OPENMP
  const int threads = call.n_threads > 0 ? call.n_threads : omp_get_max_threads();
#endif
  for (const SizePair& size_pair : plan.size_pairs) {
    if (call.watch.poll()) throw Rcpp::internal::InterruptedException();
    write_size_pair_line(size_pair.c_size, size_pair.k_size, size_pair.pair_count, totals);
    const std::int64_t start_ns = steady_clock_ns();
    PairTask task{call.weight_frequency, call.weight_frequency_minus_one,
                  call.params,           size_pair.c_combination_count,
                  call.n_values,         size_pair.c_size,
                  size_pair.k_size};
    TeamFinish team;
#pragma omp parallel num_threads(threads)
    evaluate_pairs(task, distance, call.watch, team);
    if (call.watch.stop_requested()) throw Rcpp::internal::InterruptedException();
    if (task.out_of_memory)
      Rcpp::stop("not enough memory to evaluate the size pair |C| = %s, |K| = %s",
                 size_pair.c_size, size_pair.k_size);
    result += finalise_pair(task.weight_sum, task.weighted_distance_sum,
                            size_pair.c_size_weight, size_pair.k_size_weight, size_pair.c_size,
                            size_pair.k_size);
    record_size_pair(totals, size_pair.pair_count, start_ns);
  }
  write_summary_line(totals);
  return result;
}

// Runs the driver with a metric's per-value difference, tabulated when the
// table is small.
template <class Delta>
double with_difference(const CallData& call, const CallPlan& plan, const Delta& delta) {
  if (plan.reads_differences && call.n_values <= max_tabulated_values) {
    const DeltaTable table(call.n_values, delta);
    return expected_disagreement(call, plan, GeneralDistance<DeltaTable>{table});
  }
  return expected_disagreement(call, plan, GeneralDistance<Delta>{delta});
}

}  // namespace

double finalise_pair(double weight_sum, double weighted_distance_sum, double c_size_weight,
                     double k_size_weight, int c_size, int k_size) {
  if (weight_sum == 0.0) return 0.0;
  const double mean_distance = weighted_distance_sum / weight_sum;
  double r = (c_size_weight * k_size_weight) * mean_distance;
  if (c_size != k_size) r = r + r;
  return r;
}

// [[Rcpp::export]]
double calc_svDe_cpp(int n_values, const Rcpp::IntegerVector& c_sizes,
                     const Rcpp::IntegerVector& k_sizes, const Rcpp::NumericVector& frequencies,
                     int frequency_offset, const Rcpp::NumericVector& c_size_weights,
                     const Rcpp::NumericVector& k_size_weights, const std::string& type,
                     double ordinal_total, double ordinal_first, double ordinal_last,
                     double interval_min, double interval_max,
                     const Rcpp::NumericVector& values, int n_threads) {
  const std::vector<double> frequency_copy(frequencies.begin(), frequencies.end());
  const std::vector<double> value_copy(values.begin(), values.end());
  const MetricParams params{parse_type(type), ordinal_total, ordinal_first,
                            ordinal_last,     interval_min,  interval_max};
  InterruptWatch watch;
  const CallPlan plan = plan_call(n_values, c_sizes, k_sizes, frequency_copy, frequency_offset,
                                  c_size_weights, k_size_weights, params.type, value_copy,
                                  n_threads, watch);

  // The weight factors by value, read through frequency_offset; only present
  // when some set can hold a value (index 0 is never read).
  std::vector<double> weight_frequency, weight_frequency_minus_one;
  if (plan.reads_frequencies) {
    weight_frequency.assign(static_cast<std::size_t>(n_values) + 1, 0.0);
    weight_frequency_minus_one.assign(weight_frequency.size(), 0.0);
    for (int v = 1; v <= n_values; ++v) {
      const double f = frequency_copy[static_cast<std::size_t>(frequency_offset) + v - 1];
      weight_frequency[v] = f;
      weight_frequency_minus_one[v] = f - 1;
    }
  }
  const CallData call{n_values, n_threads, params, weight_frequency, weight_frequency_minus_one,
                      watch};

  switch (params.type) {
    case Nominal:
      return expected_disagreement(call, plan, NominalDistance{});
    case Ordinal: {
      const OrdinalContext context{frequency_copy, params};
      return with_difference(call, plan,
                             [&context](int x, int y) { return delta_ordinal(context, x, y); });
    }
    case Interval: {
      const IntervalContext context{value_copy, params};
      return with_difference(call, plan,
                             [&context](int x, int y) { return delta_interval(context, x, y); });
    }
    case Ratio: {
      const RatioContext context{value_copy};
      return with_difference(call, plan,
                             [&context](int x, int y) { return delta_ratio(context, x, y); });
    }
  }
  return 0.0;  // unreachable: parse_type admits only the four metrics
}
