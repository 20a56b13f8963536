// The value-set algebra: metric types, the three-way partition of two value
// sets, the per-value differences and set distances of the four metrics, and
// the frequency weight of a pair of sets.
#ifndef TESSARY_VALUE_SET_H
#define TESSARY_VALUE_SET_H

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

#endif
