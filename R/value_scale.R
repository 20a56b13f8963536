# The numbers of the values (interval and ratio metrics) enter differences and
# sums of two values, which overflow to Inf for numbers near the largest double
# although the metrics' differences only depend on ratios of such numbers.

# A power of two to multiply the numbers of the values by before any
# difference or sum of two of them is formed: it brings the largest magnitude
# down to at most 2^1022, so that neither can overflow. Multiplying by a power
# of two is exact, and the differences do not depend on the scale, so results
# equal those of the same data at a smaller scale. Data that need no scaling
# keep the scale 1 and are left bit for bit as they are; scaling them, or
# scaling further than needed, would push their smallest numbers into the
# subnormal range, where they lose precision. Non-finite numbers are ignored.
value_scale <- function(numbers) {
  largest <- max(abs(numbers[is.finite(numbers)]), 0)
  2^-max(0, ceiling(log2(largest)) - 1022)
}
