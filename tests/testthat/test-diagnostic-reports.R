# Draws `plot(...)` on a PDF device that is closed and removed afterwards.
plot_to_file <- function(...) {
  file <- tempfile(fileext = ".pdf")
  grDevices::pdf(file)
  on.exit({
    grDevices::dev.off()
    unlink(file)
  })
  plot(...)
}

test_that("the categories and the coders can be plotted", {
  fit <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none")
  booted <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none", boot = 100, seed = 1)
  for (x in list(fit, booted)) {
    expect_identical(plot_to_file(x, type = "categories", pch = 17), x)
    expect_identical(plot_to_file(x, type = "coders", cex = 0.8), x)
  }
  expect_identical(plot_to_file(booted, main = "replicates"), booted)

  expect_snapshot(error = TRUE, plot_to_file(fit, type = "units"))
  same <- suppressWarnings(quiet_alpha(rbind(c("1", "1"), c("1", "1"))))
  expect_error(plot_to_file(same, type = "categories"), "no category of `x` varies")
  expect_error(plot_to_file(same, type = "coders"), "no two coders of `x` have an alpha")
})

test_that("the summary names the weakest categories and the coder to drop", {
  fit <- quiet_alpha(news_topics, unit = "article", value = "topic", empty = "none")
  categories <- category_agreement(fit)
  weakest <- head(categories[order(categories$alpha), ], 3)
  coders <- coder_agreement(fit)
  best <- coders[which.max(coders$alpha_without), ]
  expect_gt(best$alpha_without, fit$alpha)
  report <- summary(fit)
  expect_identical(report$weakest_categories$category, weakest$category)
  expect_output(print(report), paste0(
    "Where the coders disagree .*\n",
    "  weakest categories: ", paste(weakest$category, sprintf("%.4f", weakest$alpha),
                                    collapse = ", "), "\n",
    "  without coder ", best$coder, ", alpha rises most, to ",
    sprintf("%.4f", best$alpha_without)))

  # Two coders: no alpha without one of them.
  two <- summary(quiet_alpha(textbook_ratings[1:2, ]))
  expect_identical(nrow(two$coder_removal), 0L)
  expect_output(print(two), "no coder's removal raises alpha")
})
