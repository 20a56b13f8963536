# A codebook in one long file: the topics of the bundled study, a tone coded
# by three coders on an ordinal scale, and a variable coded by one coder only.
codebook <- rbind(
  data.frame(news_topics[c("article", "coder")], variable = "topic",
             value = as.character(news_topics$topic)),
  data.frame(article = rep(sprintf("a%02d", 1:20), each = 3),
             coder = rep(c("A", "B", "C"), 20), variable = "tone",
             value = c("neg", "neu", "pos")[(1:60 %% 7 == 0) + (1:60 %% 5 == 0) + 1]),
  data.frame(article = c("a01", "a02"), coder = "A", variable = "solo", value = "x"))

codebook_fits <- function(...) {
  quiet_alpha(codebook, metric = c(tone = "ordinal", "nominal"), unit = "article",
              by = "variable", empty = list(topic = "none"),
              levels = list(tone = c("neg", "neu", "pos")), ...)
}

test_that("each group's fit is set_alpha() on the group's rows", {
  fits <- codebook_fits(boot = 100, seed = 4)
  expect_s3_class(fits, "set_alpha_by")
  alone <- function(variable, ...) {
    rows <- codebook[codebook$variable == variable, c("article", "coder", "value")]
    quiet_alpha(rows, unit = "article", boot = 100, seed = 4, ...)
  }
  expect_identical(fits[["topic"]], alone("topic", empty = "none"))
  expect_identical(fits[["tone"]], alone("tone", metric = "ordinal",
                                         levels = c("neg", "neu", "pos")))
  expect_identical(fits[[2]], fits[["tone"]])
  expect_null(fits[["solo"]])

  # The table, tidy() and glance(): one row per group, from the groups' fits.
  table <- as.data.frame(fits)
  expect_identical(table$variable, c("solo", "tone", "topic"))
  expect_identical(table$metric, c("nominal", "ordinal", "nominal"))
  expect_identical(table$alpha, c(NA, fits[["tone"]]$alpha, fits[["topic"]]$alpha))
  expect_identical(table$conf.high[3], fits[["topic"]]$bootstrap$interval[2])
  expect_identical(table$pairable.sets, c(NA, 60L, fits[["topic"]]$pairable_sets))
  expect_match(table$note[1], "needs a unit coded by at least two coders")
  expect_identical(table$note[2:3], c(NA_character_, NA_character_))
  tidied <- tidy(fits)
  expect_identical(tidied[3, -1], `row.names<-`(tidy(fits[["topic"]]), 3L))
  expect_identical(tidied$metric, table$metric)
  expect_identical(tidied$term, rep("alpha", 3))
  expect_true(all(is.na(tidied[1, c("estimate", "std.error", "conf.low", "conf.high")])))
  glanced <- glance(fits)
  expect_identical(glanced[2, names(glance(fits[["tone"]]))],
                   `row.names<-`(glance(fits[["tone"]]), 2L))
  expect_identical(glanced$note, table$note)

  output <- capture.output(print(fits))
  expect_match(output, "^ tone +ordinal", all = FALSE)
  expect_match(output, "solo: alpha needs a unit coded by at least two coders", all = FALSE)
})

test_that("the diagnostics stack the groups' tables", {
  fits <- codebook_fits(boot = 50, seed = 2)
  stacked <- function(diagnostic, ...) {
    tables <- lapply(c("tone", "topic"), function(group) {
      table <- diagnostic(fits[[group]], ...)
      cbind(data.frame(variable = rep(group, nrow(table))), table)
    })
    do.call(rbind, tables)
  }
  expect_identical(category_agreement(fits), stacked(category_agreement))
  expect_identical(coder_agreement(fits), stacked(coder_agreement))
  expect_identical(coder_agreement(fits, pairs = TRUE), stacked(coder_agreement, pairs = TRUE))
  expect_identical(unit_disagreement(fits), stacked(unit_disagreement))
  for (what in c("categories", "coders", "thresholds")) {
    expect_identical(tidy(fits, what), stacked(tidy, what), label = what)
  }
  expect_identical(tidy(fits, conf.level = 0.5)[2, -1],
                   `row.names<-`(tidy(fits[["tone"]], conf.level = 0.5), 2L))
  expect_identical(coincidences(fits), list(tone = coincidences(fits[["tone"]]),
                                            topic = coincidences(fits[["topic"]])))
  file <- tempfile(fileext = ".pdf")
  grDevices::pdf(file)
  expect_identical(plot(fits), fits)
  expect_no_warning(expect_identical(plot(fits, type = "gr"), fits))
  expect_identical(plot(codebook_fits(thresholds = 0.5), pch = 1), codebook_fits(thresholds = 0.5))
  grDevices::dev.off()
  unlink(file)
})

