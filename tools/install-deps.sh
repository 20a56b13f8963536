#!/bin/sh
# Installs what building, testing, documenting and checking tessary need: the
# R packages below (roxygen2 needs pkgbuild to load a package with compiled
# code) and pandoc, which rmarkdown calls to build the vignette.
# Skips the step entirely when everything is present already.
set -e
pkgs="Rcpp Matrix generics testthat roxygen2 pkgbuild knitr rmarkdown"
missing=$(Rscript -e 'p <- commandArgs(TRUE); cat(p[!vapply(p, requireNamespace, TRUE, quietly = TRUE)])' $pkgs)
pandoc=""
command -v pandoc >/dev/null 2>&1 || pandoc="pandoc"
[ -z "$missing" ] && [ -z "$pandoc" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  debs=$(for p in $missing; do printf 'r-cran-%s ' "$(echo "$p" | tr '[:upper:]' '[:lower:]')"; done)
  echo "Installing Debian packages: $debs$pandoc"
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends $debs $pandoc
else
  if [ -n "$missing" ]; then
    echo "Installing R packages: $missing"
    Rscript -e 'install.packages(commandArgs(TRUE))' $missing
  fi
  if [ -n "$pandoc" ]; then
    echo "pandoc is missing: install it to build the vignette (make check)" >&2
  fi
fi
