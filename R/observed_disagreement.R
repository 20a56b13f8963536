# The observed disagreement: how much the codings of each unit differ.

# For each unit, the sum of the set distances over the ordered pairs of its
# coders' sets, divided by the number of sets less one; 0 for a unit with
# fewer than two sets, which cannot be paired. The observed disagreement is
# the sum of these over the pairable units, divided by the number of
# pairable sets.
unit_disagreements <- function(sets, differences) {
  vapply(sets, function(unit) {
    m <- length(unit)
    if (m < 2L) return(0)
    total <- 0
    for (i in seq_len(m - 1L)) {
      for (j in (i + 1L):m) total <- total + set_pair_distance(unit[[i]], unit[[j]], differences)
    }
    # The distance is symmetric: each unordered pair stands for two ordered ones.
    2 * total / (m - 1L)
  }, numeric(1), USE.NAMES = FALSE)
}
