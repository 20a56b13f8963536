// The expected-disagreement engine: for every size pair (|C|, |K|), the
// weighted average set distance over all pairs of a |C|-subset C and a
// |K|-subset K of 1..n, evaluated on OpenMP threads and combined into one
// number. A user interrupt ends a call within a fraction of a second (see
// interrupt.h).
#ifndef TESSARY_ENGINE_H
#define TESSARY_ENGINE_H

#include <Rcpp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "value_set.h"

// One size pair handed to one parallel region. The threads only read it,
// except for the two sums and the failure flag, which each thread updates once
// inside the critical section.
struct PairTask {
  // Frequency of each value by value (index 0 unused), and that frequency
  // minus one: the factors of the pair weight.
  const std::vector<double>& weight_frequency;
  const std::vector<double>& weight_frequency_minus_one;
  const MetricParams& params;
  std::int64_t c_combination_count;
  int n_values;
  int c_size;
  int k_size;
  double weight_sum = 0.0;
  double weighted_distance_sum = 0.0;
  bool out_of_memory = false;
};

// Turns one size pair's sums into its contribution to the expected
// disagreement: 0 when no pair had weight, otherwise the weighted mean
// distance times both size weights, doubled when |C| != |K| (the size pair
// stands for both orders).
double finalise_pair(double weight_sum, double weighted_distance_sum, double c_size_weight,
                     double k_size_weight, int c_size, int k_size);

double calc_svDe_cpp(int n_values, const Rcpp::IntegerVector& c_sizes,
                     const Rcpp::IntegerVector& k_sizes, const Rcpp::NumericVector& frequencies,
                     int frequency_offset, const Rcpp::NumericVector& c_size_weights,
                     const Rcpp::NumericVector& k_size_weights, const std::string& type,
                     double ordinal_total, double ordinal_first, double ordinal_last,
                     double interval_min, double interval_max,
                     const Rcpp::NumericVector& values, int n_threads);

#endif
