# read_annotations(): labelling tools' JSON exports read into the long frame
# of sets that set_alpha() takes, checked against frames and studies built
# by hand from the fixtures under fixtures/annotations/.

fixture <- function(name) test_path("fixtures", "annotations", name)

# A frame as read_annotations() returns it, from parallel columns.
codings <- function(unit, coder, variable, value) {
  frame <- data.frame(unit = unit, coder = coder, variable = variable)
  frame$value <- value
  frame
}
sorted <- function(frame) {
  frame <- frame[order(frame$variable, frame$unit, frame$coder), ]
  rownames(frame) <- NULL
  frame
}

bob <- "bob@example.org"
# The Label Studio fixture, as its annotations code it: annotator 1 (a
# user id), bob (an object with an email) and 3 (an object without one);
# task 2 was cancelled by 3 and has no topic from 1, task 4 has no result
# from bob, task 5 no annotation, and two sets of task 3 are empty.
label_studio_expected <- codings(
  unit = rep(c(1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 6, 6, 6, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 6, 6, 6,
               1, 1, 1, 2, 3, 3, 3, 4, 4, 6, 6)),
  coder = c(rep(c("1", "3", bob, "1", bob, "1", "3", bob, "1", "3", "1", "3", bob), 2),
            "1", "3", bob, bob, "1", "3", bob, "1", "3", "1", "3"),
  variable = rep(c("emotion", "quality", "topic"), c(13, 13, 11)),
  value = c(
    list(c("joy", "trust"), c("trust", "joy"), "joy", "anger", c("anger", "fear"),
         character(0), "sadness", character(0), "fear", c("fear", "anger"), "joy", "trust",
         "joy"),
    as.list(c(4L, 4L, 5L, 2L, 1L, 3L, 2L, 3L, 1L, 2L, 5L, 5L, 4L)),
    list("Sports/Football", "Sports", c("Sports/Football", "Politics"), "Politics", "Science",
         c("Science", "Politics"), "Science", "Politics", "Politics", "Sports", "Sports")))

test_that("a Label Studio export reads into the frame of its annotations", {
  read <- read_annotations(fixture("label-studio.json"))
  expect_equal(read, label_studio_expected)
  # Predictions are one more coder, named by the model; with
  # unanswered = "empty" the controls an annotation leaves out are empty
  # sets (a model's controls are those it predicts).
  expect_equal(read_annotations(fixture("label-studio.json"), predictions = TRUE),
               sorted(rbind(label_studio_expected,
                            codings(c(1, 2, 5), "emotion-v1", "emotion",
                                    list("joy", "anger", "joy")))))
  expect_equal(read_annotations(fixture("label-studio.json"), unanswered = "empty"),
               sorted(rbind(label_studio_expected,
                            codings(c(4, 4, 2, 4, 6), c(bob, bob, "1", bob, bob),
                                    c("emotion", "quality", "topic", "topic", "topic"),
                                    rep(list(character(0)), 5)))))
  # `value` picks controls and names their variables.
  expect_equal(read_annotations(fixture("label-studio.json"), value = c(mood = "emotion")),
               transform(label_studio_expected[1:13, ], variable = "mood"))
})

test_that("the alphas of a Label Studio export are those of its codings built by hand", {
  fits <- set_alpha(read_annotations(fixture("label-studio.json")), by = "variable",
                    metric = c(quality = "interval", "nominal"), progress = FALSE)
  # The same codings as coders x units matrices, "" the empty set.
  coders <- c("1", "3", bob)
  emotion <- rbind(c("joy;trust", "anger", "", "fear", "joy"),
                   c("trust;joy", NA, "sadness", "fear;anger", "trust"),
                   c("joy", "anger;fear", "", NA, "joy"))
  quality <- rbind(c(4, 2, 3, 1, 5), c(4, NA, 2, 2, 5), c(5, 1, 3, NA, 4))
  topic <- rbind(c("Sports/Football", NA, "Science", "Politics", "Sports"),
                 c("Sports", NA, "Science;Politics", "Politics", "Sports"),
                 c("Sports/Football;Politics", "Politics", "Science", NA, NA))
  by_hand <- list(emotion = set_alpha(emotion, empty = ""),
                  quality = set_alpha(quality, metric = "interval"),
                  topic = set_alpha(topic))
  for (variable in names(by_hand)) {
    expect_equal(fits[[variable]]$alpha, by_hand[[variable]]$alpha, label = variable)
    expect_equal(fits[[variable]]$units, by_hand[[variable]]$units)
  }
})

