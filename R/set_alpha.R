#' Agreement coefficient alpha for set-valued coding data
#'
#' Computes how well coders agree when each coder may give each unit a *set*
#' of categories (for instance all topics of a news article), not just one.
#' `alpha = 1 - observed / expected`: 1 is perfect agreement, 0 agreement at
#' chance level. When every set holds exactly one category, alpha equals the
#' classical (single-valued) alpha for the same metric.
#'
#' @section Input:
#' `data` comes in one of three forms.
#' \describe{
#'   \item{Long data frame}{One row per unit, coder and category, in the
#'     columns named by `unit`, `coder` and `value`: a coder who gave a unit
#'     two categories has two rows for it, or one row whose cell lists both
#'     separated by `sep` (`"a; b"`), read as the cells of a matrix are.
#'     Rows of both kinds may be mixed.}
#'   \item{Matrix}{A coders x units matrix (`coders_in = "columns"` for units
#'     x coders). Each cell holds the set of one unit and coder: a number, or
#'     a string that lists the categories separated by `sep`, so that `"2;5"`
#'     is the set \{2, 5\}. Row and column names label the coders and units;
#'     without them, their positions do.}
#'   \item{Wide data frame}{One row per unit and one column per coder
#'     (`coders_in = "rows"` for one row per coder). The column named by
#'     `unit` labels the units and is not a coder; with `unit = NULL` the row
#'     names label them (their positions, when the row names are automatic).
#'     The cells follow the matrix rules; the levels of factor columns give
#'     the categories, and for the ordinal metric the levels of ordered
#'     factor columns give their order (an unordered factor's levels are
#'     often merely alphabetical, so they are not taken as an order).}
#'   \item{Sets as vectors}{A list matrix, or a wide data frame with list
#'     columns (one per coder), holds each set as an R vector, such as
#'     `c("spam", "insult")`; a long data frame may likewise hold a list
#'     column of values, one vector per row. A vector of length 0
#'     (`character(0)`, `NULL`) is the empty set, and each element is one
#'     category, kept whole (`sep` does not apply; labels that hold `sep`,
#'     "," or "|" give a warning). Otherwise the rules below
#'     are those of the other forms, and the same codings give the same
#'     study in every form.}
#' }
#' A data frame's form is read from its column names, in this order, and
#' never guessed: with the columns named by `unit`, `coder` and `value` it is
#' long; with the coder or the value column but not all three it is an error
#' that lists what is there and what is missing; with the column named by
#' `unit` (or with `unit = NULL`) it is wide, and a unit on two rows is an
#' error; with none of them it is an error that says how to name the columns
#' of either form. With `coders_in = "rows"`, the column named by `coder`
#' (or `coder = NULL`) labels the rows instead. Column names go in quotes:
#' `unit = "item_id"`.
#'
#' `NA` (and `NaN`) means "not coded", in every form, and so does a blank
#' label: `""` or only white space, as `read.csv()` gives for a skipped cell.
#' An `NA` or blank cell, or a unit and coder whose only rows have such a
#' category, is missing, and such rows beside categories are dropped. The
#' empty set (none of the categories applies) is said explicitly: by a label
#' named in `empty`, such as `empty = "none"`. `empty = ""` reads blanks as
#' the empty set instead, and for data that write the empty set as `NA`,
#' `empty = NA` reads every `NA` as the empty set. A unit and coder with both
#' an empty label and categories is an error. A category given twice in one
#' cell counts once; a long data frame must not give a unit, coder and category
#' on two rows.
#'
#' Labels are compared without the white space around them (non-breaking
#' spaces included), alike in every form, and byte for byte otherwise: labels
#' that are not valid text in the session's encoding (a Latin-1 file read as
#' UTF-8) are an error that names the first, rather than lost. Where a wide
#' data frame mixes number and string columns, a string that reads as a number
#' is that number (`"1e+05"` is 1e5). Some labels look like slips and give a
#' warning, one for each kind: an `empty` label that occurs nowhere in
#' `data`, categories that differ only in case (`"None"` and `"none"`), or
#' only in case from an `empty` label, and data in which no cell holds `sep`
#' but cells hold "," or "|". A separator at the end of a cell (`"x;"`) ends
#' it, as a trailing blank would.
#'
#' Units, coders and numeric categories are told apart by their exact values
#' (0.1 + 0.2 is not 0.3), also against `levels` given as strings. Units and
#' coders are sorted: numbers by value,
#' strings as [sort()] does, factors by their levels.
#'
#' Only units coded by at least two coders count ("pairable"). The
#' categories are mapped to the values of the metric as follows:
#' \describe{
#'   \item{nominal}{any labels; their order does not matter.}
#'   \item{ordinal}{the order of `levels`, of an ordered factor's levels, or
#'     of numeric categories.}
#'   \item{interval, ratio}{the categories must be numbers (ratio: >= 0).}
#' }
#' `levels` lists every category in order; categories that are never used
#' are allowed and count with frequency 0.
#'
#' @section Computation:
#' The observed disagreement averages the distance ([set_distance()]) between
#' the sets of every two coders of a unit; the expected disagreement
#' ([expected_disagreement()]) is the mean distance between random sets drawn
#' with the sizes and category frequencies of the data. Both use the value
#' frequencies over the sets of pairable units.
#'
#' @section Whole sets:
#' `distance` chooses between two models. The default, "set", is the
#' set-valued coefficient described above: it compares the categories inside
#' the sets, so that \{a, b\} against \{a\} is a partial disagreement under
#' any metric, and its chance model draws random sets category by category,
#' with the data's set sizes and category frequencies.
#'
#' "masi", "jaccard" and "exact" compute the classical (single-valued) alpha
#' instead, with every distinct set as one label: \{a, b\} and \{a\} are two
#' labels, as "x" and "y" would be. Partial credit comes only from the
#' distance between the two labels' sets; with `s` categories shared and `u`
#' in either set, it is
#' \describe{
#'   \item{masi}{`1 - m * s / u`, with `m` = 1 for equal sets, 2/3 when one
#'     holds the other, 1/3 when they only overlap and 0 when they are
#'     disjoint;}
#'   \item{jaccard}{`1 - s / u`;}
#'   \item{exact}{0 for equal sets and 1 otherwise, the classical nominal alpha
#'     of the sets as labels.}
#' }
#' Two empty sets are equal (distance 0); an empty set and a non-empty one
#' are disjoint (distance 1 under all three). The observed disagreement comes
#' from the classical coincidence matrix of the distinct sets, whose units'
#' ordered pairs of sets weigh `1 / (m - 1)` (`m` coders), and the expected
#' disagreement from its margins: the chance model draws whole sets as they
#' occur in the data, not categories. These distances need the nominal
#' metric; `method` and `threads` have nothing to choose for them.
#'
#' The two models give different numbers for the same data, as they measure
#' different things: the whole-set alpha asks whether coders give the same
#' *combination* of categories, rated against how often each combination
#' occurs, while the set-valued alpha asks how many of the categories they
#' share, rated against how often each category occurs. Where sets are
#' mostly single categories, they are close (with one category in every set
#' all of them equal the classical nominal alpha). Otherwise the distances
#' differ (\{a, b\} is at 1/3 from \{a\} and at 1/2 from \{b, c\} under the
#' set-valued nominal distance, at 2/3 and 8/9 under MASI, at 1/2 and 2/3
#' under Jaccard, at 1 under exact match), and so do the chance models: with
#' many distinct combinations, each rare, the whole-set expected
#' disagreement nears 1. Use the set-valued coefficient for the reliability
#' of set-valued codings, with any metric, and the whole-set distances to
#' compare with studies that report a MASI or Jaccard alpha, or where a
#' combination is a category of its own.
#' [category_agreement()] and [coincidences()] look inside the sets and are
#' for the set-valued coefficient only; the other reports and diagnostics
#' work with every `distance` and name it.
#'
#' @section Bootstrap:
#' With `boot = B`, the pairable units are resampled with replacement `B`
#' times (units coded by fewer than two coders add nothing to alpha and are
#' not resampled). Each replicate recomputes both disagreements from its own
#' sets: its category frequencies and set sizes, and with them the ordinal and
#' interval differences. The expected disagreements of the replicates are
#' computed by the method of the smaller estimated time for all of them
#' (with `method = "auto"`), or by the method asked for. A replicate whose sets do not vary has
#' an expected disagreement of 0 and no alpha: such replicates are counted as
#' undefined and left out of the interval and the shares. The interval is the
#' percentile interval of the defined replicates, with a warning when fewer
#' than 100 stand behind it (use 1000 or more), and their standard deviation
#' the bootstrap standard error. The shares below `thresholds` tell how often
#' the coefficient fell short of them; the default 0.667 and 0.8 are the
#' common thresholds for tentative and for reliable coding.
#' [plot()][plot.set_alpha] draws their distribution.
#'
#' @section Groups:
#' With `by`, the rows of `data` (a long or a wide data frame) are split by
#' the values of the `by` columns, such as the variable of a codebook or the
#' batch of a crowd study, and each group is fitted on its own rows (without
#' the `by` columns) as `set_alpha()` would fit them alone, with the same
#' `seed`: each group's bootstrap is reproducible on its own. `metric`,
#' `levels` and `empty` may differ between groups: a named vector or list
#' (for `levels` and `empty`, a list) gives the setting of each group by its
#' name, and its one unnamed element, if any, that of the groups not named;
#' for instance `metric = c(tone = "ordinal", "nominal")`; `distance` is one
#' for all groups (fit the groups again for another). A group's name is
#' its values joined by ":" ("1:late" with two `by` columns); when values
#' that hold ":" would give two groups one name, every value of every group
#' is quoted as R writes a string ("x:y":"z" and "x":"y:z"). The result is a
#' "set_alpha_by" object, which prints as a table with one row per group; see
#' [set_alpha_by-methods]. A group that cannot be fitted, such as one coded by
#' a single coder, or whose sets do not vary, is a row without alpha whose
#' `note` says why; only when no group can be fitted is it an error.
#'
#' `chance` chooses the chance model of the groups. With "group" (the
#' default) each group is a study of its own, with the expected
#' disagreement of its own sets: the right model for the variables of a
#' codebook, whose categories have nothing in common. Groups of units of one
#' variable (batches, languages, waves) are better compared under one chance
#' model: with each group's own, a batch that happens to use fewer
#' categories, or one category more often, has another expected
#' disagreement and so another alpha for the same observed disagreement,
#' which skews the comparison most where the groups are small or unbalanced.
#' With "pooled" every group's expected disagreement is that of the pairable
#' sets of all groups together, computed once: the expected disagreement of
#' the whole study, as `set_alpha()` on all rows computes it when the groups'
#' units are distinct. Each group's observed disagreement is its own, over
#' the pairs of its own units, with the distances of the whole study's
#' metric (for the ordinal metric the positions of the categories among all
#' groups' codings, for the interval metric the range of all groups'
#' values), so that both disagreements of a group's alpha measure with one
#' rule: the groups' alphas then differ only by how much their coders
#' disagree, and 1 - alpha of the whole study is the mean of the groups'
#' 1 - alpha weighted by their pairable sets. Every metric can be pooled, one
#' for all groups; the categories are compared by their labels across
#' groups, and the ordinal metric needs one order of them for all groups (one
#' `levels`, an ordered factor or numbers). Use "group" for the variables of
#' a codebook and "pooled" for groups of units coded under one codebook and
#' compared with each other. With a bootstrap, each replicate resamples every
#' group's own units (as many as it has) and recomputes the pooled expected
#' disagreement from all groups' resamples together: the chance model varies
#' with the data as it would had other units been coded, so a group's
#' interval holds the uncertainty of the pooled model as well as that of its
#' own units, and the replicates of the groups are drawn together, one
#' chance model per replicate. The groups are drawn one after the other from
#' one random number stream (seeded once by `seed`), so a single group draws
#' what `set_alpha()` draws on its rows alone.
#' The diagnostics of a group's fit ([category_agreement()],
#' [coder_agreement()]) recompute under the group's own chance model.
#'
#' @param data A long data frame, a matrix or a wide data frame; see Input.
#' @param metric One of "nominal", "ordinal", "interval" or "ratio", or a
#'   unique beginning of one, such as "int"; with `by`, also one per group.
#' @param unit,coder,value Column names, in quotes, of the unit, the coder
#'   and the category in a long data frame. In a wide data frame, the column
#'   named by `unit` labels the units (by `coder`, the coders, when they are
#'   rows); `NULL` takes them from the row names.
#' @param by `NULL` (default), or the names of one or more columns of a data
#'   frame `data` that split it into groups, each fitted on its own; see
#'   Groups.
#' @param levels Optional: all categories, in order; with `by`, also a named
#'   list of them per group.
#' @param sep The separator of the categories in a string cell, in every
#'   form: the cells of a matrix or wide data frame and the value cells of a
#'   long data frame. Spaces around categories are dropped. `NULL` keeps each
#'   cell whole as one category, for labels that contain ";".
#' @param empty `NULL` (default), or the labels that stand for the empty set,
#'   such as "none". With `NA` among them, every `NA` is the empty set rather
#'   than not coded; with `""`, every blank label. These labels are not
#'   categories and are left out of the levels. With `by`, also a named list
#'   of them per group.
#' @param coders_in For a matrix or a wide data frame: "rows" when each row
#'   holds the codings of one coder, "columns" when each column does. `NULL`
#'   (default) means rows for a matrix and columns for a data frame.
#' @param method How the expected disagreement is computed: "auto"
#'   (default), "enumerate" or "polynomial"; see [expected_disagreement()].
#' @param threads Number of threads for enumeration, at most 1024 (or the
#'   OpenMP thread limit, `OMP_THREAD_LIMIT`, where that is lower); 0 leaves it
#'   to the OpenMP default. `NULL` (default) chooses by the size of the work:
#'   one thread for small enumerations, every core for large ones; see
#'   [expected_disagreement()].
#' @param boot Number of bootstrap replicates; 0 (default) for none. See
#'   Bootstrap.
#' @param conf_level Level of the bootstrap interval, between 0 and 1.
#' @param thresholds The values of alpha against which the bootstrap reports
#'   the share of replicates below each (default 0.667 and 0.8); printed,
#'   tidied and drawn with the fit.
#' @param seed `NULL` (default), or a whole number that seeds the resampling.
#'   The seed is used for the resampling alone, with R's default kinds of
#'   generator (see [RNGkind()]) whatever kind the session uses, so that a
#'   seed gives the same replicates in every session: the random number
#'   stream of the session, and its kind, are restored afterwards. With `NULL`
#'   the resampling draws from the session's stream, so that [set.seed()]
#'   makes it reproducible under the session's kind of generator.
#' @param progress Whether to show the progress of the expected disagreement
#'   and a progress bar over the bootstrap replicates. `NULL` (default) shows
#'   each only in interactive sessions and only when it is expected to take
#'   more than about two seconds; `TRUE` or `FALSE` force it.
#' @param distance "set" (default), the set-valued coefficient, or "masi",
#'   "jaccard" or "exact", the classical alpha with each whole set as one
#'   label and this distance between sets; a unique beginning of one is
#'   enough. See Whole sets.
#' @param chance With `by`: the chance model of the groups. "group"
#'   (default): each group's expected disagreement comes from its own sets,
#'   as `set_alpha()` on its rows alone computes it. "pooled": every group
#'   gets the expected disagreement of all groups' pairable sets together,
#'   and keeps its own observed disagreement, for any metric and with the
#'   bootstrap; see Groups. A unique beginning is enough.
#' @param conf.level The same as `conf_level`, under the name that broom's
#'   [tidy()][tidy.set_alpha] uses; give one of the two.
#' @return An object of class "set_alpha", a list with
#'   \item{alpha}{the coefficient; `NA`, with a warning, when the expected
#'     disagreement is 0;}
#'   \item{observed, expected}{the observed and expected disagreement;}
#'   \item{thresholds}{the thresholds, sorted;}
#'   \item{metric, distance, method, threads}{the metric, the distance, the
#'     method actually used for the expected disagreement ("enumerate" or
#'     "polynomial"; "coincidences" for a whole-set distance, from the margins
#'     of the coincidence matrix) and the number of threads asked for (`NULL`:
#'     by the size of the work);}
#'   \item{units, pairable_units, coders, pairable_sets, categories}{the numbers of
#'     units, of units coded by two or more coders, of coders, of sets of
#'     pairable units and of categories;}
#'   \item{empty_sets, missing}{the number of codings that are the empty set
#'     (over all sets, pairable or not) and of unit-coder cells not coded;}
#'   \item{sizes}{the number of pairable sets of each size, named by size;}
#'   \item{frequencies}{the number of pairable sets that hold each category,
#'     named by category;}
#'   \item{levels}{the categories in order;}
#'   \item{bootstrap}{`NULL` without a bootstrap, else a list with
#'     `replicates` (alpha of each replicate, `NA` where undefined),
#'     `undefined` (their number), `conf_level`, `interval` (lower and upper
#'     bound), `std_error` (the standard deviation of the defined
#'     replicates), `below` (the shares of the defined replicates below each
#'     threshold, named by threshold), `units` (the number of units resampled),
#'     `seed` and `random_state` (the state of the random number generator
#'     when the resampling began, from which [category_agreement()] draws the
#'     same units again) and `method` (how the replicates' expected
#'     disagreements were computed);}
#'   \item{unit_disagreement}{the disagreement of each pairable unit, named by
#'     unit (see [unit_disagreement()]);}
#'   \item{study}{the coding data as parsed, from which the diagnostics
#'     recompute;}
#'   \item{distinct_sets}{with a whole-set distance only: the number of
#'     distinct pairable sets, the labels of the classical alpha.}
#'   Use [summary()] for a fuller report. With `by`, a "set_alpha_by" object
#'   that holds the fit of each group; see Groups.
#' @seealso [news_topics] for an example study; [category_agreement()],
#'   [coder_agreement()], [unit_disagreement()] and [coincidences()] for where
#'   the coders disagree.
#' @export
#' @examples
#' # Long form; the topic "none" says that no topic applies.
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none")
#' fit
#' summary(fit)
#'
#' # The same kind of data as a coders x units matrix: NA is not coded, and
#' # with empty = "" the blank cell is the empty set.
#' codes <- rbind(ann = c("1;2", "3", "", "2"),
#'                bob = c("1;2", "3", "1", NA),
#'                cem = c("1", "2;3", "", "2"))
#' set_alpha(codes, metric = "ordinal", empty = "")
#'
#' # A wide data frame: one row per unit, one column per coder.
#' wide <- data.frame(unit = c("u1", "u2", "u3", "u4", "u5"),
#'                    ann = c("a;b", "c", "none", "b", "a"),
#'                    bob = c("a;b", "c", "none", "c", NA),
#'                    cem = c("a", "b;c", "none", "b", "a"))
#' set_alpha(wide, empty = "none")
#'
#' # Units labelled by the row names of a wide data frame.
#' rownames(wide) <- wide$unit
#' set_alpha(wide[-1], unit = NULL, empty = "none")
#'
#' # The same codings as R vectors: one list column per coder.
#' sets <- data.frame(unit = wide$unit)
#' sets$ann <- list(c("a", "b"), "c", character(0), "b", "a")
#' sets$bob <- list(c("a", "b"), "c", character(0), "c", NA)
#' sets$cem <- list("a", c("b", "c"), character(0), "b", "a")
#' set_alpha(sets)
#'
#' # Each whole set as one label, with the MASI distance between sets, beside
#' # the set-valued coefficient.
#' set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
#'           distance = "masi")
#'
#' # How sure is the coefficient? 200 bootstrap replicates.
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
#'                  boot = 200, seed = 1, progress = FALSE)
#' fit$bootstrap$interval
#' plot(fit)
#'
#' # Two batches of units of one variable, compared under one chance model:
#' # each batch keeps its observed disagreement and takes the expected
#' # disagreement of both batches together.
#' batches <- data.frame(unit = rep(1:12, each = 2), coder = c("A", "B"),
#'                       batch = rep(c("b1", "b2"), c(16, 8)),
#'                       value = c("x", "x", "y", "y", "x", "y", "z", "z", "x", "x",
#'                                 "y", "y", "z", "x", "x", "x", "x", "x", "x", "y",
#'                                 "x", "y", "y", "y"))
#' set_alpha(batches, by = "batch")
#' set_alpha(batches, by = "batch", chance = "pooled")
#' # Ordinal ratings of two waves, their intervals under one chance model
#' # that each replicate resamples with the waves.
#' waves <- data.frame(unit = rep(1:30, each = 3), coder = c("A", "B", "C"),
#'                     wave = rep(c("spring", "autumn"), c(45, 45)),
#'                     value = c(1, 1, 2, 3, 3, 3, 2, 2, 2, 4, 5, 5, 1, 2, 1, 3, 3, 4,
#'                               5, 5, 5, 2, 2, 3, 1, 1, 1, 4, 4, 4, 2, 2, 2, 3, 4, 3,
#'                               5, 4, 5, 1, 1, 2, 3, 3, 3, 2, 3, 4, 1, 2, 2, 4, 5, 3,
#'                               3, 3, 2, 5, 4, 4, 1, 3, 2, 2, 2, 4, 4, 5, 5, 1, 1, 3,
#'                               3, 4, 4, 2, 1, 1, 5, 5, 3, 4, 3, 3, 2, 2, 1, 1, 2, 3))
#' set_alpha(waves, metric = "ordinal", by = "wave", chance = "pooled", boot = 200,
#'           seed = 1, progress = FALSE)
set_alpha <- function(data, metric = "nominal", unit = "unit", coder = "coder",
                      value = "value", by = NULL, levels = NULL, sep = ";", empty = NULL,
                      coders_in = NULL, method = c("auto", "enumerate", "polynomial"),
                      threads = NULL,
                      boot = 0, conf_level = 0.95, thresholds = c(0.667, 0.8), seed = NULL,
                      progress = NULL, distance = c("set", "masi", "jaccard", "exact"),
                      chance = c("group", "pooled"), conf.level = NULL) {
  check_quoted_columns(match.call(), c("unit", "coder", "value", "by"), environment())
  conf_level <- broom_conf_level(conf_level, conf.level, missing(conf_level))
  chance <- match_chance(chance, by)
  # Before `by` splits the rows: its columns may be integer64 too.
  data <- without_integer64(data)
  method <- match_method(method)
  distance <- match_distance(distance)
  if (!is.null(by)) {
    return(set_alpha_by(data, by, list(
      metric = metric, unit = unit, coder = coder, value = value, levels = levels, sep = sep,
      empty = empty, coders_in = coders_in, method = method, threads = threads, boot = boot,
      conf_level = conf_level, thresholds = thresholds, seed = seed, progress = progress,
      distance = distance, chance = chance)))
  }
  metric <- match_metric(metric)
  check_distance_settings(distance, metric, method)
  check_run_settings(threads, boot, conf_level, thresholds, seed, progress)
  settings <- list(metric = metric, unit = unit, coder = coder, value = value, levels = levels,
                   sep = sep, empty = empty, coders_in = coders_in, method = method,
                   threads = threads, boot = boot, conf_level = conf_level,
                   thresholds = sort(unique(thresholds)), seed = seed, progress = progress,
                   distance = distance)
  partial <- measured_fit(data, settings)
  completed_fit(partial, fit_point_expected(partial, settings), settings)
}

