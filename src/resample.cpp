// The unit multiplicities of bootstrap resamples: how often each of `units`
// units is drawn when `units` units are drawn with replacement, with equal
// chances. That is a multinomial count vector, drawn here at the cost of
// the units, about one uniform number per unit, rather than one index per
// draw followed by a tabulation:
//   1. every unit gets a Poisson(1) count, by inversion of one uniform number
//      (independent Poisson counts, given their total S, are multinomial
//      counts of S draws with equal chances);
//   2. while S < units, one more draw: a unit with equal chances gains one;
//   3. while S > units, one draw is taken back, each of the S draws with the
//      same chance: a unit picked with equal chances loses one with
//      probability count / (largest count), so that it is picked in
//      proportion to its count.
// Both steps keep the counts multinomial, of S + 1 or S - 1 draws, so the
// result is multinomial of `units` draws whatever S was. Steps 2 and 3 take
// about sqrt(units) draws. Uniform indices come from R_unif_index(), R's own
// exact sampling of an index; all numbers come from R's generator, so that a
// seed or a saved generator state gives the same resamples again.

#include <Rcpp.h>
#include <R_ext/Random.h>

#include <cmath>

namespace {

// The Poisson(1) distribution function at 0, 1, ..., 23; beyond 23 its
// value is 1 in double precision.
struct PoissonTable {
  double cumulative[24];
  PoissonTable() {
    double probability = std::exp(-1.0);
    double total = 0;
    for (int k = 0; k < 24; ++k) {
      total += probability;
      cumulative[k] = total;
      probability /= k + 1;
    }
  }
};

// A Poisson(1) count from the uniform number u: the first k with
// u <= F(k). The first four comparisons are summed without branching, as
// nearly every count is below 4.
inline int poisson_count(double u, const PoissonTable& table) {
  const double* F = table.cumulative;
  int k = (u > F[0]) + (u > F[1]) + (u > F[2]) + (u > F[3]);
  if (k == 4) {
    while (k < 23 && u > F[k]) ++k;
  }
  return k;
}

// One resample into `counts` (length `units`).
void draw_resample(int units, double* counts, const PoissonTable& table) {
  double drawn = 0;
  double largest = 0;
  for (int unit = 0; unit < units; ++unit) {
    int k = poisson_count(unif_rand(), table);
    counts[unit] = k;
    drawn += k;
    if (k > largest) largest = k;
  }
  const double n = units;
  for (; drawn < n; ++drawn) counts[static_cast<int>(R_unif_index(n))] += 1;
  while (drawn > n) {
    int unit = static_cast<int>(R_unif_index(n));
    if (unif_rand() * largest < counts[unit]) {
      counts[unit] -= 1;
      drawn -= 1;
    }
  }
}

}  // namespace

// A units x resamples matrix of unit multiplicities, one column per resample,
// drawn one resample after the other from R's random number stream.
// [[Rcpp::export]]
Rcpp::NumericMatrix draw_multiplicities_cpp(int units, int resamples) {
  if (units < 1 || resamples < 0) Rcpp::stop("`units` must be positive and `resamples` >= 0");
  static const PoissonTable table;
  Rcpp::NumericMatrix counts(units, resamples);
  for (int resample = 0; resample < resamples; ++resample) {
    draw_resample(units, counts.begin() + static_cast<R_xlen_t>(resample) * units, table);
  }
  return counts;
}
