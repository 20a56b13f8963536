library(testthat)
library(tessary)

test_check("tessary")
