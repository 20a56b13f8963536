# Runs the whole test suite against the installed package; fails on any failure.
# NOT_CRAN enables the tests that are too heavy for CRAN's machines.
Sys.setenv(NOT_CRAN = "true")
library(testthat)
test_dir("tests/testthat", package = "tessary", load_package = "installed",
         stop_on_failure = TRUE)
