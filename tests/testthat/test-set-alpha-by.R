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
  expect_true(all(is.na(tidied[1, -(1:3)])))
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
  expect_identical(tidy(fits, "categories"), category_agreement(fits))
  expect_identical(coincidences(fits), list(tone = coincidences(fits[["tone"]]),
                                            topic = coincidences(fits[["topic"]])))
  file <- tempfile(fileext = ".pdf")
  grDevices::pdf(file)
  expect_identical(plot(fits), fits)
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
    fits[["other"]]
    fits[[3]]
  })
})
