# Seconds to read coding data into the flat study, best of five runs, as
# elapsed and as processor time (on a shared machine the elapsed time also
# counts waiting for a core): a long data frame of about 900,000 rows
# (105,000 units, 5 coders, sets of 1 to 3 of 20 categories, some cells not
# coded or empty) with string, factor and number labels, and the same study
# as a coders x units matrix of "a;b" cells.
library(tessary)

set.seed(1)
units <- 105000
coders <- 5
categories <- sprintf("topic%02d", 1:20)

sizes <- sample(0:3, units * coders, replace = TRUE, prob = c(0.05, 0.35, 0.4, 0.2))
sizes[runif(length(sizes)) < 0.05] <- NA  # not coded
coded <- which(!is.na(sizes))
rows <- pmax(sizes[coded], 1L)
cell <- rep(coded, rows)
category <- categories[unlist(lapply(sizes[coded], function(size) sample(20, max(size, 1))))]
category[rep(sizes[coded] == 0L, rows)] <- "none"
long <- data.frame(unit = sprintf("u%06d", (cell - 1) %/% coders + 1),
                   coder = sprintf("coder%d", (cell - 1) %% coders + 1),
                   value = category)
cells <- matrix(NA_character_, coders, units)
cells[coded] <- vapply(split(category, cell), paste, "", collapse = ";")
cells[cells == "none"] <- ""

best_seconds <- function(expr, runs = 5) {
  expr <- substitute(expr)
  caller <- parent.frame()
  times <- vapply(seq_len(runs), function(i) {
    time <- system.time(eval(expr, caller))
    c(time[["elapsed"]], time[["user.self"]] + time[["sys.self"]])
  }, numeric(2))
  apply(times, 1, min)
}

read_study <- function(data, ...) tessary:::reliability_data(data, "nominal", ...)

cat(sprintf("%-36s %8s %8s\n", "input", "elapsed", "cpu"))
report <- function(label, seconds) {
  cat(sprintf("%-36s %8.3f %8.3f\n", label, seconds[1], seconds[2]))
}
report(sprintf("long, %d rows, strings", nrow(long)),
       best_seconds(read_study(long, empty = "none")))
factors <- transform(long, unit = factor(unit), coder = factor(coder), value = factor(value))
report("long, factors", best_seconds(read_study(factors, empty = "none")))
numbers <- transform(long, unit = (cell - 1) %/% coders + 1 + 0.5, coder = (cell - 1) %% coders + 1)
report("long, number labels", best_seconds(read_study(numbers, empty = "none")))
report(sprintf("matrix, %d x %d cells", coders, units), best_seconds(read_study(cells, empty = "")))
