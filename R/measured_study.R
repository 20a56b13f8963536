# The measured study: the pairable sets of a study, their pairs and the parts
# of the distance of each kind of pair, from which the fit's observed
# disagreement and the weighted sums of every derived study (R/study_sums.R)
# are computed.

# A measured study from its parts (see measured_study() for what each holds):
#   metric      the metric object (R/metrics.R);
#   sets        the pairable sets (pairable_unit_sets()), their elements
#               numbered over the active values;
#   active      the values in use among the study's values, and `values` the
#               numbers of the values of the sets;
#   pairs       the pairs of sets of each unit, with the `kind` of each pair,
#               and `kinds` one pair of each kind (pair_kinds());
#   counts      the counts of the pairable sets (reliability_counts());
#   parts       the parts of the distance of each kind of pair (kind_parts());
#   distances   the distance of every pair, from its kind's parts;
#   cell_terms  NULL, or the cell terms of the ordinal spreads (cell_terms()).
# Fields beyond these (`...`) are those of a whole-set study
# (whole_set_study()). The lengths that tie the parts together are checked:
# a mismatch is a fault of the package.
new_measured_study <- function(metric, sets, active, values, pairs, kinds, counts, parts,
                               cell_terms = NULL, ...) {
  kind_count <- length(kinds$first)
  stopifnot(length(pairs$kind) == length(pairs$first),
            length(kinds$second) == kind_count,
            length(parts$constant) == kind_count,
            is.null(parts$spread) || length(parts$spread) == kind_count)
  measured <- list(metric = metric, sets = sets, active = active, values = values, pairs = pairs,
                   kinds = kinds, counts = counts, parts = parts,
                   distances = pair_distances(parts)[pairs$kind], ...)
  measured$cell_terms <- cell_terms
  measured
}

# Everything that the observed disagreement of a study, and of any study that
# weighs its pairs and sets anew, is computed from: the pairable sets with
# their values renumbered over the active values (active_values()), the
# values' numbers, the pairs of sets of each unit with the kind of each pair,
# one pair of each kind (`kinds`, see pair_kinds()), the counts of the
# pairable sets (reliability_counts()), the parts of the distance of each
# kind of pair (kind_parts(); `parts$constant[pairs$kind]` is that of every
# pair, and the unmatched values are kept with `unmatched`) and the distance
# of every pair. With `reweighted`, the ordinal
# metric also gets the cell terms (cell_terms()) that studies with other
# frequencies read, where they are few (see cell_terms_fit()). The pairs join
# the different sets of each unit, or with `every_pair` every two sets, for
# the diagnostics that tell the coders apart (see set_pairs()).
measured_study <- function(study, metric, reweighted = FALSE, every_pair = FALSE,
                           unmatched = FALSE) {
  sets <- pairable_unit_sets(study)
  active <- active_values(tabulate(sets$element, length(study$values)))
  position <- integer(length(study$values))
  position[active] <- seq_along(active)
  sets$element <- position[sets$element]
  paired <- pair_kinds(sets, set_pairs(sets, every_pair))
  pairs <- paired$pairs
  values <- study$values[active]
  counts <- reliability_counts(sets, length(active))
  recomputed <- reweighted && metric$reweighted == "recomputed"
  large_sets <- recomputed && !cell_terms_fit(sets, pairs)
  parts <- kind_parts(sets, paired$kinds, metric, values, counts$frequencies,
                      unmatched || large_sets)
  new_measured_study(metric, sets, active, values, pairs, paired$kinds, counts, parts,
                     cell_terms = if (recomputed && !large_sets) {
                       cell_terms(sets, pairs, length(active))
                     })
}

# The disagreements of the study itself (from measured_study() or
# whole_set_study()): those of its `units` (unit_mean_distances()) and the
# `observed` disagreement, their mean weighted by the number of sets of each
# unit. A unit of m sets adds 2 / (m - 1) times the distances of its pairs,
# m times its mean distance: the sum over the units of one pass over the
# pairs, where the bootstrap and the diagnostics weigh the pairs anew (see
# R/study_sums.R).
measured_disagreements <- function(measured) {
  m <- measured$sets$sets_per_unit
  units <- unit_mean_distances(measured$distances, measured$pairs, measured$sets)
  list(units = units, observed = sum(m * units) / sum(m))
}