# The records fixture: three annotators, five posts, a label list field
# with strings separated by ";", [] (the empty set), null and missing
# fields (not coded) and a null among labels, and a rating field.
records_expected <- codings(
  unit = c("p1", "p1", "p1", "p2", "p2", "p2", "p3", "p3", "p4", "p4", "p5", "p5", "p5",
           "p1", "p1", "p1", "p2", "p2", "p3", "p3", "p3", "p4", "p4", "p5", "p5", "p5"),
  coder = c("ann", "bob", "cem", "ann", "bob", "cem", "ann", "cem", "ann", "bob", "ann", "bob",
            "cem", "ann", "bob", "cem", "ann", "bob", "ann", "bob", "cem", "ann", "cem", "ann",
            "bob", "cem"),
  variable = rep(c("labels", "stars"), c(13, 13)),
  value = c(list(c("joy", "trust"), "joy", c("joy", "trust"), character(0), "anger",
                 c("anger", "fear"), "sadness", "sadness", "fear", "fear", "joy",
                 c("joy", "surprise"), character(0)),
            as.list(c(4L, 5L, 4L, 2L, 1L, 2L, 3L, 2L, 1L, 1L, 5L, 5L, 4L))))

test_that("JSON lines, a JSON array and one file per annotator read into the same frame", {
  expect_equal(read_annotations(fixture("records.jsonl"), value = c("labels", "stars")),
               records_expected)
  expect_equal(read_annotations(fixture("records.json"), value = c("labels", "stars")),
               records_expected)
  # The fields are found by their usual names; the rating is not among them.
  labels <- records_expected[records_expected$variable == "labels", ]
  expect_equal(read_annotations(fixture("records.jsonl")), labels)
  # The folder has a README beside the annotators' files.
  expect_equal(read_annotations(fixture("per-annotator")), labels)
  skip_if(!nzchar(Sys.which("zip")), "no zip program to build the archive")
  archive <- file.path(tempfile("zip"), "export.zip")
  dir.create(dirname(archive))
  home <- setwd(fixture(""))
  on.exit(setwd(home))
  utils::zip(archive, file.path("per-annotator", c("ann.jsonl", "bob.jsonl", "cem.jsonl",
                                                   "README.txt")), flags = "-q")
  setwd(home)
  expect_equal(read_annotations(archive), labels)
})

test_that("an archive's folders, hidden and metadata files are handled as in a folder", {
  # Built by hand: export/ann.jsonl, export/bob.jsonl, export/cem.jsonl,
  # export/README.txt, the folder entry export/ and __MACOSX/export/._ann.jsonl.
  labels <- records_expected[records_expected$variable == "labels", ]
  expect_equal(read_annotations(fixture("per-annotator-mac.zip")), labels)
})

test_that("settings change how records read: sep, unanswered, variable names", {
  whole <- read_annotations(fixture("records.jsonl"), sep = NULL)
  expect_identical(whole$value[whole$unit == "p1" & whole$coder == "cem"], list("joy; trust"))
  empty <- read_annotations(fixture("records.jsonl"), value = c("labels", "stars"),
                            unanswered = "empty")
  expect_equal(empty, sorted(rbind(records_expected,
                                   codings(c("p3", "p4", "p2", "p4"), c("bob", "cem", "cem", "bob"),
                                           c("labels", "labels", "stars", "stars"),
                                           rep(list(character(0)), 4)))))
  named <- read_annotations(fixture("records.json"), unit = "item_id", coder = "annotator",
                            value = c(emotion = "labels", "stars"))
  expect_setequal(named$variable, c("emotion", "stars"))
  expect_equal(named[named$variable == "stars", ],
               records_expected[records_expected$variable == "stars", ], ignore_attr = TRUE)
})