test_that("groups come from one or more columns of a long or wide data frame", {
  # A wide data frame, one row per unit and batch: the batch column is no coder.
  cells <- random_study_cells(3, coders = 3, units = 12)
  wide <- data.frame(unit = colnames(cells), batch = rep(c("b1", "b2"), each = 6),
                     t(cells), check.names = FALSE)
  fits <- quiet_alpha(wide, by = "batch")
  expect_identical(fits[["b2"]], quiet_alpha(wide[7:12, c("unit", "A", "B", "C")]))
  expect_identical(fits[["b1"]]$coders, 3L)

  # Two columns: the groups are their combinations, named "first:second".
  long <- long_form(textbook_ratings)
  long$half <- ifelse(long$unit <= 6, 2, 1)
  long$wave <- factor(ifelse(long$coder %in% c("A", "B"), "late", "early"),
                      levels = c("late", "early"))
  fits <- quiet_alpha(long, "interval", by = c("half", "wave"))
  expect_identical(names(fits$fits), c("1:late", "1:early", "2:late", "2:early"))
  expect_identical(as.data.frame(fits)$wave, c("late", "early", "late", "early"))
  expect_identical(fits[["2:early"]],
                   quiet_alpha(long[long$half == 2 & long$wave == "early", 1:3], "interval"))
})

test_that("groups whose expected disagreements are computed together get their own fits", {
  # Nominal groups of other categories and other set sizes, whose expected
  # disagreements are computed in one call, beside an ordinal group and one
  # whose sets do not vary.
  group_of <- function(seed, categories, largest) {
    cells <- with_seed(seed, matrix(vapply(1:36, function(i) {
      paste(sample(categories, sample(largest, 1)), collapse = ";")
    }, ""), 3))
    data.frame(unit = rep(1:12, each = 3), coder = c("a", "b", "c"), value = c(cells),
               group = seed)
  }
  data <- rbind(group_of(1, 30, 4), group_of(2, 12, 2), group_of(3, 40, 6), group_of(4, 5, 3),
                data.frame(unit = rep(1:2, each = 2), coder = c("a", "b"), value = "z",
                           group = 5))
  for (method in c("auto", "polynomial")) {
    fits <- quiet_alpha(data, metric = c("4" = "ordinal", "nominal"), by = "group",
                        method = method, boot = 20, seed = 2)
    for (group in 1:5) {
      rows <- data$group == group
      alone <- suppressWarnings(quiet_alpha(data[rows, 1:3], metric = fits$metrics[group],
                                            method = method, boot = 20, seed = 2))
      expect_identical(fits[[group]], alone, info = paste(method, group))
    }
    # The case holds groups computed together.
    methods <- vapply(fits$fits, `[[`, "", "method")
    expect_gte(sum(methods == "polynomial" & fits$metrics == "nominal"), 2)
  }
})

