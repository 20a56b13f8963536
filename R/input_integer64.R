# Columns of class "integer64" (package bit64, as data.table reads large
# integers) store each 64-bit integer in the bits of a double. Read as doubles
# without bit64, NA would be the number 0 and every value a tiny, meaningless
# number; so they are converted before anything else reads them: to numbers
# where every value is exact as a double, else to their exact decimal text,
# so that distinct values stay distinct labels.

# `data` with its integer64 columns converted; other data unchanged.
without_integer64 <- function(data) {
  if (!is.data.frame(data)) return(data)
  wide <- which(vapply(data, inherits, NA, "integer64"))
  if (!length(wide)) return(data)
  check_bit64_available(names(data)[wide[1L]])
  data[wide] <- lapply(data[wide], integer64_labels)
  data
}

bit64_available <- function() {
  requireNamespace("bit64", quietly = TRUE)
}

integer64_labels <- function(x) {
  limit <- bit64::as.integer64(2^53)
  if (all(is.na(x) | (x < limit & x > -limit))) return(bit64::as.double.integer64(x))
  bit64::as.character.integer64(x)
}
