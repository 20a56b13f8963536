# The pictures that plot() draws of one fit, by `type`.
fit_plot_types <- c("bootstrap", "categories", "coders", "coincidences")

#' Plot a set-valued alpha
#'
#' Draws one of four pictures of a fit, chosen by `type`:
#' \describe{
#'   \item{"bootstrap"}{a histogram of the bootstrap replicates of alpha (see
#'     the Bootstrap section of [set_alpha()]) with the estimate (solid line),
#'     the bounds of the bootstrap interval (dashed) and the fit's
#'     `thresholds` (dotted; by default 0.667 and 0.8) marked; the x axis
#'     spans the replicates and all marks. Undefined replicates are left out;
#'     their number is given below the title. Needs a fit computed with
#'     `boot > 0`.}
#'   \item{"categories"}{the alpha of each category ([category_agreement()])
#'     as a dot chart, the weakest category on top, with its bootstrap interval
#'     when the fit has a bootstrap, the alpha of the whole study (solid line)
#'     and the thresholds (dotted). Categories that never vary have no alpha
#'     and are left out; their number is given below the title.}
#'   \item{"coders"}{the alpha of every two coders alone
#'     ([coder_agreement()] with `pairs = TRUE`) as a heat map, from red (low)
#'     to blue (high), with a colour key, and the value written in each cell
#'     while the cells are large enough to hold it. A pair of coders without
#'     alpha, or sharing fewer than `min_units` units, is left blank.}
#'   \item{"coincidences"}{the table of [coincidences()] as a heat map, the
#'     categories in the table's order, the first at the top left. The cells
#'     off the diagonal, where the coders pair two categories with each other,
#'     are shaded from white (never) to dark red (the most often of all
#'     pairs), with a colour key; the diagonal, the agreement on each
#'     category, is shaded in greys on a scale of its own and outlined, so that
#'     the large counts of agreement do not pale the confusions. Each count is
#'     written in its cell for up to 15 categories. [confused_pairs()] lists
#'     the pairs in order.}
#' }
#'
#' @param x A "set_alpha" object from [set_alpha()].
#' @param type "bootstrap", "categories", "coders" or "coincidences", or a unique beginning
#'   of one. `NULL` (default) is "bootstrap" for a fit with a bootstrap and
#'   "categories" for one without ("coders" for a fit with a whole-set
#'   `distance`, which has no categories' alphas).
#' @param min_units For "coders": the fewest units two coders must share for
#'   their cell to be drawn (see [coder_agreement()]); 1 (default) draws
#'   every pair that has an alpha.
#' @param ... `main` (the title) and `xlab` (the label of the x axis) for all
#'   types. With "bootstrap" also `xlim` (the range of the x axis; by default
#'   wide enough for the replicates and all marks) and further arguments for
#'   [graphics::hist()], such as `breaks` or `col`; with "categories" further
#'   arguments for [graphics::points()], such as `pch` or `col`; with "coders"
#'   and "coincidences" further arguments for [graphics::text()], such as
#'   `cex`.
#' @return `x`, invisibly.
#' @export
#' @examples
#' fit <- set_alpha(news_topics, unit = "article", value = "topic", empty = "none",
#'                  boot = 200, seed = 1, progress = FALSE)
#' plot(fit)
#' plot(fit, type = "categories")
#' plot(fit, type = "coders")
#' plot(fit, type = "coincidences")
plot.set_alpha <- function(x, type = NULL, min_units = 1, ...) {
  type <- if (is.null(type)) {
    if (!is.null(x$bootstrap)) "bootstrap" else if (is_whole_set_fit(x)) "coders" else "categories"
  } else {
    match_choice(type, fit_plot_types, "type")
  }
  switch(type,
    bootstrap = plot_bootstrap(x, ...),
    categories = plot_categories(x, ...),
    coders = plot_coders(x, min_units, ...),
    coincidences = plot_coincidences(x, ...))
  invisible(x)
}

# The histogram of the bootstrap replicates. The marks are drawn up to the
# height of the bars only, with the legend in the headroom above them, so
# that no line crosses it.
plot_bootstrap <- function(x, main = "Bootstrap distribution of alpha", xlab = "alpha",
                           xlim = NULL, ...) {
  check_bootstrapped(x, "x", " to plot", ", or plot another type, such as type = \"categories\"")
  bootstrap <- x$bootstrap
  check_defined_replicates(bootstrap$replicates)
  defined <- bootstrap$replicates[!is.na(bootstrap$replicates)]
  if (is.null(xlim)) {
    xlim <- range(defined, x$alpha, bootstrap$interval, x$thresholds, na.rm = TRUE)
  }
  drawing <- list(...)
  bars <- graphics::hist(defined, breaks = if (is.null(drawing$breaks)) "Sturges" else drawing$breaks,
                         plot = FALSE)
  drawing$breaks <- NULL
  top <- max(bars$density)
  do.call(graphics::plot, c(list(bars, freq = FALSE, main = main, xlab = xlab, xlim = xlim,
                                 ylim = c(0, top * 1.3)), drawing))
  graphics::mtext(sprintf("%s, %d undefined; %s interval %s",
                          counted(length(bootstrap$replicates), "replicate"),
                          bootstrap$undefined, percent(bootstrap$conf_level),
                          interval_bounds(bootstrap$interval, 3)),
                  side = 3, line = 0.3, cex = 0.8)
  marks <- function(at, ...) graphics::segments(at, 0, at, top * 1.05, ...)
  marks(x$alpha, lwd = 2)
  marks(bootstrap$interval, lty = 2)
  marks(x$thresholds, lty = 3, col = "grey40")
  graphics::legend("top", legend = c("estimate", "interval", listed(x$thresholds)),
                   lty = c(1, 2, 3), lwd = c(2, 1, 1), col = c("black", "black", "grey40"),
                   bty = "n", cex = 0.8, horiz = TRUE)
  invisible(x)
}