test_that("a group without variation is a row with its reason; argument errors stop the call", {
  same <- data.frame(unit = rep(1:3, each = 2), coder = c("a", "b"), value = "x",
                     group = "same")
  varied <- data.frame(unit = rep(1:3, each = 2), coder = c("a", "b"),
                       value = c("x", "x", "y", "y", "x", "y"), group = "varied")
  fits <- quiet_alpha(rbind(same, varied), by = "group")
  table <- as.data.frame(fits)
  expect_identical(is.na(table$alpha), c(TRUE, FALSE))
  expect_match(table$note[1], "expected disagreement is 0")
  expect_s3_class(fits[["same"]], "set_alpha")

  alone <- data.frame(unit = 1:4, coder = "a", value = "x", group = c(1, 1, 2, 2))
  expect_snapshot(error = TRUE, {
    quiet_alpha(alone, by = "group")
    quiet_alpha(rbind(same, varied), by = "wave")
    quiet_alpha(rbind(same, varied), by = "coder")
    quiet_alpha(rbind(same, varied), by = 1)
    quiet_alpha(rbind(same, varied), by = "group", metric = c(same = "nominal", other = "ordinal"))
    quiet_alpha(rbind(same, varied), by = "group", metric = c(same = "nom", varied = "cardinal"))
    quiet_alpha(rbind(same, varied), by = "group", metric = c("nominal", "ordinal"))
    quiet_alpha(rbind(same, varied), by = "group", boot = -1)
    quiet_alpha(rbind(same, varied), by = "group", unit = 2)
    quiet_alpha(textbook_ratings, by = "x")
    quiet_alpha(same[0, ], by = "group")
    quiet_alpha(transform(rbind(same, varied), group = c(NA, group[-1])), by = "group")
    fits[["other"]]
    fits[[3]]
  })
})

# Three groups of one study design: two with different alphas and one coded
# by a single coder, which has no fit and a note; the group columns are
# named `columns`, the first holding the group (named `groups`) and the
# others one value.
three_groups <- function(columns, groups = c("first", "second", "third")) {
  study <- data.frame(article = rep(1:4, each = 2), rater = c("a", "b"),
                      value = c("x", "x", "y", "y", "x", "y", "y", "y"))
  data <- rbind(data.frame(study, group = "first"),
                data.frame(transform(study, value = c("x", "y", "x", "x", "y", "y", "x", "y")),
                           group = "second"),
                data.frame(article = 1:2, rater = "a", value = "x", group = "third"))
  values <- data.frame(groups[match(data$group, c("first", "second", "third"))],
                       matrix("same", nrow(data), length(columns) - 1L))
  names(values) <- columns
  cbind(data[c("article", "rater", "value")], values)
}

test_that("`by` columns named like result columns keep the groups; the results get a dot", {
  # The tables of groups named as no result column, with the `by` columns
  # renamed to `by` and every result column that a `by` column names
  # renamed with dots in front until its name is free.
  renamed <- function(table, neutral, by) {
    result <- setdiff(names(table), neutral)
    while (any(result %in% by)) result <- ifelse(result %in% by, paste0(".", result), result)
    names(table) <- c(by, result)
    table
  }
  fit_by <- function(by) {
    quiet_alpha(three_groups(by), unit = "article", coder = "rater", by = by, boot = 200,
                seed = 1)
  }
  tables <- list(as.data.frame = as.data.frame, tidy = tidy, glance = glance,
                 categories = category_agreement, coders = coder_agreement,
                 units = unit_disagreement, shown = groups_table)
  cases <- list("alpha", "note", "metric", "units", "coders", "conf.low", "estimate",
                "method", "category", "interval", "pairable sets", c("alpha", ".alpha"))
  for (by in cases) {
    neutral <- paste0("group", seq_along(by))
    expected <- fit_by(neutral)
    fits <- fit_by(by)
    for (name in names(tables)) {
      expect_identical(tables[[name]](fits), renamed(tables[[name]](expected), neutral, by),
                       label = sprintf("%s() by %s", name, quote_all(by)))
    }
    output <- capture.output(print(fits))
    alpha <- decimals(fits[[1]]$alpha, 3)
    expect_match(output, sprintf("^ first +.*nominal +%s ", alpha), all = FALSE,
                 label = sprintf("print() by %s", quote_all(by)))
    expect_match(output, paste0("^  ", names(fits$fits)[3], ": alpha needs a unit coded by"),
                 all = FALSE)

    # The forest plot labels each alpha with its group.
    drawn <- NULL
    local_mocked_bindings(interval_chart = function(labels, rows, estimate, ...) {
      drawn <<- list(labels = labels, estimate = estimate)
      graphics::plot.new()
      list()
    })
    file <- tempfile(fileext = ".pdf")
    grDevices::pdf(file)
    plot(fits)
    grDevices::dev.off()
    unlink(file)
    expect_identical(drawn$labels, names(fits$fits)[1:2])
    expect_identical(drawn$estimate, c(fits[[1]]$alpha, fits[[2]]$alpha))
  }
})

