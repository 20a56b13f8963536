#!/bin/sh
# Installs what building, testing, documenting and checking tessary need: the
# R packages below (jsonlite reads the labelling tools' JSON exports;
# roxygen2 needs pkgbuild to load a package with compiled code), pandoc,
# which rmarkdown calls to build the vignette and the app's report, and for
# the agreement app and its browser tests shiny, bslib, callr, readxl,
# Chromium, and chromote and shinytest2 from the R package repository (curl
# and httr2 come from the distribution first: curl does not build from source
# without its headers), and Debian's python3-nltk, whose agreement module the
# tests compare the whole-set alpha with.
# Skips each step entirely when everything is present already.
set -e
pkgs="Rcpp Matrix collapse generics jsonlite utf8 bit64 testthat roxygen2 pkgbuild knitr rmarkdown shiny bslib callr readxl curl httr2"
missing=$(Rscript -e 'p <- commandArgs(TRUE); cat(p[!vapply(p, requireNamespace, TRUE, quietly = TRUE)])' $pkgs)
tools=""
command -v pandoc >/dev/null 2>&1 || tools="pandoc"
command -v chromium >/dev/null 2>&1 || tools="$tools chromium"
/usr/bin/python3 -c 'import nltk' >/dev/null 2>&1 || tools="$tools python3-nltk"
if [ -n "$missing" ] || [ -n "$tools" ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    debs=$(for p in $missing; do printf 'r-cran-%s ' "$(echo "$p" | tr '[:upper:]' '[:lower:]')"; done)
    echo "Installing Debian packages: $debs$tools"
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends $debs $tools
  else
    if [ -n "$missing" ]; then
      echo "Installing R packages: $missing"
      Rscript -e 'install.packages(commandArgs(TRUE))' $missing
    fi
    if [ -n "$tools" ]; then
      echo "Missing:$tools; install pandoc to build the vignette, Chromium for the browser tests and python3-nltk for the comparison with NLTK" >&2
    fi
  fi
fi
Rscript "$(dirname "$0")/install-browser-deps.R"
