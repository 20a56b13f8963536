# How large a structure may grow before it is allocated. Some requests grow
# with the square of what they count (pairs of sets of a unit with thousands
# of coders, a dense categories x categories table, a study for every two
# coders) and would take more memory than a machine has, only to fail after
# minutes with "cannot allocate vector". They are estimated first and, when
# too large, stop at once with an error of class "tessary_too_large" that
# says what is too large, its estimated size and what to do instead.
#
# The limit is a number of numbers (8 bytes each) that one request may hold
# at once: the option `tessary.max_cells`, by default 2^28 (2 GiB of doubles).
# How much memory a machine can spare is hard to know portably; a fixed cap
# that the user may raise is predictable.

# The most numbers one request may hold: the option tessary.max_cells, or
# 2^28.
max_cells <- function() {
  limit <- getOption("tessary.max_cells", default_max_cells)
  check_positive_option(limit, "option `tessary.max_cells`")
  limit
}

default_max_cells <- 2^28

# Stops with an error of class "tessary_too_large" when `cells` numbers are
# more than max_cells(). `what` names what would be built (it reads "<what>
# would hold <n> numbers (about <size>)") and `instead` is a sentence that
# says what to do instead; the message ends with the option that would let
# the request run. The error carries `cells` and `limit`.
check_cells <- function(cells, what, instead) {
  limit <- max_cells()
  if (cells <= limit) return(invisible())
  abort(paste("%s would hold %s numbers (about %s), more than the limit of %s",
              "(option `tessary.max_cells`). %s. Or, if the machine has the",
              "memory, raise the limit: options(tessary.max_cells = %.0f)."),
        what, format_count(cells), format_bytes(8 * cells), format_count(limit), instead, cells,
        class = "tessary_too_large", fields = list(cells = cells, limit = limit))
}

# A count with a thousands separator, such as 1,250,000,000.
format_count <- function(x) {
  format(x, big.mark = ",", scientific = FALSE, trim = TRUE)
}

# A number of bytes in the largest binary unit that keeps it at or above 1,
# with one decimal, such as "74.5 GB".
format_bytes <- function(bytes) {
  units <- c("bytes", "KB", "MB", "GB", "TB", "PB")
  power <- min(length(units) - 1L, max(0L, floor(log(bytes, 1024))))
  sprintf("%.1f %s", bytes / 1024^power, units[power + 1L])
}
