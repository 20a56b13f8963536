#include "value_set.h"

#include <Rcpp.h>

MetricType parse_type(const std::string& name) {
  if (name == "nominal") return Nominal;
  if (name == "ordinal") return Ordinal;
  if (name == "interval") return Interval;
  if (name == "ratio") return Ratio;
  Rcpp::stop("Unknown type: " + name);
}

namespace {

// A membership flag per value 0..n. Values outside that range are treated as
// absent, so no caller can make set_ops touch memory outside the flags.
class Membership {
 public:
  explicit Membership(int n) : flags_(n < 0 ? 0 : static_cast<std::size_t>(n) + 1) {}

  void add_all(const std::vector<int>& values) {
    for (int v : values)
      if (in_range(v)) flags_[static_cast<std::size_t>(v)] = true;
  }

  bool contains(int v) const { return in_range(v) && flags_[static_cast<std::size_t>(v)]; }

 private:
  bool in_range(int v) const { return v >= 0 && static_cast<std::size_t>(v) < flags_.size(); }

  std::vector<bool> flags_;
};

}  // namespace

void set_ops(const std::vector<int>& A, const std::vector<int>& B, int n,
             MetricType metric, SetOpsResult& result) {
  result.a_intersect_b.clear();
  result.a_diff_b.clear();
  result.b_diff_a.clear();

  Membership in_b(n);
  in_b.add_all(B);
  for (int a : A) {
    if (in_b.contains(a)) {
      result.a_intersect_b.push_back(a);
    } else {
      result.a_diff_b.push_back(a);
    }
  }

  // The nominal distance needs only the size of the intersection.
  if (metric == Nominal) return;
  Membership in_a(n);
  in_a.add_all(A);
  for (int b : B)
    if (!in_a.contains(b)) result.b_diff_a.push_back(b);
}

double delta_ordinal(const OrdinalContext& context, int x, int y) {
  const std::vector<double>& f = context.frequencies;
  const MetricParams& p = context.params;
  const int lo = x < y ? x : y;
  const int hi = x < y ? y : x;
  // The range sum is formed afresh in ascending order for every pair of
  // values; a prefix-sum table would change the last bits.
  double range = 0.0;
  for (std::int64_t g = lo; g <= hi; ++g) range += f[g - 1];
  const double normaliser = p.ordinal_total - (p.ordinal_first + p.ordinal_last) * 0.5;
  const double q = (range - (f[lo - 1] + f[hi - 1]) * 0.5) / normaliser;
  return q * q;
}

double delta_interval(const IntervalContext& context, int x, int y) {
  const std::vector<double>& v = context.values;
  const double q = (v[x - 1] - v[y - 1]) / (context.params.interval_max - context.params.interval_min);
  return q * q;
}

double delta_ratio(const RatioContext& context, int x, int y) {
  const std::vector<double>& v = context.values;
  const double q = (v[x - 1] - v[y - 1]) / (v[x - 1] + v[y - 1]);
  return q * q;
}
