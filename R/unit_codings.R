# The codings of units written out for people to read, such as
# "ann: spam, insult | bob: spam": the coders of a unit in their order, each
# with its set, the categories in their order and the empty set as "<empty>".

# The codings of the units `units` (positions in study$units, increasing) of
# the flat study of reliability_data().
unit_codings <- function(study, units) {
  keep <- study$set_unit %in% units
  set_text <- set_codings(study, keep)
  set_unit <- match(study$set_unit[keep], units)
  join_runs(paste0(label_text(study$coders[study$set_coder[keep]]), ": ", set_text),
            set_unit, length(units), " | ")
}

# The categories of the sets `keep` (a logical vector over the sets), joined
# by ", "; "<empty>" for an empty set.
set_codings <- function(study, keep) {
  set_of_value <- rep.int(seq_along(study$set_size), study$set_size)
  kept_value <- keep[set_of_value]
  set <- cumsum(keep)[set_of_value[kept_value]]
  text <- join_runs(label_text(study$levels)[study$value[kept_value]], set, sum(keep), ", ")
  text[study$set_size[keep] == 0L] <- "<empty>"
  text
}

# `text` joined by `sep` within each run: `run` numbers the run (1..runs) of
# each element, the runs one after the other. The loop is over the positions
# within a run (the most categories of a set, or coders of a unit), each
# step joining that position of every run at once.
join_runs <- function(text, run, runs, sep) {
  position <- sequence(tabulate(run, runs))
  joined <- character(runs)
  for (k in seq_len(max(position, 0L))) {
    at <- position == k
    joined[run[at]] <- if (k == 1L) text[at] else paste0(joined[run[at]], sep, text[at])
  }
  joined
}
