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
