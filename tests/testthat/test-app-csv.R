# The app's CSV downloads, safe to open in a spreadsheet.

test_that("CSV downloads write formulas as text, and numbers as numbers", {
  write_spreadsheet_csv <- app("write_spreadsheet_csv")
  labels <- c("=HYPERLINK(\"http://example.org\",\"see\")", "@SUM(1,2)", "+1", "-x", "\tz",
              "plain", "a=b", "'quoted", NA)
  risky <- c(rep(TRUE, 5), rep(FALSE, 4))
  table <- data.frame(label = labels, group = factor(labels), value = c(-1, -2.5, 3:9))
  file <- tempfile(fileext = ".csv")
  write_spreadsheet_csv(table, file)
  read <- utils::read.csv(file, stringsAsFactors = FALSE)
  neutral <- ifelse(risky, paste0("'", labels), labels)
  expect_identical(read$label, neutral)
  expect_identical(read$group, neutral)
  expect_identical(read$value, table$value)
  # The labelled rows and columns of a matrix, as of the coincidences.
  coincidences <- matrix(c(1, -0.5, 2, 3), 2, dimnames = list(c("=a", "b"), c("=a", "-b")))
  write_spreadsheet_csv(coincidences, file, row_names = TRUE)
  read <- utils::read.csv(file, row.names = 1, check.names = FALSE)
  expect_identical(dimnames(read), list(c("'=a", "b"), c("'=a", "'-b")))
  expect_identical(unname(as.matrix(read)), unname(coincidences))
  # A carriage return starts a formula too.
  expect_identical(app("spreadsheet_text")(c("\rx", "x\r")), c("'\rx", "x\r"))
})
