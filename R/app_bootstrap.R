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
# study_arguments()) of `data` in a new R process and returns the job: the
# process, the file in which it counts its replicates, what it belongs to,
# the estimated `seconds`, the number of fits it bootstraps (`fits`, one after
# the other, each of `settings$boot` replicates) and when it started. The
# process counts its replicates through the bootstrap's progress hook (the
# option tessary.bootstrap_progress, see resample_units()): a line "done
# boot" after each chunk of replicates of each fit. Reading the counts, not
# the text that the fit prints, keeps the count true whatever else is
# printed (the expected disagreement's own progress bars, say). The process
# ends with the app's if the app's ends first.
start_bootstrap <- function(data, study, settings, seconds, fits) {
  counts <- tempfile("bootstrap-", fileext = ".txt")
  file.create(counts)
  process <- callr::r_bg(function(data, study, settings, counts) {
    options(tessary.bootstrap_progress = function(done, boot) {
      cat(done, boot, "\n", file = counts, append = TRUE)
    })
    fit_study(data, study, settings, progress = TRUE)
  }, args = list(data = data, study = study, settings = settings, counts = counts),
  package = "tessary", stdout = NULL, stderr = NULL, supervise = TRUE)
  list(process = process, counts = counts, study = study, settings = settings,
       seconds = seconds, fits = fits, started = Sys.time())
}

# The progress of a running job: the replicates `done`, over all its fits,
# and the estimated `seconds_left`, from the time taken so far (from the
# estimate before anything is done).
bootstrap_progress <- function(job) {
  written <- readChar(job$counts, file.size(job$counts), useBytes = TRUE)
  lines <- strsplit(written, "\n", fixed = TRUE)[[1L]]
  # A line not yet ended is not yet whole.
  if (length(written) && !endsWith(written, "\n")) lines <- lines[-length(lines)]
  done <- replicates_done(lines)
  total <- job$settings$boot * job$fits
  elapsed <- as.numeric(Sys.time() - job$started, units = "secs")
  seconds_left <- if (done > 0) elapsed * (total - done) / done else job$seconds - elapsed
  list(done = done, seconds_left = max(0, seconds_left))
}

# The replicates done, from the lines "done boot" of the progress hook: the
# fits whose count reached their `boot` are done whole, and the last line of
# a fit still running tells how far it is.
replicates_done <- function(lines) {
  counts <- suppressWarnings(lapply(strsplit(trimws(lines), " ", fixed = TRUE), as.numeric))
  counts <- do.call(rbind, Filter(function(count) length(count) == 2L && !anyNA(count), counts))
  if (is.null(counts)) return(0)
  finished <- counts[, 1L] == counts[, 2L]
  running <- if (finished[nrow(counts)]) 0 else counts[nrow(counts), 1L]
  sum(counts[finished, 2L]) + running
}

# The outcome of a job whose process has ended: that of fit_study(), or
# list(error) when the process ended without one.
finish_bootstrap <- function(job) {
  on.exit(unlink(job$counts))
  tryCatch(job$process$get_result(), error = function(e) {
    list(error = paste("The bootstrap stopped without a result:", conditionMessage(e)))
  })
}

# Ends a job that is still running.
stop_bootstrap <- function(job) {
  job$process$kill()
  unlink(job$counts)
}

# The line the page shows for a running job, from bootstrap_progress(): the
# replicates done of all, "400 of 1,000 replicates".
progress_text <- function(job, progress) {
  total <- job$settings$boot * job$fits
  sprintf("Bootstrap running: %s of %s replicates%s done, %s left.",
          whole_number(progress$done), whole_number(total),
          if (job$fits > 1L) {
            sprintf(" (%s in each of %d groups)", whole_number(job$settings$boot), job$fits)
          } else {
            ""
          },
          duration_text(progress$seconds_left))
}
