# The agreement app in a real browser (headless Chromium driven by
# shinytest2): what the page shows must be what set_alpha() gives on the same
# data, to the digits shown, and bad input must leave the app working.
# Skipped where shinytest2 or a browser is missing, and in the sanitizer run,
# whose preloaded runtime the app's process and the browser would inherit.

skip_on_cran()
if (nzchar(Sys.getenv("TESSARY_SKIP_BROWSER")) || grepl("asan", Sys.getenv("LD_PRELOAD"))) {
  skip("the browser tests do not run under the sanitizer")
}
for (package in c("shiny", "bslib", "shinytest2", "chromote", "rmarkdown")) {
  skip_if_not_installed(package)
}
skip_if(is.null(tryCatch(chromote::find_chrome(), error = function(e) NULL)),
        "no Chromium or Chrome to drive")

files <- tempfile("app-browser")
dir.create(files)
file_in <- function(name) file.path(files, name)
shown <- function(x) formatC(x, digits = 3, format = "f")

# A long file whose column names the app must recognise, and a wide one with
# sets of numbers, read back as the app reads them.
long_codings <- stats::setNames(news_topics, c("Item_ID", "Annotator", "Label"))
utils::write.csv(long_codings, file_in("long codings.csv"), row.names = FALSE)
long_read <- utils::read.csv(file_in("long codings.csv"), check.names = FALSE,
                             stringsAsFactors = FALSE)
wide_codings <- data.frame(
  id = sprintf("u%02d", 1:12),
  A = c("1;2", "2", "3", "3", "2", "1", "4", "1", "2", NA, NA, NA),
  B = c("1", "2", "3", "3;4", "2", "2", "4", "1", "2", "5", NA, "3"),
  C = c(NA, "3", "3", "3", "2", "3", "4", "2", "2;3", "5", "1", NA),
  D = c("1", "2", "3", "3", "2", "4", "4", "1", "2", "5", "1", NA))
utils::write.table(wide_codings, file_in("wide.tsv"), sep = "\t", row.names = FALSE,
                   quote = FALSE, na = "NA")
wide_read <- utils::read.delim(file_in("wide.tsv"), check.names = FALSE,
                               stringsAsFactors = FALSE)
# A codebook of two variables and a third coded by one coder only, which
# has no alpha.
codebook <- rbind(
  data.frame(stats::setNames(news_topics, c("article", "coder", "value")), variable = "topic"),
  data.frame(article = rep(sprintf("a%02d", 1:12), each = 3), coder = c("A", "B", "C"),
             value = c("neg", "neu", "pos")[c(1, 1, 2, 2, 2, 2, 3, 3, 1, 1, 2, 1, 3, 3, 3, 2, 2,
                                               2, 1, 1, 1, 3, 2, 3, 2, 2, 1, 1, 1, 1, 3, 3, 3,
                                               2, 1, 2)],
             variable = "tone"),
  data.frame(article = "a01", coder = "A", value = "neg", variable = "frame"))
utils::write.csv(codebook, file_in("codebook.csv"), row.names = FALSE)
codebook_read <- utils::read.csv(file_in("codebook.csv"), check.names = FALSE,
                                 stringsAsFactors = FALSE)
# A Label Studio export and a JSON lines file, read by read_annotations().
exports <- c("label-studio.json", "records.jsonl")
file.copy(test_path("fixtures", "annotations", exports), files)
writeBin(as.raw(c(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13)),
         file_in("picture.csv"))
# An accented study saved as Latin-1 with semicolons, as older spreadsheet
# programs write it.
accented <- data.frame(article = rep(sprintf("a%d", 1:6), each = 2), coder = c("A", "B"),
                       topic = c("\u00e9conomie", "\u00e9conomie", "sant\u00e9", "sant\u00e9",
                                 "crime", "sant\u00e9", "crime", "crime", "\u00e9conomie",
                                 "crime", "sant\u00e9", "sant\u00e9"))
utils::write.table(accented, file_in("latin1.csv"), sep = ";", row.names = FALSE,
                   fileEncoding = "latin1")
# Labels that a spreadsheet would read as formulas, for units and categories.
formulas <- data.frame(unit = rep(c("=HYPERLINK(\"http://example.org\")", "@SUM(1+2)", "u3",
                                    "u4"), each = 2),
                       coder = c("A", "B"),
                       value = c("=1+2", "=1+2", "+x", "-y", "-y", "-y", "@z", "plain"))
