# The metrics: what each step of the computation asks of a metric, in one
# object per metric. The user names a metric by a string (match_metric(),
# R/checks.R) and a fit keeps that string in `fit$metric`; the computation
# takes the object of metric_of() and asks it, never the name. A new metric
# is one constructor here (and metric_of() and metric_names learn its name).
#
# A metric holds:
#   name         its name, as the user gives it;
#   engine       the name the native engine (calc_svDe_cpp()) takes;
#   differences  function(x, y, frequencies, values, parameters): the
#                difference delta(x[i], y[i]) for every i under each row of
#                `frequencies` (see R/differences.R); NULL for a metric
#                whose differences are all 1;
#   scale        function(parameters): the scale of the differences of each
#                study, from its metric_parameters();
#   numbers      function(frequencies, values): for a metric whose difference
#                is the squared difference of two numbers over the squared
#                scale, those numbers (one row per row of `frequencies`, one
#                column per value); NULL for any other difference;
#   reweighted   how a study whose pairs and sets are weighed anew gets its
#                spreads from those of the study: "kept" (the differences do
#                not depend on the frequencies), "rescaled" (only the scale
#                does: the spreads are rescaled to the study's range) or
#                "recomputed" (the numbers move with the frequencies); NA for
#                a metric without spreads;
#   sweep        how the polynomial method sums its distances: "unmatched"
#                (the distance counts unmatched values), "positions" (squared
#                differences of numbers) or "pairs" (any difference, one
#                pair of values at a time);
#   enumeration_rate  estimated seconds of the native engine on one thread,
#                per C-K pair, per element of its two sets, per entry of the
#                n x n table of differences and per n^3 (the ordinal
#                differences sum the frequencies between two values for each
#                entry) (see R/method_cost.R);
#   needs        what the metric asks of the numbers of the values: "labels"
#                (none), "order" (an order of the categories), "finite"
#                numbers or "not_negative" finite numbers;
#   scale_needs  for a scale taken from the frequencies, what it needs of
#                them to be above 0, as messages say it; NULL for a fixed
#                scale.
new_metric <- function(name, differences, scale, numbers, reweighted, sweep,
                       enumeration_rate, needs, scale_needs = NULL) {
  stopifnot(is.character(name), length(name) == 1L,
            is.null(differences) || is.function(differences), is.function(scale),
            is.null(numbers) || is.function(numbers),
            reweighted %in% c("none", "kept", "rescaled", "recomputed"),
            sweep %in% c("unmatched", "positions", "pairs"),
            setequal(names(enumeration_rate), c("pair", "element", "table", "cube")),
            needs %in% c("labels", "order", "finite", "not_negative"),
            is.null(scale_needs) || is.character(scale_needs))
  structure(list(name = name, engine = name, differences = differences, scale = scale,
                 numbers = numbers, reweighted = reweighted, sweep = sweep,
                 enumeration_rate = enumeration_rate, needs = needs,
                 scale_needs = scale_needs),
            class = "tessary_metric")
}

# The names the user gives a metric by, in the order the documentation lists
# them; metric_of() makes the object of each.
metric_names <- c("nominal", "ordinal", "interval", "ratio")

# Whether the values of `metric` (an object) are numbers, as the categories
# of the interval and ratio metrics are.
needs_numbers <- function(metric) {
  metric$needs %in% c("finite", "not_negative")
}

# Whether the metric of the name `name` compares categories as labels alone,
# every two different ones at difference 1.
labels_only <- function(name) {
  is.null(metric_of(name)$differences)
}

# Seconds per C-K pair and per element of its two sets for the native engine
# on one thread: the metrics with differences also tabulate the n x n
# differences, the ordinal ones each from a sum over the values between.
# Fitted to the times of bench/method-cost.R.
nominal_rate <- c(pair = 2e-9, element = 1.7e-9, table = 0, cube = 0)
differences_rate <- c(pair = 1e-10, element = 6e-9, table = 8.5e-9, cube = 0)
ordinal_rate <- replace(differences_rate, "cube", 3.8e-10)

# Every two different categories differ by 1.
nominal_metric <- function() {
  new_metric("nominal", differences = NULL, scale = function(parameters) 1, numbers = NULL,
             reweighted = "none", sweep = "unmatched", enumeration_rate = nominal_rate,
             needs = "labels")
}

# The position of a category among the ordered codings (the frequencies of
# the categories before it and half its own), over the total frequency less
# half the frequencies of the first and last category.
ordinal_metric <- function() {
  scale <- function(parameters) {
    parameters$ordinal_total - (parameters$ordinal_first + parameters$ordinal_last) * 0.5
  }
  new_metric("ordinal", differences = ordinal_differences(scale),
             scale = scale, numbers = function(frequencies, values) ordinal_positions(frequencies),
             reweighted = "recomputed", sweep = "positions",
             enumeration_rate = ordinal_rate, needs = "order",
             scale_needs = paste("`frequencies` above 0 beyond the first and last level",
                                 "(they set the scale of the differences)"))
}

# The numbers of the categories, over the range of the numbers in use.
interval_metric <- function() {
  scale <- function(parameters) parameters$interval_max - parameters$interval_min
  numbers <- function(frequencies, values) {
    matrix(values, nrow(frequencies), length(values), byrow = TRUE)
  }
  differences <- function(x, y, frequencies, values, parameters) {
    q <- matrix(values[x] - values[y], nrow(frequencies), length(x), byrow = TRUE) /
      matrix(scale(parameters), nrow(frequencies), length(x))
    q * q
  }
  new_metric("interval", differences = differences, scale = scale,
             numbers = numbers, reweighted = "rescaled", sweep = "positions",
             enumeration_rate = differences_rate, needs = "finite",
             scale_needs = paste("two or more `levels` with `frequencies` above 0",
                                 "(they span the range of the differences)"))
}

# The difference of two numbers over their sum, squared: no scale, and the
# same under any frequencies.
ratio_metric <- function() {
  new_metric("ratio", differences = function(x, y, frequencies, values, parameters) {
    q <- matrix((values[x] - values[y]) / (values[x] + values[y]), nrow(frequencies), length(x),
                byrow = TRUE)
    q * q
  }, scale = function(parameters) 1, numbers = NULL, reweighted = "kept", sweep = "pairs",
  enumeration_rate = differences_rate, needs = "not_negative")
}

# The metric object of a metric name (one of metric_names). The objects are
# built once, when the package is built: a call of set_alpha() asks for its
# metric many times, and small groups of `by` pay for each build.
metric_of <- function(name) {
  metric <- metric_objects[[name]]
  if (is.null(metric)) stop("no metric named ", name)
  metric
}
metric_objects <- list(nominal = nominal_metric(), ordinal = ordinal_metric(),
                       interval = interval_metric(), ratio = ratio_metric())

# The name of the metric of whole sets compared as labels.
label_metric_name <- metric_objects$nominal$name