# The dot chart of the categories' alphas, the weakest on top, with the
# labels in a left margin as wide as the longest of them.
plot_categories <- function(x, main = "Agreement on each category",
                            xlab = "alpha of the category (held or not)", pch = 19, ...) {
  table <- category_agreement(x)
  check_categories_vary(table)
  shown <- table[!is.na(table$alpha), , drop = FALSE]
  shown <- shown[order(shown$alpha, decreasing = TRUE), , drop = FALSE]
  rows <- seq_len(nrow(shown))
  margins <- interval_chart(label_text(shown$category), rows, shown$alpha, shown$conf.low,
                            shown$conf.high, x$thresholds, reference = x$alpha, main = main,
                            xlab = xlab, pch = pch, ...)
  on.exit(graphics::par(margins))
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
# left, with a colour key on the right. Each alpha is written in its cell
# while the cells are large enough for it; the labels shrink with many coders.
plot_coders <- function(x, min_units = 1, main = "Agreement of every two coders", xlab = "",
                        ...) {
  table <- coder_agreement(x, pairs = TRUE, min_units = min_units)
  check_coder_pairs_vary(table, min_units)
  n <- length(x$study$coders)
  agreement <- matrix(NA_real_, n, n)
  first <- match(table$coder1, x$study$coders)
  second <- match(table$coder2, x$study$coders)
  agreement[cbind(first, second)] <- table$alpha
  agreement[cbind(second, first)] <- table$alpha
  # Colours from red (alpha 0 or less) over yellow (0.5) to blue (1).
  breaks <- unique(c(min(0, table$alpha, na.rm = TRUE), seq(0, 1, by = 0.05)))
  colours <- grDevices::hcl.colors(length(breaks) - 1L, "RdYlBu")
  margins <- heat_map(agreement, label_text(x$study$coders), breaks, colours, main, xlab)
  on.exit(graphics::par(margins))
  written <- which(!is.na(agreement), arr.ind = TRUE)
  write_cells(written, agreement[written], 2, n,
              colours[findInterval(agreement[written], breaks, all.inside = TRUE)], ...)
  ticks <- unique(c(min(breaks), seq(0, 1, by = 0.2)))
  colour_key(breaks, colours, ticks, decimals(ticks, 1), "alpha")
  blank <- if (min_units > 1) sprintf("; blank: fewer than %d shared units", min_units) else ""
  graphics::mtext(sprintf("alpha of each two coders on the units both coded; whole study %s%s",
                          decimals(x$alpha, 3), blank), side = 3, line = 0.3, cex = 0.8)
}

# The table of coincidences: the confusions off the diagonal on one scale,
# with a key, and the agreement on the diagonal in greys on another, each
# diagonal cell outlined.
plot_coincidences <- function(x, main = "Coincidences of categories", xlab = "", ...) {
  table <- coincidences(x)
  n <- nrow(table)
  diagonal <- cbind(seq_len(n), seq_len(n))
  confusions <- table
  confusions[diagonal] <- NA
  confusions[!is.na(confusions) & confusions == 0] <- NA
  top <- max(0, confusions, na.rm = TRUE)
  breaks <- seq(0, if (top > 0) top else 1, length.out = 21L)
  colours <- grDevices::hcl.colors(20L, "Reds", rev = TRUE)
  margins <- heat_map(confusions, label_text(rownames(table)), breaks, colours, main, xlab)
  on.exit(graphics::par(margins))
  agreement <- table[diagonal]
  greys <- grDevices::grey(seq(0.95, 0.45, length.out = 20L))
  grey_of <- greys[pmin(20L, floor(20 * agreement / max(agreement, 1e-300)) + 1L)]
  graphics::rect(seq_len(n) - 0.5, n:1 - 0.5, seq_len(n) + 0.5, n:1 + 0.5, col = grey_of,
                 border = "black")
  met <- which(!is.na(confusions), arr.ind = TRUE)
  write_cells(rbind(met, diagonal), c(confusions[met], agreement), 1, n,
              c(colours[findInterval(confusions[met], breaks, all.inside = TRUE)], grey_of), ...)
  ticks <- pretty(c(0, top))
  ticks <- ticks[ticks <= max(breaks)]
  colour_key(breaks, colours, ticks, format(ticks), "pairings")
  graphics::mtext(sprintf("%s; diagonal (grey, outlined): agreement; off it: confusions",
                          counted(x$pairable_sets, "pairable set")),
                  side = 3, line = 0.3, cex = 0.8)
}

# A square heat map of `table` (the first row at the top, cells with NA left
# blank) coloured by `breaks` and `colours`, with the `labels` of its rows and
# columns on the left and below, shrinking with many of them. Returns the
# graphical parameters to restore.
heat_map <- function(table, labels, breaks, colours, main, xlab) {
  n <- nrow(table)
  label_cex <- min(0.9, max(0.4, 14 / n))
  label_width <- max(graphics::strwidth(labels, "inches", cex = label_cex)) + 0.3
  margins <- graphics::par(mai = c(label_width + 0.4, label_width, 1, 1.1))
  # image() puts z[i, j] at (i, j): columns of the table along x, rows from
  # the top down along y.
  graphics::image(seq_len(n), seq_len(n), t(table[n:1, , drop = FALSE]), breaks = breaks,
                  col = colours, axes = FALSE, main = main, xlab = xlab, ylab = "")
  graphics::axis(1, at = seq_len(n), labels = labels, las = 2, tick = FALSE,
                 cex.axis = label_cex)
  graphics::axis(2, at = n:1, labels = labels, las = 1, tick = FALSE, cex.axis = label_cex)
  graphics::box()
  margins
}

# Writes `values` with `digits` decimals in the cells `cells` (a matrix of
# row and column) of an n x n heat map while the cells are large enough (15
# rows or fewer): in black, or in white on a dark `fill`.
write_cells <- function(cells, values, digits, n, fill, ...) {
  if (n > 15L || !length(values)) return(invisible())
  lightness <- colSums(grDevices::col2rgb(fill) * c(0.299, 0.587, 0.114)) / 255
  graphics::text(cells[, 2L], n + 1L - cells[, 1L], decimals(values, digits),
                 col = ifelse(lightness < 0.5, "white", "black"), ...)
}

# A vertical colour key in the right margin of the current plot: one box per
# colour between its breaks, `labels` at the values `ticks`, under `title`.
colour_key <- function(breaks, colours, ticks, labels, title) {
  region <- graphics::par("usr")
  width <- graphics::grconvertX(0.25, "inches", "user") - graphics::grconvertX(0, "inches", "user")
  left <- region[2] + width * 0.6
  y <- region[3] + (region[4] - region[3]) * (breaks - min(breaks)) / diff(range(breaks))
  old <- graphics::par(xpd = NA)
  on.exit(graphics::par(old))
  graphics::rect(left, y[-length(y)], left + width, y[-1L], col = colours, border = NA)
  at <- region[3] + (region[4] - region[3]) * (ticks - min(breaks)) / diff(range(breaks))
  graphics::text(left + width * 1.2, at, labels, adj = 0, cex = 0.7)
  graphics::text(left + width / 2, region[4], title, pos = 3, cex = 0.7)
}

# Numbers listed in words: "0.8", "0.667 and 0.8", "0.5, 0.667 and 0.8".
listed <- function(x) {
  if (length(x) < 2L) return(format(x))
  paste(paste(x[-length(x)], collapse = ", "), "and", x[length(x)])
}

# A dot chart of `estimate` at the heights `rows`, labelled by `labels`, with
# interval bars from `low` to `high` (none when NULL), the `thresholds` dotted
# and a `reference` line (solid) when given: the drawing that the categories
# plot and the groups' forest plot share. The left margin fits the labels;
# returns the graphical parameters to restore once the caller has added its
# notes.
interval_chart <- function(labels, rows, estimate, low, high, thresholds, reference = NULL,
                           main, xlab, pch, ...) {
  label_cex <- 0.8
  margins <- graphics::par(mai = c(1, max(graphics::strwidth(labels, "inches", cex = label_cex)) +
                                     0.3, 1, 0.3))
  graphics::plot.new()
  graphics::plot.window(xlim = range(estimate, low, high, reference, thresholds, na.rm = TRUE),
                        ylim = c(0.5, length(rows) + 0.5), yaxs = "i")
  graphics::abline(h = rows, col = "grey90")
  if (!is.null(reference)) graphics::abline(v = reference, lwd = 2, col = "grey60")
  graphics::abline(v = thresholds, lty = 3, col = "grey40")
  if (!is.null(low)) graphics::segments(low, rows, high, rows, lwd = 2, col = "grey40")
  graphics::points(estimate, rows, pch = pch, ...)
  graphics::axis(1)
  graphics::axis(2, at = rows, labels = labels, las = 1, tick = FALSE, cex.axis = label_cex)
  graphics::box()
  graphics::title(main = main, xlab = xlab)
  margins
}
