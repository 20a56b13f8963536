# The pooled chance model of set_alpha(by = , chance = "pooled"): the groups
# (batches, languages, waves of one variable) are measured as one study, the
# pooled study, in which every group's units are units of their own. Its
# expected disagreement is computed once, as set_alpha() computes that of a
# study, and serves every group; each group's observed disagreement is the
# sum over its own pairs, with the distances of the pooled study's metric (the
# ordinal positions and the interval range of all groups' values), so that
# both disagreements of a group's alpha use one metric. Then the whole
# study's observed disagreement is the groups' weighted by their pairable
# sets, and 1 - alpha of the whole study the same mean of the groups'.
#
# The bootstrap resamples each group's units within the group, as many as it
# has, and recomputes the pooled expected disagreement of every replicate
# from all groups' resamples together: the chance model varies with the data
# as it would had other units been coded, and each group's interval holds
# that uncertainty as well as its own. The groups are drawn one after the
# other from one random number stream, each from the state kept in its
# bootstrap, so that a group's diagnostics replay its own draws (see
# replay_resamples()); a single group draws exactly what set_alpha() draws on
# its rows.

# The results of the groups under the pooled chance model, as set_alpha_by()
# gathers them (a `value` and a `note` each): `measured` holds the groups'
# steps of measured_fit(), `settings` their settings (the metric is one for
# all groups).
pooled_groups <- function(measured, settings) {
  fitted <- which(!vapply(measured, function(step) is.null(step$value), NA))
  if (!length(fitted)) return(measured)
  partials <- lapply(measured[fitted], `[[`, "value")
  setting <- settings[[fitted[1L]]]
  pooled <- pooled_study(lapply(partials, `[[`, "study"), setting$metric)
  whole <- measured_study(pooled$study, metric_of(setting$metric), reweighted = TRUE)
  point <- fit_point_expected(list(measured = whole), setting)
  terms <- unit_terms(whole)
  # The group of each pairable unit of the pooled study, and the units of each
  # group among them.
  unit_group <- pooled$unit_group[whole$sets$units]
  group_units <- split(seq_along(unit_group), factor(unit_group, seq_along(fitted)))
  observed <- pooled_observed(whole, replicate_sums(outer(unit_group, seq_along(fitted), "==") * 1,
                                                    terms),
                              matrix(whole$counts$frequencies, length(fitted),
                                     length(whole$values), byrow = TRUE))
  unit_disagreement <- measured_disagreements(whole)$units
  bootstraps <- if (setting$boot > 0) pooled_bootstrap(whole, terms, group_units, setting)
  results <- measured
  results[fitted] <- lapply(seq_along(fitted), function(group) {
    partial <- partials[[group]]
    group_setting <- settings[[fitted[group]]]
    noted_step({
      disagreements <- list(observed = observed[group],
                            units = unit_disagreement[group_units[[group]]])
      fit <- new_set_alpha(disagreements, point$expected, group_setting$metric, "set",
                           point$method, group_setting$threads, partial$study, partial$measured,
                           partial$measured$counts, group_setting$thresholds)
      if (!is.null(bootstraps)) fit$bootstrap <- bootstraps[[group]]()
      fit
    }, measured[[fitted[group]]]$note)
  })
  results
}

# The observed disagreements of studies of the pooled study `whole` from
# their sums (see weighted_sums()), each under the pooled study's metric: the
# differences of the values and their scale come from `frequencies` (one row
# per study), those of the pooled study or of the pooled replicate that the
# study is part of, not from the study's own.
pooled_observed <- function(whole, sums, frequencies) {
  sums$frequencies <- frequencies
  observed_disagreement(sums, whole)
}

# One flat study (see reliability_data()) of the groups' flat `studies`, each
# group's units and coders numbered apart from the others', and the group of
# each unit (`unit_group`). The categories are compared by label across the
# groups and numbered as set_alpha() numbers those of one study under
# `metric` (pooled_scale()).
pooled_study <- function(studies, metric) {
  scale <- pooled_scale(lapply(studies, `[[`, "levels"), metric)
  offsets <- function(counts) cumsum(c(0L, counts))[seq_along(counts)]
  n_units <- vapply(studies, function(study) length(study$units), 0L)
  n_coders <- vapply(studies, function(study) length(study$coders), 0L)
  n_sets <- vapply(studies, function(study) length(study$set_size), 0L)
  set_size <- unlist(lapply(studies, `[[`, "set_size"))
  value <- unlist(Map(function(study, index) index[study$value], studies, scale$index))
  # A group whose categories are numbered in another order than the pooled
  # levels (its own `levels`) has its values sorted again within each set.
  set_of_value <- rep.int(seq_along(set_size), set_size)
  value <- value[order(set_of_value, value, method = "radix")]
  list(study = list(units = seq_len(sum(n_units)), coders = seq_len(sum(n_coders)),
                    levels = scale$levels, values = scale$values,
                    set_unit = unlist(lapply(studies, `[[`, "set_unit")) +
                      rep.int(offsets(n_units), n_sets),
                    set_coder = unlist(lapply(studies, `[[`, "set_coder")) +
                      rep.int(offsets(n_coders), n_sets),
                    set_size = set_size, value = value),
       unit_group = rep.int(seq_along(studies), n_units))
}