test_that("the alpha of records read equals set_alpha() of the same codings built by hand", {
  read <- read_annotations(fixture("records.jsonl"), value = c("labels", "stars"))
  fits <- set_alpha(read, by = "variable", metric = c(stars = "ordinal", "nominal"),
                    progress = FALSE)
  long <- data.frame(unit = c("p1", "p1", "p1", "p1", "p1", "p2", "p2", "p2", "p2", "p3",
                              "p3", "p4", "p4", "p5", "p5", "p5", "p5"),
                     coder = c("ann", "ann", "bob", "cem", "cem", "ann", "bob", "cem", "cem",
                               "ann", "cem", "ann", "bob", "ann", "bob", "bob", "cem"),
                     value = c("joy", "trust", "joy", "joy", "trust", "none", "anger", "anger",
                               "fear", "sadness", "sadness", "fear", "fear", "joy", "joy",
                               "surprise", "none"))
  expect_equal(fits[["labels"]]$alpha, set_alpha(long, empty = "none")$alpha)
  stars <- rbind(ann = c(4, 2, 2, 1, 5), bob = c(5, 1, 3, NA, 5), cem = c(4, NA, 2, 1, 4))
  expect_equal(fits[["stars"]]$alpha, set_alpha(stars, metric = "ordinal")$alpha)
})

test_that("JSON lines read alike across chunks, blank lines and brackets in strings", {
  # Long lines, so that the file spans many chunks; blank and white-space
  # lines between them; brackets and escaped quotes inside strings.
  n <- 3000
  text <- strrep("[{\\\"x\\\"} ", 40)
  lines <- sprintf('{"id": %d, "rater": "r%d", "labels": ["a%d", "b"], "text": "%s"}',
                   rep(seq_len(n / 3), each = 3), rep(1:3, n / 3), seq_len(n) %% 5, text)
  lines[seq(10, n, by = 97)] <- paste0(lines[seq(10, n, by = 97)], "\n\n  \r")
  jsonl <- tempfile(fileext = ".jsonl")
  writeLines(lines, jsonl)
  expect_gt(file.size(jsonl), 4 * 262144)
  array <- tempfile(fileext = ".json")
  writeLines(c("[", paste(trimws(lines), collapse = ",\n"), "]"), array)
  from_lines <- read_annotations(jsonl)
  expect_equal(nrow(from_lines), n)
  expect_identical(from_lines, read_annotations(array))
})

test_that("Label Studio regions of other controls are left out with a warning", {
  export <- tempfile(fileext = ".json")
  writeLines('[{"id": 1, "data": {}, "annotations": [
    {"completed_by": 1, "result": [
      {"from_name": "mood", "type": "choices", "value": {"choices": ["calm"]}},
      {"from_name": "spans", "type": "labels", "value": {"start": 0, "end": 4, "labels": ["X"]}},
      {"from_name": "note", "type": "textarea", "value": {"text": ["ok"]}}]},
    {"completed_by": 2, "result": [
      {"from_name": "mood", "type": "choices", "value": {"choices": ["calm", "tense"]}}]}]}]',
             export)
  expect_snapshot(read <- read_annotations(export))
  expect_equal(read, codings(c(1L, 1L), c(1L, 2L), "mood", list("calm", c("calm", "tense"))))
})