test_that("groups and `by` columns named as arguments of R functions are ordinary ones", {
  data <- three_groups(c("sep", "collapse"), c("make.row.names", "deparse.level", "x"))
  fits <- quiet_alpha(data, unit = "article", coder = "rater", by = c("sep", "collapse"))
  expect_identical(names(fits$fits), c("deparse.level:same", "make.row.names:same", "x:same"))
  alone <- quiet_alpha(data[data$sep == "deparse.level", 1:3], unit = "article", coder = "rater")
  expect_identical(fits[[1]], alone)
  expect_identical(glance(fits)$alpha, c(alone$alpha, fits[[2]]$alpha, NA))
  expect_identical(tidy(fits)$sep, c("deparse.level", "make.row.names", "x"))
  expect_identical(unit_disagreement(fits)$sep, rep(c("deparse.level", "make.row.names"),
                                                    each = 4))
})

test_that("every combination of the `by` values is its own group, however many there are", {
  # Sixteen columns of ten values: 10^16 combinations, more than a double
  # counts exactly. The groups are the diagonal (every column v) and the ten
  # that differ only in the last column; each is the same small study with
  # its own codings.
  combinations <- rbind(matrix(rep(1:9, 16), 9), cbind(matrix(10, 10, 15), 1:10))
  study <- data.frame(unit = rep(1:3, each = 2), coder = c("a", "b"))
  data <- do.call(rbind, lapply(seq_len(nrow(combinations)), function(row) {
    codings <- c("x", "y", "z")[(row + seq_len(6) * c(1, 2)) %% 3 + 1]
    cbind(study, value = codings, as.data.frame(combinations[rep(row, 6), ]))
  }))
  by <- paste0("V", 1:16)
  fits <- quiet_alpha(data, by = by)
  table <- as.data.frame(fits)
  expect_identical(nrow(table), nrow(combinations))
  expect_equal(as.matrix(table[by]), combinations[do.call(order, as.data.frame(combinations)), ],
               ignore_attr = TRUE)
  for (row in which(!is.na(table$alpha))) {
    rows <- Reduce(`&`, Map(function(column, value) data[[column]] == value, by, table[row, by]))
    expect_identical(table$alpha[row], quiet_alpha(data[rows, 1:3])$alpha)
  }
})

