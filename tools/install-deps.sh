#!/bin/sh
# Installs the R packages that building, testing and documenting tessary need,
# skipping the step entirely when they are all present already.
set -e
pkgs="Rcpp testthat roxygen2"
missing=$(Rscript -e 'p <- commandArgs(TRUE); cat(p[!vapply(p, requireNamespace, TRUE, quietly = TRUE)])' $pkgs)
[ -z "$missing" ] && exit 0
echo "Installing R packages: $missing"
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  debs=$(for p in $missing; do printf 'r-cran-%s ' "$(echo "$p" | tr '[:upper:]' '[:lower:]')"; done)
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends $debs
else
  Rscript -e 'install.packages(commandArgs(TRUE))' $missing
fi