# A fit comes in two steps, so that the groups of set_alpha(by = ) can
# compute the expected disagreements of many small studies in one call
# between them (see set_alpha_by()): measured_fit() reads and measures the
# data, completed_fit() adds the expected disagreement and the bootstrap.
# `settings` are the arguments of set_alpha(), checked, with `metric`,
# `method` and `distance` matched and `thresholds` sorted.

# The study of `data` read and measured: its `study`, its `measured` study
# (see measured_study()) and its `observed` disagreement; or, for a whole-set
# distance, the whole `fit` (see whole_set_alpha()).
measured_fit <- function(data, settings) {
  study <- reliability_data(data, settings$metric, settings$unit, settings$coder,
                            settings$value, settings$levels, settings$sep, settings$empty,
                            settings$coders_in)
  if (settings$distance != "set") {
    return(list(fit = whole_set_alpha(study, settings$distance, settings$threads, settings$boot,
                                      settings$conf_level, settings$thresholds, settings$seed,
                                      settings$progress)))
  }
  measured <- measured_study(study, metric_of(settings$metric), reweighted = settings$boot > 0)
  check_pairable_sets(measured$counts$pairable_sets)
  list(study = study, measured = measured,
       observed = observed_disagreement(study_sums(measured), measured))
}

# The expected disagreement of a measured fit (`partial`, from
# measured_fit()) alone, as counts_expected() gives it; NULL for a whole-set
# fit, which has it already.
fit_point_expected <- function(partial, settings) {
  if (!is.null(partial$fit)) return(NULL)
  counts <- partial$measured$counts
  counts_expected(one_row(counts$frequencies), one_row(counts$size_counts),
                  partial$measured$metric, partial$measured$values, settings$method, settings$threads,
                  settings$progress)
}