test_that("group names stay apart when the values hold the separator", {
  # ("x:y", "z") and ("x", "y:z") would both be "x:y:z": every value is then
  # quoted, as R writes a string.
  study <- data.frame(unit = rep(1:3, each = 2), coder = c("a", "b"))
  data <- rbind(data.frame(study, value = c("1", "1", "2", "2", "3", "1"), first = "x:y",
                           second = "z"),
                data.frame(study, value = c("1", "2", "2", "3", "3", "3"), first = "x",
                           second = "y:z"),
                data.frame(study, value = c("1", "1", "2", "3", "3", "3"), first = "x",
                           second = "\"y\""))
  named <- c("\"x\":\"\\\"y\\\"\"", "\"x\":\"y:z\"", "\"x:y\":\"z\"")
  fits <- quiet_alpha(data, by = c("first", "second"),
                      metric = c("nominal", "\"x:y\":\"z\"" = "ordinal"))
  expect_identical(names(fits$fits), named)
  expect_identical(as.data.frame(fits)$metric, c("nominal", "nominal", "ordinal"))
  for (group in 1:3) {
    rows <- (group - 1) * 6 + 1:6
    table_row <- as.data.frame(fits)[4 - group, ]
    expect_identical(fits[[named[4 - group]]],
                     quiet_alpha(data[rows, 1:3], metric = table_row$metric))
    # A group may also be given by its values, as a list or a row of the table.
    expect_identical(fits[[as.list(data[rows[1], c("first", "second")])]],
                     fits[[named[4 - group]]])
    expect_identical(fits[[table_row[c("second", "first")]]], fits[[named[4 - group]]])
  }
  expect_snapshot(error = TRUE, {
    fits[[list(first = "x", second = "z")]]
    fits[[list(first = "x")]]
    quiet_alpha(data, by = c("first", "second"), metric = c("x:y:z" = "ordinal"))
  })
})

test_that("summary() and confint() give each group's numbers of its own fit", {
  fits <- codebook_fits(boot = 100, seed = 4)
  summarised <- summary(fits)
  expect_s3_class(summarised, "summary.set_alpha_by")
  expect_identical(summarised$variable, c("solo", "tone", "topic"))
  for (group in c("tone", "topic")) {
    alone <- summary(fits[[group]])
    row <- summarised[summarised$variable == group, ]
    expect_identical(c(row$alpha, row$conf.low, row$conf.high),
                     c(alone$alpha, alone$bootstrap$interval), label = group)
    weakest <- alone$weakest_categories
    expect_identical(row$weakest.categories,
                     paste(weakest$category, decimals(weakest$alpha, 3), collapse = ", "),
                     label = group)
    removal <- alone$coder_removal
    expect_identical(row$coder.removal, if (nrow(removal)) removal$coder else NA_character_,
                     label = group)
    expect_identical(row$alpha.without, if (nrow(removal)) removal$alpha_without else NA_real_,
                     label = group)
  }
  expect_true(all(is.na(unlist(summarised[1, c("alpha", "weakest.categories",
                                               "coder.removal")]))))
  output <- capture.output(print(summarised))
  expect_match(output, "^ topic +nominal +[0-9.]+ +[0-9.]+ +[0-9.]+ ", all = FALSE)
  expect_match(output, "95% bootstrap percentile intervals", all = FALSE)

  bounds <- confint(fits, level = 0.9)
  expect_identical(dimnames(bounds), list(c("solo", "tone", "topic"), c("5 %", "95 %")))
  expect_identical(bounds["topic", ], confint(fits[["topic"]], level = 0.9)[1, ])
  expect_true(all(is.na(bounds["solo", ])))
  expect_identical(confint(fits, c("topic", "tone")), confint(fits)[3:2, ])
  expect_identical(confint(fits, 3), confint(fits)[3, , drop = FALSE])
  expect_snapshot(error = TRUE, {
    confint(codebook_fits())
    confint(fits, "sport")
    confint(fits, 4)
    confint(fits, conf_level = 0.9)
    plot(fits, type = "categories")
    plot(fits, type = "pie")
  })
})

test_that("print() keeps `No alpha:` for groups without one and notes others", {
  # Two coders who agree on all but one of three units: a bootstrap of few
  # replicates warns, and the group keeps its alpha with the note.
  data <- data.frame(unit = rep(1:6, each = 2), coder = c("A", "B"),
                     group = rep(c("g1", "g2"), each = 6),
                     value = c("x", "x", "y", "y", "x", "y", "x", "x", "x", "x", "x", "x"))
  fits <- quiet_alpha(data, by = "group", boot = 20, seed = 1)
  output <- paste(capture.output(print(fits)), collapse = "\n")
  expect_match(output, "Notes:\n  g1: only [0-9]+ defined bootstrap replicates")
  expect_match(output, "No alpha:\n  g2: ")
  expect_false(grepl("No alpha:\n  g1", output))
})

