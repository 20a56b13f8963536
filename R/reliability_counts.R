# The counts over pairable sets on which both disagreements rest.

# `sets` are the pairable sets of pairable_unit_sets(), whose elements are values
# 1..n_values. Returns:
#   pairable_sets  N, the number of sets of pairable units;
#   frequencies    f_v, the number of pairable sets holding value v;
#   size_counts    N_s, the number of pairable sets of size s, at index s + 1.
reliability_counts <- function(sets, n_values) {
  list(pairable_sets = length(sets$size),
       frequencies = tabulate(sets$element, n_values),
       size_counts = tabulate(sets$size + 1L, max(sets$size, -1L) + 1L))
}