test_that("hostile and malformed files are errors that name the file, never a crash", {
  directory <- tempfile("hostile")
  dir.create(directory)
  hostile <- function(name, ...) {
    path <- file.path(directory, name)
    writeLines(c(...), path)
    path
  }
  task <- function(id, annotations) {
    sprintf('{"id": %s, "data": {"text": "t"}, "annotations": [%s]}', id, annotations)
  }
  annotation <- function(user, result) {
    sprintf('{"completed_by": %s, "was_cancelled": false, "result": [%s]}', user, result)
  }
  choice <- function(control, choices) {
    sprintf('{"from_name": "%s", "type": "choices", "value": {"choices": %s}}', control,
            choices)
  }
  record <- '{"item_id": "p1", "annotator": "ann", "labels": ["a"]}'
  deep <- strrep("[", 1e5)
  binary <- file.path(directory, "picture.json")
  writeBin(as.raw(c(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13)), binary)
  cases <- list(
    truncated = list(hostile("truncated.json", '[{"id": 1, "annotations": [{"completed_by": 1,')),
    truncated_line = list(hostile("truncated.jsonl", record, '{"item_id": "p2", "annot', record)),
    two_values_on_a_line = list(hostile("two.jsonl", paste0(record, ", ", record), record)),
    record_on_two_lines = list(hostile("pretty.jsonl", "{", '"item_id": "p1"}')),
    deep_json = list(hostile("deep.json", deep)),
    deep_json_lines = list(hostile("deep.jsonl", record, paste0('{"labels": ', deep))),
    binary = list(binary),
    object_at_top = list(hostile("object.json", '{"tasks": [], "version": 2}')),
    array_of_numbers = list(hostile("numbers.json", "[1, 2, 3]")),
    not_label_studio = list(hostile("records-as-tasks.json", paste0("[", record, "]")),
                            format = "label_studio"),
    unknown_extension = list(hostile("codings.txt", record)),
    annotations_not_array = list(hostile("ls1.json", '[{"id": 1, "annotations": {"a": 1}}]')),
    task_without_id = list(hostile("ls2.json", '[{"data": {}, "annotations": []}]')),
    twice_by_one_user = list(hostile("ls3.json", paste0("[", task(7, paste(
      annotation(4, choice("mood", '["a"]')), annotation(4, choice("mood", '["b"]')),
      sep = ",")), "]"))),
    control_twice = list(hostile("ls4.json", paste0("[", task(7, annotation(4, paste(
      choice("mood", '["a"]'), choice("mood", '["b"]'), sep = ","))), "]"))),
    choices_not_array = list(hostile("ls5.json", paste0("[", task(7, annotation(4,
      choice("mood", '"a"'))), "]"))),
    rating_not_number = list(hostile("ls6.json", paste0("[", task(7, annotation(4,
      '{"from_name": "stars", "type": "rating", "value": {"rating": "high"}}')), "]"))),
    unknown_control = list(hostile("ls7.json", paste0("[", task(7, annotation(4,
      choice("mood", '["a"]'))), "]")), value = "tone"),
    no_annotations = list(hostile("ls8.json", paste0("[", task(7, ""), "]"))),
    no_unit_field = list(hostile("fields1.jsonl", '{"text": "t", "annotator": "a", "labels": []}')),
    two_unit_fields = list(hostile("fields2.jsonl",
                                '{"id": 1, "item_id": 2, "annotator": "a", "labels": []}')),
    unit_missing_later = list(hostile("fields3.jsonl", record,
                                      '{"annotator": "bob", "labels": []}')),
    blank_unit = list(hostile("fields4.jsonl", record,
                           '{"item_id": " ", "annotator": "bob", "labels": []}')),
    record_not_object = list(hostile("array-line.jsonl", record, '["p1", "ann", ["a"]]')),
    labels_object = list(hostile("object-labels.jsonl",
                              '{"item_id": "p1", "annotator": "ann", "labels": {"a": 1}}')),
    labels_nested = list(hostile("nested-labels.jsonl",
                              '{"item_id": "p1", "annotator": "ann", "labels": [["a"]]}')),
    coded_twice = list(hostile("twice.jsonl", record, record)),
    wrong_shape_large = list(hostile("large.jsonl", rep("[1, 2, 3]", 1e5))),
    zip_slip_parent = list(fixture("zip-slip-parent.zip")),
    zip_slip_absolute = list(fixture("zip-slip-absolute.zip")),
    zip_without_jsonl = list(fixture("no-jsonl.zip")),
    not_a_zip = list(hostile("not-a-zip.zip", "plain text")),
    empty_folder = list({
      dir.create(file.path(directory, "empty"))
      file.path(directory, "empty")
    }),
    coder_for_per_annotator = list(fixture("per-annotator"), coder = "user"),
    unit_for_label_studio = list(fixture("label-studio.json"), unit = "id"),
    predictions_for_records = list(fixture("records.jsonl"), predictions = TRUE),
    bad_format = list(fixture("records.jsonl"), format = "csv"),
    bad_value = list(fixture("records.jsonl"), value = c("labels", "labels")),
    bad_unanswered = list(fixture("records.jsonl"), unanswered = "skip"),
    absent_path = list(file.path(directory, "absent.json"))
  )
  hide_directory <- function(lines) gsub(directory, "<dir>", lines, fixed = TRUE)
  read_case <- function(name) do.call(read_annotations, cases[[name]])
  # Each snapshot shows the name of its case.
  for (name in names(cases)) {
    eval(bquote(expect_snapshot(read_case(.(name)), error = TRUE, transform = hide_directory)))
  }
  # Nothing of the refused archives was written beside the temporary folder.
  expect_false(file.exists(file.path(tempdir(), "evil.jsonl")))
  # Brackets inside strings do not count as nesting.
  fine <- hostile("strings.jsonl", sprintf('{"id": 1, "coder": "a", "labels": ["%s"]}', deep),
               sprintf('{"id": 1, "coder": "b", "labels": ["%s"]}', deep))
  expect_identical(read_annotations(fine)$value, list(deep, deep))
})