# Batches of units of one variable, unbalanced, with distinct units in each:
# numbers, so that every metric applies, "none" the empty set; batch b3 uses
# a narrower range than the others.
pooled_batches <- data.frame(
  unit = rep(1:15, each = 3), coder = c("A", "B", "C"),
  batch = rep(c("b1", "b2", "b3"), c(27, 12, 6)),
  value = c("1;2", "1", "1", "2", "2", "2", "3", "3", "1", "1", "1", "1", "2;3", "2", "3",
            "1", "2", "1", "3", "3", "3", "1", "1", "2", "none", "none", "1", "5", "5", "4",
            "5", "1", "5", "4", "4", "4", "2", "2", "3", "2", "2", "2", "3", "3", "2"))

# The observed disagreement of a fit from its units' disagreements, each
# weighted by its number of sets.
units_observed <- function(fit) {
  sets <- tabulate(fit$study$set_unit)
  sum(fit$unit_disagreement * sets[sets >= 2L]) / fit$pairable_sets
}

test_that("pooled groups take the expected disagreement of all rows, for every metric", {
  for (metric in c("nominal", "ordinal", "interval", "ratio")) {
    whole <- quiet_alpha(pooled_batches[-3], metric = metric, empty = "none")
    pooled <- quiet_alpha(pooled_batches, metric = metric, by = "batch", chance = "pooled",
                          empty = "none")
    own <- quiet_alpha(pooled_batches, metric = metric, by = "batch", empty = "none")
    fits <- pooled$fits
    sets <- vapply(fits, `[[`, 0, "pairable_sets")
    observed <- vapply(fits, `[[`, 0, "observed")
    expect_equal(vapply(fits, `[[`, 0, "expected"), rep(whole$expected, 3),
                 ignore_attr = TRUE, label = metric)
    # The groups' observed disagreements use the metric of the whole study:
    # weighted by their sets they make its observed disagreement, and
    # 1 - alpha of the whole study is the same mean of the groups'.
    expect_equal(sum(sets * observed) / sum(sets), whole$observed, label = metric)
    expect_equal(sum(sets * (1 - vapply(fits, `[[`, 0, "alpha"))) / sum(sets),
                 1 - whole$alpha, label = metric)
    expect_equal(vapply(fits, units_observed, 0), observed, label = metric)
    # The groups' own chance models differ from the pooled one.
    expect_false(isTRUE(all.equal(own[["b3"]]$expected, whole$expected)), label = metric)
    # The differences of the nominal and ratio metrics do not depend on the
    # other values: a group's observed disagreement is its own.
    if (metric %in% c("nominal", "ratio")) {
      expect_equal(observed, vapply(own$fits, `[[`, 0, "observed"), label = metric)
    }
  }
  expect_match(capture.output(print(pooled)), "Chance model: pooled", all = FALSE)
})

