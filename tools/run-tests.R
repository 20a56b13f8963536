# Runs the whole test suite against the installed package; fails on any failure.
library(testthat)
test_dir("tests/testthat", package = "tessary", load_package = "installed",
         stop_on_failure = TRUE)
