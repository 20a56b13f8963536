# Label Studio's JSON export: an array of tasks, each with its `id`, its
# `data`, its `annotations` and optionally its `predictions`. An annotation
# holds `completed_by` (the annotator: a user id, or an object with the `id`
# and maybe the `email`), `was_cancelled` (a skipped task) and `result`, one
# region per control answered: `from_name` names the control, which is one
# variable, and `value` holds the answer. The answers read are sets of
# labels (`choices`, and `taxonomy`, whose paths of labels are joined with
# "/") and single numbers (`rating`, `number`). Tasks, annotations and
# regions are flattened level by level over the whole export.

label_studio_kinds <- c("choices", "taxonomy", "rating", "number")

# The codings of the parsed export `tasks` (`label` names the file):
# the task id is the unit, the annotator the coder, the control the
# variable. `controls` (named by the variables) keeps some controls, NULL
# all; `predictions` adds each model's predictions as a coder; with
# `absent_empty`, an annotation without a region for a control that other
# annotations answer gives that control the empty set.
label_studio_codings <- function(tasks, label, controls, predictions, absent_empty) {
  check_objects(tasks, function(i) sprintf("task %d of '%s'", i, label))
  units <- record_labels(tasks, "id", function(i) sprintf("task %d of '%s'", i, label))
  task_place <- function(task) sprintf("task %s of '%s'", label_text(units[task]), label)
  entries <- task_entries(tasks, "annotations", task_place)
  cancelled <- vapply(lapply(entries$objects, `[[`, "was_cancelled"), isTRUE, NA)
  entries <- subset_entries(entries, !cancelled)
  coders <- list(annotators(entries, task_place))
  model <- rep(NA_character_, length(entries$task))
  if (predictions) {
    predicted <- task_entries(tasks, "predictions", task_place)
    models <- model_versions(predicted$objects)
    check_models_not_annotators(models, label_text(coders[[1L]]), label)
    entries <- list(task = c(entries$task, predicted$task),
                    objects = c(entries$objects, predicted$objects))
    coders <- c(coders, list(models))
    model <- c(model, models)
  }
  coder <- joined_labels(coders)
  check_one_entry(entries$task, coder, model, task_place)
  regions <- entry_regions(entries, coder, task_place)
  regions <- chosen_controls(regions, controls, label)
  if (absent_empty) regions <- unanswered_controls(regions, length(entries$task), model)
  check_answered_regions(regions, label, predictions)
  entry <- regions$entry
  list(unit = units[entries$task[entry]], coder = coder[entry], variable = regions$variable,
       value = regions$value)
}

# The annotations (or predictions: `field`) of all tasks: `objects`, and
# `task`, the position of the task of each.
task_entries <- function(tasks, field, task_place) {
  lists <- lapply(tasks, `[[`, field)
  check_entry_arrays(lists, field, task_place)
  task <- rep.int(seq_along(tasks), lengths(lists))
  objects <- unlist(lists, recursive = FALSE, use.names = FALSE)
  if (is.null(objects)) objects <- list()
  check_objects(objects, function(i) sprintf("an element of the %s of %s", field,
                                             task_place(task[i])))
  list(task = task, objects = objects)
}

subset_entries <- function(entries, keep) {
  list(task = entries$task[keep], objects = entries$objects[keep])
}

# The annotator of each annotation: `completed_by` as a user id, or from an
# object its `email` where it holds one, else its `id`.
annotators <- function(entries, task_place) {
  given <- lapply(entries$objects, `[[`, "completed_by")
  object <- vapply(given, is.list, NA)
  email <- lapply(given[object], `[[`, "email")
  has_email <- vapply(email, function(x) is.character(x) && length(x) == 1L && nzchar(x), NA)
  user <- lapply(given[object], `[[`, "id")
  user[has_email] <- email[has_email]
  given[object] <- user
  check_annotators(given, function(i) task_place(entries$task[i]))
  json_labels(given)
}

# The coder name of each prediction: its model_version, or "prediction"
# where it has none.
model_versions <- function(objects) {
  versions <- lapply(objects, `[[`, "model_version")
  named <- vapply(versions, function(x) length(x) == 1L && !is.list(x), NA)
  models <- rep("prediction", length(objects))
  models[named] <- trim_spaces(json_labels(versions[named]))
  models[!nzchar(models)] <- "prediction"
  models
}