test_that("pooled categories are compared by label, in one order", {
  letters_batches <- pooled_batches
  letters_batches$value <- chartr("12345", "vwxyz", letters_batches$value)
  pooled <- quiet_alpha(letters_batches, by = "batch", chance = "pooled", empty = "none")
  # Relabelling the categories in all batches alike changes nothing; in one
  # batch alone, the pooled model.
  relabelled <- letters_batches
  relabelled$value <- chartr("vwxyz", "pqrst", relabelled$value)
  expect_identical(quiet_alpha(relabelled, by = "batch", chance = "pool",
                               empty = "none")[["b1"]]$alpha, pooled[["b1"]]$alpha)
  in_one <- letters_batches
  in_one$value[in_one$batch == "b3"] <- chartr("vwxyz", "pqrst", in_one$value[in_one$batch == "b3"])
  expect_false(isTRUE(all.equal(
    quiet_alpha(in_one, by = "batch", chance = "pooled", empty = "none")[["b1"]]$expected,
    pooled[["b1"]]$expected)))
  # An order given once holds for every group, whatever each one uses; a
  # group's own order of nominal categories does not matter.
  order <- c("z", "y", "x", "w", "v")
  expect_equal(quiet_alpha(letters_batches, metric = "ordinal", levels = order, by = "batch",
                           chance = "pooled", empty = "none")[["b2"]]$expected,
               quiet_alpha(letters_batches[-3], metric = "ordinal", levels = order,
                           empty = "none")$expected)
  expect_identical(quiet_alpha(letters_batches, levels = list(b1 = rev(order), order),
                               by = "batch", chance = "pooled", empty = "none")[["b1"]]$alpha,
                   pooled[["b1"]]$alpha)
  expect_snapshot(error = TRUE, {
    set_alpha(letters_batches, metric = "ordinal", levels = list(b1 = rev(order), order),
              by = "batch", chance = "pooled", empty = "none")
    set_alpha(pooled_batches, by = "batch", chance = "pooled", empty = "none",
              metric = c(b1 = "ordinal", "interval"))
    set_alpha(pooled_batches, by = "batch", chance = "pooled", distance = "masi")
    set_alpha(pooled_batches, chance = "pooled")
    set_alpha(pooled_batches, by = "batch", chance = "all")
    set_alpha(pooled_batches, by = "batch", conf_level = 0.9, conf.level = 0.8)
  })
})

# The unit multiplicities of the first `boot` resamples of a fit's bootstrap,
# drawn again from the state it kept (units x resamples).
drawn_again <- function(fit, boot) {
  saved <- get(".Random.seed", envir = globalenv())
  on.exit(assign(".Random.seed", saved, envir = globalenv()))
  assign(".Random.seed", fit$bootstrap$random_state, envir = globalenv())
  tessary:::draw_multiplicities(fit$bootstrap$units, boot)
}

test_that("the pooled bootstrap resamples every group and the pooled model with them", {
  # A single group pooled is set_alpha() on its rows, bootstrap included.
  b1 <- pooled_batches[pooled_batches$batch == "b1", ]
  for (metric in c("nominal", "ordinal", "interval", "ratio")) {
    alone <- suppressWarnings(quiet_alpha(b1[-3], metric = metric, empty = "none", boot = 50,
                                          seed = 7))
    pooled <- suppressWarnings(quiet_alpha(b1, metric = metric, by = "batch",
                                           chance = "pooled", empty = "none", boot = 50,
                                           seed = 7))[["b1"]]
    expect_equal(pooled$bootstrap[c("replicates", "interval", "random_state", "units")],
                 alone$bootstrap[c("replicates", "interval", "random_state", "units")],
                 label = metric)
  }

  # A replicate of several groups is the pooled fit of the units it drew:
  # each group's units as many times as drawn, under the chance model of all
  # groups' draws together.
  set.seed(1)
  for (metric in c("nominal", "ordinal")) {
    fits <- suppressWarnings(quiet_alpha(pooled_batches, metric = metric, by = "batch",
                                         chance = "pooled", empty = "none", boot = 3))
    draws <- lapply(fits$fits, drawn_again, boot = 3)
    for (replicate in 1:3) {
      rows <- do.call(rbind, lapply(names(draws), function(batch) {
        rows <- pooled_batches[pooled_batches$batch == batch, ]
        units <- sort(unique(rows$unit))
        copies <- rep(units, draws[[batch]][, replicate])
        drawn <- rows[unlist(lapply(copies, function(unit) which(rows$unit == unit))), ]
        drawn$unit <- paste(rep(seq_along(copies), each = 3), batch)
        drawn
      }))
      refit <- quiet_alpha(rows, metric = metric, by = "batch", chance = "pooled",
                           empty = "none")
      expect_equal(vapply(fits$fits, function(fit) fit$bootstrap$replicates[replicate], 0),
                   vapply(refit$fits, `[[`, 0, "alpha"), label = paste(metric, replicate))
    }
  }
  # A group's diagnostics replay its own draws.
  expect_no_error(category_agreement(fits[["b2"]]))
})
