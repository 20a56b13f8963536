# The counts over pairable sets on which both disagreements rest. They are
# recomputed from any selection of units (repeats allowed), so a resampled
# list of units gives the counts of the resample.

# `sets` is a list of units, each a list of coder sets of values 1..n_values.
# Only units with at least two sets are pairable. Returns:
#   pairable       whether each unit is pairable;
#   pairable_sets  N, the number of sets of pairable units;
#   frequencies    f_v, the number of pairable sets holding value v;
#   size_counts    N_s, the number of pairable sets of size s, at index s + 1.
reliability_counts <- function(sets, n_values) {
  pairable <- lengths(sets) >= 2L
  pairable_sets <- unlist(sets[pairable], recursive = FALSE, use.names = FALSE)
  sizes <- lengths(pairable_sets)
  list(pairable = pairable,
       pairable_sets = length(pairable_sets),
       frequencies = tabulate(as.integer(unlist(pairable_sets)), n_values),
       size_counts = tabulate(sizes + 1L, if (length(sizes)) max(sizes) + 1L else 0L))
}