# The "set_alpha" fit of a measured fit (`partial`, from measured_fit())
# with its `expected` disagreement (`expected` and `method`, as
# counts_expected() gives them) and, with `boot` > 0, its bootstrap.
completed_fit <- function(partial, expected, settings) {
  if (!is.null(partial$fit)) return(partial$fit)
  measured <- partial$measured
  fit <- new_set_alpha(partial$observed, expected$expected, settings$metric,
                       settings$distance, expected$method, settings$threads, partial$study,
                       measured, measured$counts, settings$thresholds)
  if (settings$boot > 0) {
    fit$bootstrap <- bootstrap_alpha(measured, settings$boot,
                                     settings$conf_level, settings$thresholds, settings$seed,
                                     settings$progress, settings$method, settings$threads)
  }
  fit
}

# The "set_alpha" object of a fit without its bootstrap, from its two
# disagreements and the study: `measured` gives the pairable units and the
# distances of their pairs of sets, `counts` the sizes and category
# frequencies of the pairable sets (see reliability_counts()).
new_set_alpha <- function(observed, expected, metric, distance, method, threads, study,
                          measured, counts, thresholds) {
  unit_disagreement <- unit_mean_distances(measured$distances, measured$pairs, measured$sets)
  names(unit_disagreement) <- label_text(study$units[measured$sets$units])
  alpha <- if (expected == 0) {
    same <- if (sum(counts$frequencies) == 0) {
      "every pairable set is empty"
    } else {
      "every pairable set is the same set"
    }
    warn("tessary_undefined_alpha",
         paste0("alpha is undefined (NA): the expected disagreement is 0 because the pairable ",
                "sets do not vary (", same, ")"))
    NA_real_
  } else {
    1 - observed / expected
  }
  sizes <- counts$size_counts
  names(sizes) <- seq_along(sizes) - 1L
  frequencies <- integer(length(study$levels))
  frequencies[measured$active] <- counts$frequencies
  names(frequencies) <- label_text(study$levels)
  structure(list(alpha = alpha, observed = observed, expected = expected,
                 metric = metric, distance = distance, method = method, threads = threads,
                 units = length(study$units),
                 pairable_units = length(measured$sets$units),
                 coders = length(study$coders),
                 pairable_sets = counts$pairable_sets,
                 categories = length(study$values),
                 empty_sets = sum(study$set_size == 0L),
                 missing = length(study$units) * as.numeric(length(study$coders)) -
                   length(study$set_unit),
                 sizes = sizes, frequencies = frequencies, levels = study$levels,
                 unit_disagreement = unit_disagreement, study = study, bootstrap = NULL,
                 thresholds = thresholds),
            class = "set_alpha")
}
