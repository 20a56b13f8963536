#' Plot the bootstrap distribution of a set-valued alpha
#'
#' Draws a histogram of the bootstrap replicates of alpha (see the Bootstrap
#' section of [set_alpha()]) with the estimate (solid line), the bounds of the
#' bootstrap interval (dashed) and the thresholds 0.667 and 0.8 (dotted)
#' marked. Undefined replicates are left out; their number is given below the
#' title.
#'
#' @param x A "set_alpha" object computed with `boot > 0`.
#' @param main,xlab The title and the label of the x axis.
#' @param xlim The range of the x axis; by default wide enough for the
#'   replicates and all marks.
#' @param ... Further arguments for [graphics::hist()], such as `breaks` or
#'   `col`.
#' @return `x`, invisibly.
#' @export
#' @examples
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
#'                  boot = 200, seed = 1, progress = FALSE)
#' plot(fit)
plot.set_alpha <- function(x, main = "Bootstrap distribution of alpha",
                           xlab = "alpha", xlim = NULL, ...) {
  bootstrap <- x$bootstrap
  if (is.null(bootstrap)) {
    abort(paste("`x` holds no bootstrap replicates to plot;",
                "compute it with set_alpha(..., boot = 1000), for instance"))
  }
  defined <- bootstrap$replicates[!is.na(bootstrap$replicates)]
  if (!length(defined)) {
    abort("every one of the %d bootstrap replicates is undefined; there is nothing to plot",
          length(bootstrap$replicates))
  }
  if (is.null(xlim)) {
    xlim <- range(defined, x$alpha, bootstrap$interval, alpha_thresholds, na.rm = TRUE)
  }
  graphics::hist(defined, freq = FALSE, main = main, xlab = xlab, xlim = xlim, ...)
  graphics::mtext(sprintf("%d replicates, %d undefined; %s interval %s to %s",
                          length(bootstrap$replicates), bootstrap$undefined,
                          percent(bootstrap$conf_level),
                          decimals(bootstrap$interval[1], 3),
                          decimals(bootstrap$interval[2], 3)),
                  side = 3, line = 0.3, cex = 0.8)
  graphics::abline(v = x$alpha, lwd = 2)
  graphics::abline(v = bootstrap$interval, lty = 2)
  graphics::abline(v = alpha_thresholds, lty = 3, col = "grey40")
  graphics::legend("topleft", legend = c("estimate", "interval", "0.667 and 0.8"),
                   lty = c(1, 2, 3), lwd = c(2, 1, 1), col = c("black", "black", "grey40"),
                   bty = "n", cex = 0.8)
  invisible(x)
}