# The categories of all groups (`levels`, the levels of each group's study)
# on one scale, as category_scale() puts those of one study: the levels in
# order, the number of each, and for each group the position of each of its
# levels among them (`index`). Numbers are compared by value and other labels
# as text. The ordinal metric needs one order: categories that are not
# numbers must be the same levels, in the same order, in every group.
pooled_scale <- function(levels, metric) {
  numeric <- all(vapply(levels, is.numeric, NA))
  if (metric_of(metric)$needs == "order" && !numeric) {
    check_pooled_order(levels)
    scale <- category_scale(levels[[1L]], metric, levels[[1L]])
  } else {
    scale <- category_scale(if (numeric) unlist(levels) else label_text(unlist(levels)), metric)
  }
  key <- if (numeric) identity else label_text
  scale$index <- lapply(levels, function(group) match(key(group), key(scale$levels)))
  scale
}

# The bootstrap of every group under the pooled chance model (see the top of
# this file), for the pooled study `whole` with its unit terms `terms`
# (unit_terms()); `group_units` are the pairable units of each group in it.
# Returns for each group a function that summarises its replicates (see
# replicates_summary()), to be called where the group's warnings become its
# note.
pooled_bootstrap <- function(whole, terms, group_units, setting) {
  boot <- setting$boot
  columns <- sum(terms$parts %in% c("frequencies", "sizes"))
  check_cells(as.double(boot) * columns,
              sprintf("The counts of %s pooled replicates", format_count(boot)),
              "Use fewer replicates (`boot`)")
  width <- replicate_width(whole)
  group_terms <- lapply(group_units, function(units) unit_rows(terms, units))
  # The profiles of each group's units, numbered within the group as in the
  # group's own fit, whose diagnostics replay its draws.
  profiles <- unit_profiles(whole$sets)
  group_profiles <- lapply(group_units, function(units) renumbered(profiles[units]))
  # First the draws of every group, each from the state it starts with, and
  # the counts of the pooled replicates that they add up to.
  drawn <- with_seed(setting$seed, lapply(seq_along(group_units), function(group) {
    state <- random_state()
    sums <- resample_units(group_profiles[[group]], boot, FALSE, function(multiplicity) {
      replicate_sums(multiplicity, group_terms[[group]])[c("frequencies", "sizes")]
    }, width)
    list(state = state, frequencies = do.call(rbind, lapply(sums, `[[`, "frequencies")),
         sizes = do.call(rbind, lapply(sums, `[[`, "sizes")))
  }))
  frequencies <- Reduce(`+`, lapply(drawn, `[[`, "frequencies"))
  sizes <- Reduce(`+`, lapply(drawn, `[[`, "sizes"))
  plan <- planned_method(whole$counts, whole$metric, whole$values, setting$method, boot)
  expected <- study_expected(whole, plan$method, setting$threads)(frequencies, sizes)
  # Then each group's draws again, for its observed disagreements under the
  # metric of the pooled replicate each belongs to.
  lapply(seq_along(group_units), function(group) {
    done <- 0L
    observed <- unlist(resamples_from(drawn[[group]]$state, group_profiles[[group]], boot,
                                      function(multiplicity) {
      replicates <- done + seq_len(ncol(multiplicity))
      done <<- done + ncol(multiplicity)
      pooled_observed(whole, replicate_sums(multiplicity, group_terms[[group]]),
                      frequencies[replicates, , drop = FALSE])
    }, width))
    alphas <- 1 - observed / expected
    alphas[expected == 0] <- NA_real_
    function() {
      replicates_summary(alphas, setting$conf_level, setting$thresholds,
                         length(group_units[[group]]), setting$seed, drawn[[group]]$state,
                         plan$method)
    }
  })
}

# The unit terms of product_terms() of the units `units` alone.
unit_rows <- function(terms, units) {
  terms$terms <- if (terms$dense) {
    terms$terms[, units, drop = FALSE]
  } else {
    terms$terms[units, , drop = FALSE]
  }
  terms
}
