#' Plot a set-valued alpha
#'
#' Draws one of three pictures of a fit, chosen by `type`:
#' \describe{
#'   \item{"bootstrap" (default)}{a histogram of the bootstrap replicates of
#'     alpha (see the Bootstrap section of [set_alpha()]) with the estimate
#'     (solid line), the bounds of the bootstrap interval (dashed) and the
#'     fit's `thresholds` (dotted; by default 0.667 and 0.8) marked. Undefined replicates are left
#'     out; their number is given below the title. Needs a fit computed with
#'     `boot > 0`.}
#'   \item{"categories"}{the alpha of each category ([category_agreement()])
#'     as a dot chart, the weakest category on top, with its bootstrap interval
#'     when the fit has a bootstrap, the alpha of the whole study (solid line)
#'     and the thresholds (dotted). Categories that never vary have no alpha
#'     and are left out; their number is given below the title.}
#'   \item{"coders"}{the alpha of every two coders alone
#'     ([coder_agreement()] with `pairs = TRUE`) as a heat map, from red (low)
#'     to blue (high), with the value written in each cell; a pair of coders
#'     without alpha is left blank.}
#' }
#'
#' @param x A "set_alpha" object from [set_alpha()].
#' @param type "bootstrap" (default), "categories" or "coders", or a unique
#'   beginning of one.
#' @param ... `main` (the title) and `xlab` (the label of the x axis) for all
#'   types. With "bootstrap" also `xlim` (the range of the x axis; by default
#'   wide enough for the replicates and all marks) and further arguments for
#'   [graphics::hist()], such as `breaks` or `col`; with "categories" further
#'   arguments for [graphics::points()], such as `pch` or `col`; with "coders"
#'   further arguments for [graphics::text()], such as `cex`.
#' @return `x`, invisibly.
#' @export
#' @examples
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
#'                  boot = 200, seed = 1, progress = FALSE)
#' plot(fit)
#' plot(fit, type = "categories")
#' plot(fit, type = "coders")
plot.set_alpha <- function(x, type = "bootstrap", ...) {
  type <- match_choice(type, c("bootstrap", "categories", "coders"), "type")
  switch(type,
    bootstrap = plot_bootstrap(x, ...),
    categories = plot_categories(x, ...),
    coders = plot_coders(x, ...))
  invisible(x)
}

# The histogram of the bootstrap replicates.
plot_bootstrap <- function(x, main = "Bootstrap distribution of alpha", xlab = "alpha",
                           xlim = NULL, ...) {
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
    xlim <- range(defined, x$alpha, bootstrap$interval, x$thresholds, na.rm = TRUE)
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
  graphics::abline(v = x$thresholds, lty = 3, col = "grey40")
  graphics::legend("topleft", legend = c("estimate", "interval", listed(x$thresholds)),
                   lty = c(1, 2, 3), lwd = c(2, 1, 1), col = c("black", "black", "grey40"),
                   bty = "n", cex = 0.8)
  invisible(x)
}

