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

# The ratio metric compares two numbers by their ratio, which a scale keeps
# only while the numbers stay in the normal range of doubles: below it they
# lose their precision or become 0, and 0 beside 0 has no ratio. A number
# that the scale pushes there is harmless beside numbers 2^53 times larger or
# more (their ratio difference is 1 either way), but beside a smaller number,
# or a close one, it is an error rather than a wrong difference.
check_ratio_span <- function(metric, numbers, scale) {
  if (metric != "ratio" || scale == 1) return(invisible())
  sorted <- sort(unique(numbers[numbers >= 0]))
  lost <- which(sorted > 0 & sorted * scale < .Machine$double.xmin)
  near <- lost[lost > 1L | c(sorted[-1L], Inf)[lost] < sorted[lost] * 2^53]
  if (length(near)) {
    at <- near[1]
    partner <- sorted[if (at > 1L) at - 1L else at + 1L]
    abort(paste("the ratio metric cannot compare %s with %s beside %s in double precision:",
                "the large number forces a scale at which the small ones lose their ratio;",
                "leave out or round the smallest numbers"),
          label_text(sorted[at]), label_text(partner), label_text(max(sorted)))
  }
}