# The regions of all entries whose value holds an answer read here:
# `entry` (the position of its annotation or prediction), `variable` (the
# control) and `value`, its set. Regions of other kinds (spans, boxes, free
# text) are left out, with a warning that names their controls; a control
# answered twice in one annotation (a per-region classification) is an
# error, as it is no one set of the task.
entry_regions <- function(entries, coder, task_place) {
  lists <- lapply(entries$objects, `[[`, "result")
  entry <- rep.int(seq_along(lists), lengths(lists))
  place <- function(i) {
    sprintf("a region of the annotation by '%s' of %s", label_text(coder[entry[i]]),
            task_place(entries$task[entry[i]]))
  }
  regions <- unlist(lists, recursive = FALSE, use.names = FALSE)
  if (is.null(regions)) regions <- list()
  check_objects(regions, place)
  control <- lapply(regions, `[[`, "from_name")
  check_control_names(control, place)
  control <- unlist(control, use.names = FALSE)
  values <- lapply(regions, `[[`, "value")
  values[!vapply(values, is.list, NA)] <- list(list())
  kind <- region_kinds(values)
  warn_unread_regions(regions[is.na(kind)], control[is.na(kind)])
  read <- which(!is.na(kind))
  check_controls_answered_once(entry, control, read, place)
  list(entry = entry[read], variable = control[read],
       value = region_sets(values[read], kind[read], function(i) place(read[i])))
}

# The kind of answer of each region's `value`: the first of
# label_studio_kinds that it holds, NA for none.
region_kinds <- function(values) {
  kind <- rep(NA_character_, length(values))
  for (name in rev(label_studio_kinds)) {
    kind[!vapply(lapply(values, `[[`, name), is.null, NA)] <- name
  }
  kind
}

warn_unread_regions <- function(regions, control) {
  if (!length(regions)) return(invisible())
  type <- vapply(lapply(regions, `[[`, "type"), function(x) {
    if (is.character(x) && length(x) == 1L) x else "unknown"
  }, "")
  shown <- unique(sprintf("'%s' (%s)", control, type))
  warn("tessary_unread_warning",
       sprintf(paste("read_annotations() reads the choices, taxonomy, rating and number",
                     "controls; it left out %d region%s of the controls %s"),
               length(regions), if (length(regions) == 1L) "" else "s",
               paste(shown, collapse = ", ")))
}

# The set of each region of the kinds `kind`: choices and taxonomy are sets
# of labels, a rating or number a set of one number.
region_sets <- function(values, kind, place) {
  sets <- vector("list", length(values))
  for (name in unique(kind)) {
    of_kind <- which(kind == name)
    answers <- lapply(values[of_kind], `[[`, name)
    at <- function(i) place(of_kind[i])
    sets[of_kind] <- switch(name,
      choices = array_sets(answers, at, name),
      taxonomy = taxonomy_sets(answers, at),
      number_sets(answers, at, name))
  }
  sets
}

# Sets given as arrays of labels.
array_sets <- function(arrays, place, name) {
  check_arrays(arrays, place, name)
  labels <- array_labels(arrays, place)
  record_sets(labels$labels, labels$record, length(arrays))
}

# Taxonomy answers: each an array of paths, each path an array of labels
# from the root, written as one label joined by "/".
taxonomy_sets <- function(answers, place) {
  check_arrays(answers, place, "taxonomy")
  paths <- unlist(answers, recursive = FALSE, use.names = FALSE)
  answer <- rep.int(seq_along(answers), lengths(answers))
  check_arrays(paths, function(i) place(answer[i]), "taxonomy path")
  steps <- array_labels(paths, function(i) place(answer[i]))
  joined <- vapply(split.default(steps$labels, factor(steps$record, seq_along(paths))), paste,
                   "", collapse = "/")
  filled <- nzchar(joined)
  record_sets(unname(joined[filled]), answer[filled], length(answers))
}

# Ratings and numbers: one number each.
number_sets <- function(numbers, place, name) {
  check_single_numbers(numbers, place, name)
  as.list(unlist(numbers, use.names = FALSE))
}

# The regions of the controls named in `controls` (NULL: all), their
# variables renamed by the names of `controls`.
chosen_controls <- function(regions, controls, label) {
  if (is.null(controls)) return(regions)
  check_controls_answered(controls, unique(regions$variable), label)
  kept <- regions$variable %in% controls
  list(entry = regions$entry[kept], variable = names(controls)[match(regions$variable[kept],
                                                                     controls)],
       value = regions$value[kept])
}

# The regions with the empty set added for every control that an entry
# does not answer but that entries of its kind do: the annotators answer
# the controls of all annotations, a model those of its own predictions.
# `model` is the model of each entry (NA for an annotation).
unanswered_controls <- function(regions, entries, model) {
  source <- ifelse(is.na(model), "annotators", paste("model", model))
  answered <- unique(data.frame(source = source[regions$entry], variable = regions$variable))
  controls <- split(answered$variable, factor(answered$source, unique(source)))[source]
  entry <- rep.int(seq_len(entries), lengths(controls))
  variable <- unlist(controls, use.names = FALSE)
  missing <- !paste(entry, variable, sep = "\r") %in%
    paste(regions$entry, regions$variable, sep = "\r")
  list(entry = c(regions$entry, entry[missing]),
       variable = c(regions$variable, variable[missing]),
       value = c(regions$value, rep(list(character(0)), sum(missing))))
}
