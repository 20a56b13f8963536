# The agreement app's CSV downloads, safe to open in a spreadsheet. Labels
# are the users' own text, and a spreadsheet reads a cell that begins with
# =, +, -, @, a tab or a carriage return as a formula, which can fetch
# addresses or run commands when the file is opened. Such text is written
# with a single quote in front, which spreadsheets show as text; numbers in
# numeric columns stay numbers. Every CSV download of the app is written by
# write_spreadsheet_csv().

# Writes `table` (a data frame, or a matrix with labelled rows and columns)
# to `file` as CSV, with the row names when `row_names` is TRUE; the text
# cells and the row and column names are neutralised by spreadsheet_text().
write_spreadsheet_csv <- function(table, file, row_names = FALSE) {
  table <- as.data.frame(table, stringsAsFactors = FALSE)
  text <- vapply(table, function(column) is.character(column) || is.factor(column), NA)
  table[text] <- lapply(table[text], function(column) spreadsheet_text(as.character(column)))
  names(table) <- spreadsheet_text(names(table))
  if (row_names) rownames(table) <- spreadsheet_text(rownames(table))
  utils::write.csv(table, file, row.names = row_names)
}

# `text` with a single quote in front of each element that a spreadsheet
# would read as a formula; NA stays NA.
spreadsheet_text <- function(text) {
  formula <- !is.na(text) & grepl("^[-=+@\t\r]", text)
  text[formula] <- paste0("'", text[formula])
  text
}