# The dot chart of the categories' alphas, the weakest on top, with the
# labels in a left margin as wide as the longest of them.
plot_categories <- function(x, main = "Agreement on each category",
                            xlab = "alpha of the category (held or not)", pch = 19, ...) {
  table <- category_agreement(x)
  shown <- table[!is.na(table$alpha), , drop = FALSE]
  if (!nrow(shown)) {
    abort("no category of `x` varies (each is held by every pairable set or by none); %s",
          "no category has an alpha to plot")
  }
  shown <- shown[order(shown$alpha, decreasing = TRUE), , drop = FALSE]
  rows <- seq_len(nrow(shown))
  labels <- label_text(shown$category)
  label_cex <- 0.8
  margins <- graphics::par(mai = c(1, max(graphics::strwidth(labels, "inches", cex = label_cex)) +
                                     0.3, 1, 0.3))
  on.exit(graphics::par(margins))
  graphics::plot.new()
  graphics::plot.window(xlim = range(shown$alpha, shown$conf.low, shown$conf.high, x$alpha,
                                     x$thresholds, na.rm = TRUE),
                        ylim = c(0.5, nrow(shown) + 0.5), yaxs = "i")
  graphics::abline(h = rows, col = "grey90")
  graphics::abline(v = x$alpha, lwd = 2, col = "grey60")
  graphics::abline(v = x$thresholds, lty = 3, col = "grey40")
  if (!is.null(shown$conf.low)) {
    graphics::segments(shown$conf.low, rows, shown$conf.high, rows, lwd = 2, col = "grey40")
  }
  graphics::points(shown$alpha, rows, pch = pch, ...)
  graphics::axis(1)
  graphics::axis(2, at = rows, labels = labels, las = 1, tick = FALSE, cex.axis = label_cex)
  graphics::box()
  graphics::title(main = main, xlab = xlab)
  notes <- c(sprintf("whole study %s (solid)", decimals(x$alpha, 3)),
             paste(listed(x$thresholds), "dotted"),
             if (!is.null(x$bootstrap)) {
               sprintf("bars: %s bootstrap intervals", percent(x$bootstrap$conf_level))
             },
             if (nrow(shown) < nrow(table)) {
               sprintf("%d not shown (never vary)", nrow(table) - nrow(shown))
             })
  graphics::mtext(paste(notes, collapse = "; "), side = 3, line = 0.3, cex = 0.8)
}

# The heat map of the alphas of every two coders, the first coder at the top
# left, with each alpha written in its cell.
plot_coders <- function(x, main = "Agreement of every two coders", xlab = "", ...) {
  table <- coder_agreement(x, pairs = TRUE)
  if (all(is.na(table$alpha))) {
    abort("no two coders of `x` have an alpha (they share no unit whose sets vary)")
  }
  n <- length(x$study$coders)
  agreement <- matrix(NA_real_, n, n)
  first <- match(table$coder1, x$study$coders)
  second <- match(table$coder2, x$study$coders)
  agreement[cbind(first, second)] <- table$alpha
  agreement[cbind(second, first)] <- table$alpha
  # Colours from red (alpha 0 or less) over yellow (0.5) to blue (1).
  breaks <- unique(c(min(0, table$alpha, na.rm = TRUE), seq(0, 1, by = 0.05)))
  colours <- grDevices::hcl.colors(length(breaks) - 1L, "RdYlBu")
  coders <- label_text(x$study$coders)
  label_width <- max(graphics::strwidth(coders, "inches", cex = 0.9)) + 0.3
  margins <- graphics::par(mai = c(label_width + 0.4, label_width, 1, 0.3))
  on.exit(graphics::par(margins))
  # image() puts z[i, j] at (i, j): columns of the table along x, rows from
  # the top down along y.
  graphics::image(seq_len(n), seq_len(n), t(agreement[n:1, , drop = FALSE]), breaks = breaks,
                  col = colours, axes = FALSE, main = main, xlab = xlab, ylab = "")
  graphics::axis(1, at = seq_len(n), labels = coders, las = 2, tick = FALSE, cex.axis = 0.9)
  graphics::axis(2, at = n:1, labels = coders, las = 1, tick = FALSE, cex.axis = 0.9)
  graphics::box()
  # Each value in black, or in white on a dark cell.
  written <- which(!is.na(agreement), arr.ind = TRUE)
  cell_colour <- colours[findInterval(agreement[written], breaks, all.inside = TRUE)]
  lightness <- colSums(grDevices::col2rgb(cell_colour) * c(0.299, 0.587, 0.114)) / 255
  graphics::text(written[, "col"], n + 1L - written[, "row"], decimals(agreement[written], 2),
                 col = ifelse(lightness < 0.5, "white", "black"), ...)
  graphics::mtext(sprintf("alpha of each two coders on the units both coded; whole study %s",
                          decimals(x$alpha, 3)), side = 3, line = 0.3, cex = 0.8)
}

# Numbers listed in words: "0.8", "0.667 and 0.8", "0.5, 0.667 and 0.8".
listed <- function(x) {
  if (length(x) < 2L) return(format(x))
  paste(paste(x[-length(x)], collapse = ", "), "and", x[length(x)])
}
