// The value-set algebra: metric types, the three-way partition of two value
// sets, the per-value differences and set distances of the four metrics, and
// the frequency weight of a pair of sets.
#ifndef TESSARY_VALUE_SET_H
#define TESSARY_VALUE_SET_H

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

enum MetricType : std::int32_t { Nominal = 0, Ordinal = 1, Interval = 2, Ratio = 3 };

// Returns the metric whose name matches `name` exactly (case-sensitive, no
// trimming); any other name raises "Unknown type: <name>".
MetricType parse_type(const std::string& name);

// The partition of a first set A against a second set B. The vectors are
// emptied, not freed, by every set_ops call, so a record reused across calls
// stops allocating once each vector has reached its largest length.
struct SetOpsResult {
  std::vector<int> a_intersect_b;  // elements of A found in B, in A's order
  std::vector<int> a_diff_b;       // elements of A not in B, in A's order
  std::vector<int> b_diff_a;       // elements of B not in A (not for Nominal)
};

// Partitions A against B, whose elements are values 0..n. An element outside
// that range has no membership flag: it is never found in the other set.
void set_ops(const std::vector<int>& A, const std::vector<int>& B, int n,
             MetricType metric, SetOpsResult& result);

// The metric of an expected-disagreement call and its scalar parameters.
struct MetricParams {
  MetricType type;
  double ordinal_total;
  double ordinal_first;
  double ordinal_last;
  double interval_min;
  double interval_max;
};

// What each metric's per-value difference reads. Frequencies and values are
// indexed by value - 1; callers guarantee that every value they pass has an
// entry.
struct OrdinalContext {
  const std::vector<double>& frequencies;
  const MetricParams& params;
};
struct IntervalContext {
  const std::vector<double>& values;
  const MetricParams& params;
};
struct RatioContext {
  const std::vector<double>& values;
};

// The squared, normalised difference between two single values.
double delta_ordinal(const OrdinalContext& context, int x, int y);
double delta_interval(const IntervalContext& context, int x, int y);
double delta_ratio(const RatioContext& context, int x, int y);

// A read-only run of values: a whole set or one part of a partition.
struct ValueRun {
  const int* first;
  int size;
  const int* begin() const { return first; }
  const int* end() const { return first + size; }
};

// The nominal set distance, 1 - 2 |C and K| / (|C| + |K|); 0 for two empty sets.
inline double set_distance_nominal(int c_size, int k_size, int n_shared) {
  if (c_size == 0 && k_size == 0) return 0.0;
  const double total = static_cast<double>(static_cast<std::int64_t>(c_size) + k_size);
  return 1.0 - (2.0 * n_shared) / total;
}

// The ordinal, interval and ratio set distance: every element of C is compared
// with what K has and C lacks, every element of K with what C has and K lacks,
// and the two per-element averages are added and divided by |C| + |K|. The sums
// are formed in exactly this order, so results are reproducible to the bit.
// `delta(x, y)` is the metric's per-value difference.
template <class Delta>
double set_distance(ValueRun C, ValueRun K, ValueRun k_without_c, ValueRun c_without_k,
                    const Delta& delta) {
  if (C.size == 0 && K.size == 0) return 0.0;
  if (C.size == 0 || K.size == 0) return 1.0;
  double s1 = 0.0;
  for (int c : C)
    for (int y : k_without_c) s1 += delta(c, y);
  s1 /= static_cast<double>(C.size);
  double s2 = 0.0;
  for (int k : K)
    for (int y : c_without_k) s2 += delta(k, y);
  s2 /= static_cast<double>(K.size);
  return (s1 + s2) / static_cast<double>(static_cast<std::int64_t>(C.size) + K.size);
}

// A value with a zero (either sign) or NaN frequency belongs to no weighted
// pair: the pair weight is 0 and its distance is never computed.
inline bool excluded_frequency(double f) { return f == 0.0 || std::isnan(f); }

// The pair weight is the product of the frequencies of C's values, times those
// of K's values that C lacks, times (f - 1) for each value both share: the
// product over C (the first factor) depends on C alone. `f[v]` is the
// frequency of value v. Returns false, leaving `weight` unset, when a value of
// C has an excluded frequency: every pair with this C then weighs 0.
inline bool calc_c_weight(ValueRun C, const double* f, double* weight) {
  double w = 1.0;
  for (int c : C) {
    if (excluded_frequency(f[c])) return false;
    w *= f[c];
  }
  *weight = w;
  return true;
}

#endif
