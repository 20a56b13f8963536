# The classical (single-valued) alpha over whole sets: every distinct set
# that a coder gave a unit is one label, and two labels are as far apart as
# the whole-set distance between their sets (exact match, Jaccard or MASI;
# see whole_set_distance()).
#
# The classical coincidence matrix of the distinct sets o_ck adds, for every
# unit with m_u pairable sets, 1 / (m_u - 1) for each ordered pair of its
# sets, one of label c and the other of label k; its margins n_c count the
# pairable sets of each label, N in all. Then
#   D_o = sum of o_ck d(c, k) / N,
#   D_e = sum of n_c n_k d(c, k) / (N (N - 1)),
# and alpha = 1 - D_o / D_e. The sum of o_ck d(c, k) is the sum over the
# unordered pairs of sets of every unit of 2 / (m_u - 1) times their distance,
# which is how it is computed: as the observed disagreement of a study in
# which each set holds one value, its label, and each pair of sets is at its
# whole-set distance. The bootstrap and the coder diagnostics then weigh the
# pairs and sets of that study as they weigh those of the set-valued one
# (see R/study_sums.R), and only the expected disagreement is computed apart,
# from the label counts (whole_set_expected()).

# The fit of the whole-set alpha of the flat study `study` (from
# reliability_data()) under `distance`; the other arguments are those of
# set_alpha(), checked.
whole_set_alpha <- function(study, distance, threads, boot, conf_level, thresholds, seed,
                            progress) {
  measured <- whole_set_study(study, distance)
  check_pairable_sets(measured$counts$pairable_sets)
  refuse_too_many_comparisons(measured$distinct, distance)
  expected <- study_expected(measured)
  fit <- new_set_alpha(measured_disagreements(measured),
                       expected(matrix(measured$counts$frequencies, 1L), NULL), label_metric_name,
                       distance, "coincidences", threads, study, measured,
                       measured$category_counts, thresholds)
  fit$distinct_sets <- length(measured$values)
  if (boot > 0) {
    seconds <- whole_set_seconds(measured, boot)
    fit$bootstrap <- resampled_alpha(measured, boot, conf_level, thresholds, seed,
                                     resolve_progress(progress, seconds), "coincidences",
                                     expected)
  }
  fit
}

# The study of whole sets, in the form that R/study_sums.R weighs (see
# measured_study()): the pairable sets, each holding one value, its label (its
# kind, the number of its distinct set in the order of first appearance); the
# pairs of sets of each unit and their kinds (see pair_kinds()); the label
# counts; the whole-set distance of each kind of pair as the constant part of
# its distance, and that of every pair; the distinct sets for the expected
# disagreement (`distinct`, see distinct_set_table()); and the counts of the
# categories of the pairable sets (`category_counts`), which the fit reports.
# The pairs join the different sets of a unit, or with `every_pair` every two
# sets, for the coder diagnostics (see set_pairs()).
whole_set_study <- function(study, distance, every_pair = FALSE) {
  sets <- pairable_unit_sets(study)
  paired <- pair_kinds(sets, set_pairs(sets, every_pair))
  kinds <- paired$kinds
  distances <- whole_set_distance(distance, shared_values(sets, kinds),
                                  sets$size[kinds$first], sets$size[kinds$second])
  label <- sets$kind
  first <- match(seq_len(max(0L, label)), label)
  n_sets <- length(label)
  labelled <- sets
  labelled$size <- rep.int(1L, n_sets)
  labelled$start <- seq_len(n_sets)
  labelled$element <- label
  new_measured_study(metric_of(label_metric_name), labelled, seq_along(study$values),
                     seq_along(first), paired$pairs, kinds,
                     counts = list(pairable_sets = n_sets,
                                   frequencies = tabulate(label, length(first)),
                                   size_counts = c(0L, n_sets)),
                     parts = list(constant = distances), distance = distance,
                     distinct = distinct_set_table(sets$size[first], elements_of(sets, first),
                                                   length(study$values)),
                     category_counts = reliability_counts(sets, length(study$values)))
}

# The expected disagreement of studies from their label counts (one row per
# study, one column per distinct set), as sums_alphas() calls it: the mean
# whole-set distance of two sets drawn without replacement from the N sets
# of the study (see the top of R/whole_set_distance.R).
whole_set_expected <- function(measured) {
  function(frequencies, size_counts) {
    frequencies <- as.matrix(frequencies)
    total <- rowSums(frequencies)
    apart <- total^2 - rowSums(frequencies^2) -
      shared_similarity(measured$distinct, measured$distance, frequencies)
    apart / (total * (total - 1))
  }
}

# The estimated seconds of the expected disagreements of `studies` studies
# (such as the replicates of a bootstrap): the comparisons of the distinct
# sets are made again for every chunk of replicates, and their similarities
# weigh the counts of each study.
whole_set_seconds <- function(measured, studies) {
  comparisons <- if (measured$distance == "exact") 0 else sum(measured$distinct$comparisons)
  chunks <- ceiling(studies / max(1, floor(2^22 / length(measured$sets$units))))
  comparisons * (1.4e-7 * chunks + 5e-9 * studies)
}
