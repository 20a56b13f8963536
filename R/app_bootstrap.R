# The agreement app's bootstrap, run in an R process of its own (callr) so
# that the process that serves the pages goes on serving every session while
# a bootstrap runs, and so that a bootstrap can be stopped: the server plans
# it (the estimated time, or why the page will not run it), starts it,
# polls it for its progress and its result, and kills it when the user
# cancels or the page no longer shows the study it belongs to.

# The most replicates the page runs: more than any interval needs, and a
# bound on what one request can ask of the server.
max_replicates <- 100000

# A bootstrap estimated to take longer than this is not run by the page: the
# R code panel runs it on the user's own machine.
bootstrap_ceiling_seconds <- 30 * 60

# The bootstrap settings of the page: the replicates, the level and the
# seed, a blank seed being none.
page_bootstrap <- function(boot, conf_level, seed) {
  if (!is.null(seed) && length(seed) == 1L && is.na(seed)) seed <- NULL
  list(boot = boot, conf_level = conf_level, seed = seed)
}

# How the page would run the bootstrap `settings` (from page_bootstrap()) of
# `fit`, the fit it shows ("set_alpha" or "set_alpha_by"): `seconds`, the
# estimated time (NA for settings that are refused as they stand), and
# `refusal`, NULL or the reason the page will not run it. The settings come
# from the browser and are checked here, whatever the page's controls
# allow.
bootstrap_plan <- function(fit, settings) {
  refuse <- function(reason, seconds = NA_real_) list(seconds = seconds, refusal = reason)
  boot <- settings$boot
  if (!is_count(boot) || boot < 1 || boot > max_replicates) {
    return(refuse(sprintf("Replicates must be a whole number from 1 to %s.",
                          whole_number(max_replicates))))
  }
  settled <- function(check) tryCatch({
    check
    TRUE
  }, tessary_input_error = function(e) FALSE)
  if (!settled(check_conf_level(settings$conf_level))) {
    return(refuse("Level must be a number between 0 and 1, such as 0.95."))
  }
  if (!settled(check_seed(settings$seed))) {
    return(refuse("Seed must be a whole number, or blank for none."))
  }
  seconds <- sum(vapply(bootstrapped_fits(fit), bootstrap_seconds, 0, boot))
  if (seconds > bootstrap_ceiling_seconds) {
    return(refuse(sprintf(paste("%s replicates would take %s, more than the %s this page",
                                "runs: ask for fewer, or run the R code (tab Report and R code)",
                                "in R on your own machine."),
                          whole_number(boot), duration_text(seconds),
                          duration_text(bootstrap_ceiling_seconds, about = FALSE)),
                  seconds))
  }
  list(seconds = seconds, refusal = NULL)
}

# The fits that a bootstrap of `fit` resamples: the fit itself, or each group
# that has one.
bootstrapped_fits <- function(fit) {
  if (!inherits(fit, "set_alpha_by")) return(list(fit))
  fitted_groups(fit)
}

# A duration as the page says it: "under a second", "about 40 seconds",
# "about 3 minutes", "about 2 hours" (without "about" when `about` is FALSE).
duration_text <- function(seconds, about = TRUE) {
  if (seconds < 1) return("under a second")
  amount <- if (seconds < 90) {
    c(if (seconds < 10) round(seconds) else 5 * round(seconds / 5), "second")
  } else if (seconds < 90 * 60) {
    c(round(seconds / 60), "minute")
  } else {
    c(round(seconds / 3600), "hour")
  }
  paste0(if (about) "about ", amount[1], " ", amount[2], if (amount[1] != "1") "s")
}

# Starts the bootstrap `settings` of the study `study` (from
# study_arguments()) of `data` in a new R process, which writes its progress
# bars to a file, and returns the job: the process, that file, what it
# belongs to, the estimated `seconds`, the number of fits it bootstraps
# (`fits`, one progress bar each) and when it started. The process ends
# with the app's if the app's ends first.
start_bootstrap <- function(data, study, settings, seconds, fits) {
  output <- tempfile("bootstrap-", fileext = ".txt")
  process <- callr::r_bg(function(data, study, settings) {
    fit_study(data, study, settings, progress = TRUE)
  }, args = list(data = data, study = study, settings = settings), package = "tessary",
  stdout = output, stderr = "2>&1", supervise = TRUE)
  list(process = process, output = output, study = study, settings = settings,
       seconds = seconds, fits = fits, started = Sys.time())
}

# The progress of a running job: the `fraction` of its replicates done, read
# from the progress bars its process has written, and the estimated
# `seconds_left`, from the time taken so far (from the estimate before
# anything is done).
bootstrap_progress <- function(job) {
  written <- if (file.exists(job$output)) {
    readChar(job$output, file.size(job$output), useBytes = TRUE)
  } else {
    ""
  }
  fraction <- replicates_done(written, job$fits)
  elapsed <- as.numeric(Sys.time() - job$started, units = "secs")
  seconds_left <- if (fraction > 0) elapsed * (1 - fraction) / fraction else job$seconds - elapsed
  list(fraction = fraction, seconds_left = max(0, seconds_left))
}

# The fraction of the replicates done, from the text progress bars of
# set_alpha() (utils::txtProgressBar(), style 3) in `output`: one bar over the
# replicates of each of `fits` fits, one after the other, all of the same
# number of replicates. A bar that starts again from a lower share is the
# next fit's.
replicates_done <- function(output, fits) {
  bars <- regmatches(output, gregexpr("\\|[= ]*\\| *[0-9]+%", output, useBytes = TRUE))[[1]]
  if (!length(bars)) return(0)
  shares <- as.numeric(sub(".*\\| *([0-9]+)%$", "\\1", bars)) / 100
  min(1, (sum(diff(shares) < 0) + shares[length(shares)]) / fits)
}

# The outcome of a job whose process has ended: that of fit_study(), or
# list(error) when the process ended without one.
finish_bootstrap <- function(job) {
  on.exit(unlink(job$output))
  tryCatch(job$process$get_result(), error = function(e) {
    list(error = paste("The bootstrap stopped without a result:", conditionMessage(e)))
  })
}

# Ends a job that is still running.
stop_bootstrap <- function(job) {
  job$process$kill()
  unlink(job$output)
}

# The line the page shows for a running job, from bootstrap_progress().
progress_text <- function(job, progress) {
  sprintf("Bootstrap running: %d%% of %s replicates%s done, %s left.",
          floor(100 * progress$fraction), whole_number(job$settings$boot),
          if (job$fits > 1L) sprintf(" in each of %d groups", job$fits) else "",
          duration_text(progress$seconds_left))
}
