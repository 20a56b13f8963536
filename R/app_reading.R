# The sentences in which the agreement app reads a result: the coefficient
# against the common thresholds for tentative and for reliable coding, and
# the bootstrap interval and shares when there are replicates. They word the
# fit's own numbers and compute none.

reading_sentence <- function(fit) {
  if (is.na(fit$alpha)) {
    return(paste("Alpha is undefined: the pairable sets do not vary, so no disagreement is",
                 "expected by chance and the coefficient has nothing to compare with."))
  }
  thresholds <- fit$thresholds
  low <- label_text(thresholds[1L])
  high <- label_text(thresholds[length(thresholds)])
  shown <- decimals(fit$alpha, 3)
  estimate <- if (fit$alpha >= thresholds[length(thresholds)]) {
    sprintf("Alpha = %s reaches %s, the common threshold for reliable coding.", shown, high)
  } else if (fit$alpha >= thresholds[1L]) {
    sprintf(paste("Alpha = %s reaches %s but not %s: the coding supports tentative",
                  "conclusions at best."), shown, low, high)
  } else {
    sprintf(paste("Alpha = %s is below %s, the least that is commonly accepted even for",
                  "tentative conclusions."), shown, low)
  }
  paste(c(estimate, interval_sentence(fit$bootstrap, thresholds)), collapse = " ")
}

interval_sentence <- function(bootstrap, thresholds) {
  if (is.null(bootstrap) || anyNA(bootstrap$interval)) return(NULL)
  interval <- bootstrap$interval
  side <- vapply(thresholds, function(threshold) {
    if (interval[1L] >= threshold) "above" else if (interval[2L] < threshold) "below" else "across"
  }, "")
  where <- sprintf(c(above = "lies wholly above %s", below = "lies wholly below %s",
                     across = "spans %s")[side], label_text(thresholds))
  sprintf("The %s interval, %s, %s; of the replicates, %s.", percent(bootstrap$conf_level),
          interval_bounds(interval, 3), paste(where, collapse = " and "),
          paste(shares_below(bootstrap), collapse = " and "))
}