utils::write.csv(formulas, file_in("formulas.csv"), row.names = FALSE)
# The upload limit of the page under test is lowered to 0.1 MB; a file one
# byte over it.
limit_mb <- 0.1
over_limit <- paste0("unit,coder,value\n", strrep("u1,A,x\n", 20000))
writeChar(substr(over_limit, 1, floor(limit_mb * 1024^2) + 1), file_in("over limit.csv"),
          eos = NULL)
# A study whose bootstrap takes minutes: 20 units, sets of 30 of 1,000
# categories.
set.seed(1)
slow <- expand.grid(unit = sprintf("u%02d", 1:20), coder = c("A", "B", "C"),
                    stringsAsFactors = FALSE)
slow$value <- replicate(nrow(slow), paste(sprintf("c%04d", sample(1000, 30)), collapse = ";"))
utils::write.csv(slow, file_in("slow.csv"), row.names = FALSE)
slow_read <- utils::read.csv(file_in("slow.csv"), check.names = FALSE, stringsAsFactors = FALSE)

started <- Sys.time()
app <- shinytest2::AppDriver$new(agreement_app(), name = "agreement-app", width = 1280,
                                 height = 800, load_timeout = 180000, timeout = 120000,
                                 options = list(tessary.upload_limit_mb = limit_mb))

