// Counting and walking the k-subsets of 1..n in lexicographic order.
#ifndef TESSARY_COMBINATIONS_H
#define TESSARY_COMBINATIONS_H

#include <cstdint>
#include <vector>

// The number of k-subsets of 1..n: 1 for k == 0 and k == n, 0 for k > n, and
// 1 for a negative k not above n.
// Returns -1 when the count does not fit in a signed 64-bit integer; the
// arithmetic is checked, so no intermediate product ever overflows.
std::int64_t n_combinations(int n, int k);

// {1, 2, ..., k}; a negative k raises std::length_error.
std::vector<int> first_combination(int k);

// Steps `comb` to its lexicographic successor among the subsets of 1..n and
// returns true, or returns false and leaves it unchanged if it is the last.
bool next_combination(std::vector<int>& comb, int n);

// Applies next_combination `steps` times (nothing for steps <= 0).
void advance_combination(std::vector<int>& comb, int n, std::int64_t steps);

#endif
