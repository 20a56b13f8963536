#include "combinations.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace {

// Stores r * i / j, a division known to be exact, without forming r * i:
// splitting r = q * j + s keeps every product inside 64 bits whenever the
// result fits. Returns false when the result does not fit.
bool times_then_divide(std::int64_t r, std::int64_t i, std::int64_t j, std::int64_t* out) {
  const std::int64_t q = r / j, s = r % j;
  std::int64_t high;
  if (__builtin_mul_overflow(q, i, &high)) return false;
  // s < j and i <= INT_MAX, so s * i cannot overflow; s * i is divisible by j
  // because r * i is.
  return !__builtin_add_overflow(high, s * i / j, out);
}

}  // namespace

std::int64_t n_combinations(int n, int k) {
  if (k == 0) return 1;
  if (k > n) return 0;
  if (k < 0) return 1;
  const int m = std::min(k, n - k);
  if (m <= 0) return 1;
  std::int64_t r = 1;
  for (std::int64_t j = 1; j <= m; ++j) {
    // After this step r == choose(n, j).
    if (!times_then_divide(r, static_cast<std::int64_t>(n) + 1 - j, j, &r)) return -1;
  }
  return r;
}

std::vector<int> first_combination(int k) {
  if (k < 0) throw std::length_error("cannot create std::vector larger than max_size()");
  std::vector<int> comb(static_cast<std::size_t>(k));
  std::iota(comb.begin(), comb.end(), 1);
  return comb;
}

bool next_combination(std::vector<int>& comb, int n) {
  const std::int64_t k = static_cast<std::int64_t>(comb.size());
  for (std::int64_t i = k - 1; i >= 0; --i) {
    // Position i can rise no higher than n - k + 1 + i. An element at or past
    // that ceiling counts as exhausted, so a malformed vector (k > n) simply
    // ends the walk instead of rising without bound.
    const std::int64_t ceiling = static_cast<std::int64_t>(n) - k + 1 + i;
    if (comb[i] < ceiling) {
      ++comb[i];
      for (std::int64_t j = i + 1; j < k; ++j) comb[j] = comb[j - 1] + 1;
      return true;
    }
  }
  return false;
}

void advance_combination(std::vector<int>& comb, int n, std::int64_t steps) {
  for (std::int64_t s = 0; s < steps; ++s) next_combination(comb, n);
}