alpha_shown <- function() {
  app$wait_for_idle()
  value <- app$get_value(output = "agreement-alpha_value")
  # A cleared output reads as the silent error that cleared it.
  if (is.character(value)) value else ""
}
message_shown <- function() {
  html <- app$get_value(output = "message")$html
  if (is.null(html)) "" else as.character(html)
}
# The interval of a bootstrap, once the one whose text holds `expected` has
# finished.
interval_shown <- function(driver, expected) {
  deadline <- Sys.time() + 300
  repeat {
    shown <- driver$get_value(output = "agreement-interval")
    if (is.character(shown) && grepl(expected, shown, fixed = TRUE) || Sys.time() > deadline) {
      return(shown)
    }
    Sys.sleep(0.5)
  }
}
# The file that the download link `id` gives, once its tab `tab` is shown
# and the link has its address: a link gets it only when its output is bound,
# some moments after the tab shows, later on a loaded machine.
downloaded <- function(tab, id) {
  app$set_inputs(tabs = tab)
  app$wait_for_idle()
  app$wait_for_js(sprintf("(document.getElementById('%s') || {}).getAttribute &&
                           !!document.getElementById('%s').getAttribute('href')", id, id),
                  timeout = 60000)
  app$get_download(id)
}
status_shown <- function(driver) {
  html <- driver$get_value(output = "bootstrap-status")$html
  if (is.null(html)) "" else as.character(html)
}

test_that("a first visit says what the page does, and the example is one click away", {
  expect_match(app$get_text("#data-intro"), "measures how well coders agree")
  expect_match(message_shown(), "Upload a file, or try the example study")
  expect_equal(alpha_shown(), "")
  app$click("data-example")
  # The terms explain themselves where they appear: a tooltip on hover.
  app$run_js("document.querySelector('#data-intro .app-term')
                .dispatchEvent(new MouseEvent('mouseover', {bubbles: true}));")
  app$wait_for_js("document.querySelector('.tooltip') !== null", timeout = 10000)
  expect_match(app$get_text(".tooltip"), "What one coder gave one unit")
  app$set_inputs(tabs = "Glossary")
  expect_match(app$get_text(".tab-pane.active"), "0.8 or more counts as reliable coding")
  app$set_inputs(tabs = "Data")
})

test_that("the page shows the alpha of set_alpha() for the example, a long and a wide file", {
  expect_equal(alpha_shown(), shown(set_alpha(news_topics, unit = "article", value = "topic",
                                              empty = "none", progress = FALSE)$alpha))
  app$upload_file(`data-file` = file_in("long codings.csv"))
  expect_equal(alpha_shown(),
               shown(set_alpha(long_read, unit = "Item_ID", coder = "Annotator",
                               value = "Label", empty = "none", progress = FALSE)$alpha))
  app$upload_file(`data-file` = file_in("wide.tsv"))
  app$wait_for_idle()
  expect_equal(app$get_value(input = "data-form"), "wide")
  for (metric in c("nominal", "interval", "ordinal")) {
    app$set_inputs(`data-metric` = metric, wait_ = FALSE)
    expect_equal(alpha_shown(),
                 shown(set_alpha(wide_read, metric = metric, unit = "id",
                                 progress = FALSE)$alpha),
                 label = sprintf("the alpha shown under the %s metric", metric))
  }
})

test_that("the bootstrap shows the interval of set_alpha() and the report holds the alpha", {
  app$set_inputs(tabs = "Agreement", `bootstrap-boot` = 200, `bootstrap-seed` = 5,
                 `bootstrap-conf_level` = 0.9)
  app$click("bootstrap-run")
  fit <- set_alpha(wide_read, metric = "ordinal", unit = "id", boot = 200, conf_level = 0.9,
                   seed = 5, progress = FALSE)
  expected <- sprintf("90%% interval %s to %s", shown(fit$bootstrap$interval[1]),
                      shown(fit$bootstrap$interval[2]))
  expect_match(interval_shown(app, expected), expected, fixed = TRUE)
  code <- app$get_value(output = "report-code")
  expect_match(code, "boot = 200,\\s+conf_level = 0.9,\\s+seed = 5")
  report <- readLines(downloaded("Report and R code", "report-report"), warn = FALSE)
  expect_true(any(grepl(sprintf("alpha = %s", shown(fit$alpha)), report, fixed = TRUE)))
})

test_that("split by a column, the page shows each group's alpha from set_alpha(by =)", {
  app$set_inputs(tabs = "Agreement", `data-metric` = "nominal")
  # A long file's "variable" column splits it into groups without a word.
  app$upload_file(`data-file` = file_in("codebook.csv"))
  app$wait_for_idle()
  expect_identical(app$get_value(input = "data-by"), "variable")
  fits <- as.data.frame(set_alpha(codebook_read, unit = "article", empty = "none",
                                  by = "variable", progress = FALSE))
  groups <- app$get_value(output = "agreement-groups_table")
  cell <- "<td[^>]*>\\s*%s\\s*</td>\\s*"
  for (row in seq_len(nrow(fits))) {
    alpha <- if (is.na(fits$alpha[row])) "" else shown(fits$alpha[row])
    expect_match(groups, paste0(sprintf(cell, fits$variable[row]), sprintf(cell, "nominal"),
                                sprintf(cell, alpha)),
                 label = sprintf("the row of the group %s", fits$variable[row]))
  }
  expect_match(groups, "two coders")
  # The first group with an alpha is shown at first; another is chosen.
  expect_equal(alpha_shown(), shown(fits$alpha[fits$variable == "tone"]))
  app$set_inputs(`group-group` = "topic")
  expect_equal(alpha_shown(), shown(fits$alpha[fits$variable == "topic"]))
})

test_that("the CSV downloads write labels that begin as formulas as text", {
  app$upload_file(`data-file` = file_in("formulas.csv"))
  fit <- set_alpha(formulas, progress = FALSE)
  expect_equal(alpha_shown(), shown(fit$alpha))
  spreadsheet_safe <- function(labels) !grepl("^[-=+@\t\r]", labels)
  categories <- utils::read.csv(downloaded("Categories", "categories-csv"),
                                stringsAsFactors = FALSE)
  expect_true(all(spreadsheet_safe(categories$category)))
  expect_identical(sub("^'", "", categories$category), category_agreement(fit)$category)
  expect_equal(categories$alpha, category_agreement(fit)$alpha)
  units <- utils::read.csv(downloaded("Units", "units-csv"), stringsAsFactors = FALSE)
  expect_true(all(spreadsheet_safe(units$unit)))
  expect_setequal(sub("^'", "", units$unit), formulas$unit)
  coincidences <- utils::read.csv(downloaded("Coincidences", "coincidences-csv"), row.names = 1,
                                  check.names = FALSE)
  expect_true(all(spreadsheet_safe(c(rownames(coincidences), names(coincidences)))))
  expect_identical(sub("^'", "", names(coincidences)), colnames(coincidences(fit)))
})

test_that("a JSON export shows the alphas of set_alpha() on read_annotations()", {
  app$set_inputs(tabs = "Agreement")
  cell <- "<td[^>]*>\\s*%s\\s*</td>\\s*"
  for (export in exports) {
    app$upload_file(`data-file` = file_in(export))
    app$wait_for_idle()
    fits <- as.data.frame(set_alpha(read_annotations(file_in(export)), by = "variable",
                                    progress = FALSE))
    groups <- app$get_value(output = "agreement-groups_table")
    for (row in seq_len(nrow(fits))) {
      expect_match(groups, paste0(sprintf(cell, fits$variable[row]), sprintf(cell, "nominal"),
                                  sprintf(cell, shown(fits$alpha[row]))),
                   label = sprintf("the row of %s in %s", fits$variable[row], export))
    }
    # The tabs show the group chosen before, where the file has it.
    group <- app$get_value(input = "group-group")
    expect_equal(alpha_shown(), shown(fits$alpha[fits$variable == group]))
    expect_match(app$get_value(output = "report-code"),
                 sprintf("data <- read_annotations(\"%s\")", export), fixed = TRUE)
  }
})

test_that("the interval of a 1,000-post multi-label file shows without a click", {
  emotions <- emotion_codings()
  utils::write.csv(emotions, file_in("emotions.csv"), row.names = FALSE)
  app$set_inputs(tabs = "Agreement", `bootstrap-boot` = 1000, `bootstrap-conf_level` = 0.95,
                 `bootstrap-seed` = 1)
  app$upload_file(`data-file` = file_in("emotions.csv"))
  fit <- set_alpha(emotions, unit = "post", value = "emotions", empty = "none", boot = 1000,
                   seed = 1, progress = FALSE)
  expected <- sprintf("95%% interval %s to %s from 1,000 replicates",
                      shown(fit$bootstrap$interval[1]), shown(fit$bootstrap$interval[2]))
  expect_match(interval_shown(app, expected), expected, fixed = TRUE)
  expect_equal(alpha_shown(), shown(fit$alpha))
  # The pairs the coders confuse most head their list, beside the heat map.
  app$set_inputs(tabs = "Coincidences")
  app$wait_for_idle()
  pairs <- confused_pairs(fit, n = 10)
  rows <- app$get_value(output = "coincidences-pairs_table")
  cell <- "<td[^>]*>\\s*%s\\s*</td>\\s*"
  expect_match(rows, paste0("<tr>\\s*", sprintf(cell, pairs$category.1[1]),
                            sprintf(cell, pairs$category.2[1])))
  expect_setequal(c(pairs$category.1[1:2], pairs$category.2[1:2]),
                  c("anger", "disgust", "joy", "love"))
  expect_match(app$get_html("#coincidences-plot"), "<img")
})

test_that("bad input is a message in the page, and the next upload works", {
  app$set_inputs(tabs = "Data")
  app$upload_file(`data-file` = file_in("picture.csv"))
  expect_match(message_shown(), "not a text table")
  expect_equal(alpha_shown(), "")
  # A Latin-1 file with semicolons is read as such, and its code says how;
  # read as UTF-8 it is a message that names the box to change.
  app$upload_file(`data-file` = file_in("latin1.csv"))
  expect_equal(alpha_shown(), shown(set_alpha(accented, unit = "article", value = "topic",
                                              progress = FALSE)$alpha))
  expect_match(app$get_value(output = "report-code"), "fileEncoding = \"latin1\",\\s+sep = \";\"")
  app$set_inputs(`data-encoding` = "UTF-8")
  expect_match(message_shown(), "File encoding box")
  expect_equal(alpha_shown(), "")
  app$set_inputs(`data-encoding` = "auto")
  expect_equal(alpha_shown(), shown(set_alpha(accented, unit = "article", value = "topic",
                                              progress = FALSE)$alpha))
  # Text under the interval metric, then one coder: no study either way.
  app$set_inputs(`data-metric` = "interval")
  app$upload_file(`data-file` = file_in("long codings.csv"))
  expect_match(message_shown(), "do not suit the interval metric")
  expect_match(message_shown(), "Details")
  expect_equal(alpha_shown(), "")
  app$set_inputs(`data-metric` = "nominal")
  app$set_inputs(`data-form` = "wide")
  app$set_inputs(`data-coders` = "Label")
  expect_match(message_shown(), "alert-danger")
  expect_equal(alpha_shown(), "")
  # The page states the limit that the server keeps; a file over it leaves
  # nothing of the previous file on the page, and says why.
  expect_equal(app$get_value(export = "upload_limit"), floor(limit_mb * 1024^2))
  expect_match(app$get_html("#data-file-label"), sprintf("up to %s MB", limit_mb), fixed = TRUE)
  app$upload_file(`data-file` = file_in("formulas.csv"))
  expect_false(alpha_shown() == "")
  app$upload_file(`data-file` = file_in("over limit.csv"))
  expect_match(message_shown(), "'over limit.csv' is larger than the upload limit of 0.1 MB")
  expect_equal(alpha_shown(), "")
  expect_false(is.character(app$get_value(output = "preview-preview")))
  app$upload_file(`data-file` = file_in("wide.tsv"))
  expect_equal(alpha_shown(), shown(set_alpha(wide_read, unit = "id", progress = FALSE)$alpha))
  expect_false(grepl("alert-danger", message_shown()))
  app$stop()
  message(sprintf("browser tests: %.0f s", as.numeric(Sys.time() - started, units = "secs")))
})

test_that("a bootstrap runs apart: other sessions are served meanwhile, and it can be cancelled", {
  # Two sessions of one app process, which serves on a free port of its
  # choice and says which.
  server <- callr::r_bg(function() {
    options(shiny.testmode = TRUE)
    shiny::runApp(tessary::agreement_app(), host = "127.0.0.1", launch.browser = FALSE)
  }, supervise = TRUE)
  on.exit(server$kill())
  started <- ""
  while (server$is_alive() && !grepl("Listening on http", started)) {
    server$poll_io(1000)
    started <- paste0(started, server$read_error())
  }
  url <- regmatches(started, regexpr("http://127\\.0\\.0\\.1:[0-9]+", started))
  open_page <- function() {
    shinytest2::AppDriver$new(url, width = 1280, height = 800, load_timeout = 180000,
                              timeout = 120000)
  }
  first <- open_page()
  on.exit(first$stop(), add = TRUE)
  first$upload_file(`data-file` = file_in("slow.csv"))
  first$set_inputs(tabs = "Agreement", `bootstrap-boot` = 200000)
  estimate_shown <- function() as.character(first$get_value(output = "bootstrap-estimate")$html)
  expect_match(estimate_shown(), "Replicates must be a whole number from 1 to 100,000")
  # The server refuses the settings whatever the browser sends; the click is
  # handled before the next change.
  first$click("bootstrap-run", wait_ = FALSE)
  first$set_inputs(`bootstrap-boot` = 2000, `bootstrap-seed` = 3)
  expect_equal(status_shown(first), "")
  expect_match(estimate_shown(), "Estimated time: about [0-9]+ minutes")
  first$click("bootstrap-run")
  # The bar moves as replicates are done.
  first$wait_for_js(paste("(() => {",
                          "const bar = document.querySelector('#bootstrap-status .progress-bar');",
                          "return bar !== null && parseFloat(bar.style.width) > 0; })()"),
                    timeout = 180000)
  expect_match(status_shown(first),
               "Bootstrap running: [0-9,]+ of 2,000 replicates done, about [0-9]+ [a-z]+ left")

  # A page opened and a file read while the bootstrap runs.
  second <- open_page()
  on.exit(second$stop(), add = TRUE)
  second$upload_file(`data-file` = file_in("long codings.csv"))
  second$wait_for_idle()
  expect_equal(second$get_value(output = "agreement-alpha_value"),
               shown(set_alpha(long_read, unit = "Item_ID", coder = "Annotator",
                               value = "Label", empty = "none", progress = FALSE)$alpha))
  expect_match(status_shown(first), "Bootstrap running")

  # Cancelled, the page shows the point estimate again, and the next run works.
  first$click("bootstrap-cancel")
  expect_match(status_shown(first), "Bootstrap cancelled")
  expect_equal(first$get_value(output = "agreement-interval"), "No interval yet: run the bootstrap below.")
  expect_equal(first$get_value(output = "agreement-alpha_value"),
               shown(set_alpha(slow_read, progress = FALSE)$alpha))
  # Other choices make another study, to which a running bootstrap does not
  # belong.
  first$click("bootstrap-run")
  expect_match(status_shown(first), "Bootstrap running")
  first$set_inputs(`data-metric` = "ordinal")
  expect_match(status_shown(first), "stopped: the choices changed the study")
  first$set_inputs(`data-metric` = "nominal", `bootstrap-boot` = 20)
  first$click("bootstrap-run")
  fit <- suppressWarnings(set_alpha(slow_read, boot = 20, seed = 3, progress = FALSE))
  expected <- sprintf("95%% interval %s to %s from 20 replicates",
                      shown(fit$bootstrap$interval[1]), shown(fit$bootstrap$interval[2]))
  expect_match(interval_shown(first, expected), expected, fixed = TRUE)
})
