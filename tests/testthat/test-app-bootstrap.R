# The app's bootstrap: its plan, and the R process it runs in.

test_that("the page plans a bootstrap: replicates capped, settings checked, long ones refused", {
  bootstrap_plan <- app("bootstrap_plan")
  page_bootstrap <- app("page_bootstrap")
  fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
                   progress = FALSE)
  plan <- bootstrap_plan(fit, page_bootstrap(1000, 0.95, NA))
  expect_null(plan$refusal)
  expect_identical(plan$seconds, app("bootstrap_seconds")(fit, 1000))
  expect_gt(bootstrap_plan(fit, page_bootstrap(2000, 0.95, 1))$seconds, plan$seconds)
  # Groups take the time of their fits together.
  groups <- suppressWarnings(set_alpha(transform(news_topics, half = article < "a25"),
                                       unit = "article", value = "topic", empty = "none",
                                       by = "half", progress = FALSE))
  expect_equal(bootstrap_plan(groups, page_bootstrap(1000, 0.95, 1))$seconds,
               sum(vapply(groups$fits, function(group) {
                 bootstrap_plan(group, page_bootstrap(1000, 0.95, 1))$seconds
               }, 0)))
  # Settings from the browser are checked whatever its controls allow; a study
  # of sets of 30 of 1,000 categories would take hours at 100,000 replicates.
  set.seed(1)
  many <- expand.grid(unit = 1:20, coder = c("A", "B", "C"))
  many$value <- replicate(nrow(many), paste(sample(1000, 30), collapse = ";"))
  slow <- set_alpha(many, progress = FALSE)
  refusals <- list(list(fit, 100001, 0.95, 1), list(fit, 0, 0.95, 1), list(fit, 2.5, 0.95, 1),
                   list(fit, NA, 0.95, 1), list(fit, "100", 0.95, 1), list(fit, 100, 95, 1),
                   list(fit, 100, 0.95, 1.5), list(slow, 100000, 0.95, 1))
  expect_snapshot(for (case in refusals) {
    cat(bootstrap_plan(case[[1]], page_bootstrap(case[[2]], case[[3]], case[[4]]))$refusal, "\n")
  })
  durations <- c(0.4, 1, 7.4, 44, 95, 3599, 5400)
  expect_identical(vapply(durations, app("duration_text"), ""),
                   c("under a second", "about 1 second", "about 7 seconds", "about 45 seconds",
                     "about 2 minutes", "about 60 minutes", "about 2 hours"))
})

test_that("a bootstrap in its own process gives the fit of the page, counts its replicates and stops", {
  skip_if_not_installed("callr")
  start_bootstrap <- app("start_bootstrap")
  groups <- list(arguments = list(unit = "article", value = "topic", empty = "none",
                                  by = "half"))
  data <- transform(news_topics, half = ifelse(article < "a25", "first", "second"))
  settings <- list(boot = 200, conf_level = 0.9, seed = 4)
  job <- start_bootstrap(data, groups, settings, 1, 2L)
  job$process$wait(60000)
  # The replicates of both groups are counted, whatever the process printed.
  expect_identical(app("bootstrap_progress")(job)$done, 400)
  outcome <- app("finish_bootstrap")(job)
  page <- app("fit_study")(data, groups, settings)
  expect_identical(lapply(outcome$fit$fits, function(fit) fit$bootstrap$replicates),
                   lapply(page$fit$fits, function(fit) fit$bootstrap$replicates))
  expect_false(file.exists(job$counts))
  # A stopped job's process ends.
  job <- start_bootstrap(data, groups, list(boot = 100000, conf_level = 0.9, seed = 4), 60, 2L)
  app("stop_bootstrap")(job)
  expect_false(job$process$is_alive())
})

test_that("the replicates done are counted from the hook's lines, fit after fit", {
  replicates_done <- app("replicates_done")
  cases <- list(
    list(character(), 0),
    list(c("10 1000", "400 1000"), 400),
    list(c("500 1000", "1000 1000"), 1000),
    list(c("1000 1000", "300 1000"), 1300),
    list(c("1000 1000", "1000 1000", "20 1000"), 2020))
  for (case in cases) expect_identical(replicates_done(case[[1]]), case[[2]])
  # The hook is called after every chunk of a bootstrap with progress shown,
  # and its count reaches the replicates asked for.
  counted <- numeric()
  saved <- options(tessary.bootstrap_progress = function(done, boot) {
    counted <<- c(counted, done)
  })
  on.exit(options(saved))
  utils::capture.output(set_alpha(news_topics, unit = "article", value = "topic",
                                  empty = "none", boot = 300, progress = TRUE))
  expect_identical(counted[length(counted)], 300)
  expect_false(is.unsorted(counted))
  expect_identical(app("progress_text")(list(settings = list(boot = 1000), fits = 1L),
                                        list(done = 400, seconds_left = 3)),
                   "Bootstrap running: 400 of 1,000 replicates done, about 3 seconds left.")
})

test_that("a quick bootstrap runs by itself for a new study; a slow one waits for the button", {
  skip_if_not_installed("shiny")
  skip_if_not_installed("callr")
  study <- shiny::reactiveVal(list(arguments = list(unit = "article", value = "topic",
                                                    empty = "none")))
  source <- shiny::reactiveVal(app("example_source")())
  point <- shiny::reactive(app("fit_study")(source()$data, study(), NULL))
  shiny::testServer(app("bootstrap_server"),
                    args = list(source = source, study = study, point = point), {
    session$setInputs(boot = 1000, conf_level = 0.95, seed = 1)
    expect_lt(plan()$seconds, app("auto_bootstrap_seconds"))
    expect_false(is.null(job()))
    job()$process$wait(60000)
    session$elapse(1000)
    expect_identical(length(session$getReturned()()$outcome$fit$bootstrap$replicates), 1000L)
    # Cancelled, the same study is not started again by itself.
    session$setInputs(run = 1)
    session$setInputs(cancel = 1)
    expect_null(job())
    session$setInputs(boot = 900)
    expect_null(job())
  })
})
