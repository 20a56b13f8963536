# The sentences in which the agreement app reads a result: the coefficient
# against the common thresholds for tentative and for reliable coding, and
# the bootstrap interval when there are replicates. They word the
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

# The interval against the thresholds, each fact said once: the highest
# threshold that it lies wholly above, the lowest that it lies wholly below
# (lying below 0.667 says that it lies below 0.8) and every one it spans.
interval_sentence <- function(bootstrap, thresholds) {
  if (is.null(bootstrap) || anyNA(bootstrap$interval)) return(NULL)
  interval <- bootstrap$interval
  thresholds <- sort(thresholds)
  above <- thresholds[interval[1L] >= thresholds]
  below <- thresholds[interval[2L] < thresholds]
  spans <- setdiff(thresholds, c(above, below))
  where <- c(if (length(above)) sprintf("lies wholly above %s", label_text(max(above))),
             if (length(spans)) sprintf("spans %s", paste(label_text(spans), collapse = " and ")),
             if (length(below)) sprintf("lies wholly below %s", label_text(min(below))))
  # The shares of the replicates below the thresholds are in the interval's
  # own line (interval_text()); the sentence does not say them again.
  sprintf("The %s interval, %s, %s.", percent(bootstrap$conf_level),
          interval_bounds(interval, 3), paste(where, collapse = " and "))
}
