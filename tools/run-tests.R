# Runs the whole test suite against the installed package; fails on any failure.
# NOT_CRAN enables the tests that are too heavy for CRAN's machines. The
# browser tests drive Chromium through chromote, which finds it by
# CHROMOTE_CHROME; Debian installs it as /usr/bin/chromium.
Sys.setenv(NOT_CRAN = "true")
if (!nzchar(Sys.getenv("CHROMOTE_CHROME")) && file.exists("/usr/bin/chromium")) {
  Sys.setenv(CHROMOTE_CHROME = "/usr/bin/chromium")
}
library(testthat)
test_dir("tests/testthat", package = "tessary", load_package = "installed",
         stop_on_failure = TRUE)
