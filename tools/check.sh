#!/bin/sh
# R CMD check of the built package, as CI runs it: `make check` builds the
# package (and its vignette) and checks it with --no-manual. R CMD check
# exits 0 after a WARNING, so its log's status line decides: any ERROR or
# WARNING fails. A NOTE passes; none is expected today. CI runs the suite
# just before (`make test`), so the check leaves it out.
set -e
cd "$(dirname "$0")/.."
make check CHECK_ARGS=--no-tests
status=$(grep '^Status:' tessary.Rcheck/00check.log)
echo "R CMD check: $status"
case "$status" in
  *ERROR*|*WARNING*) exit 1 ;;
esac
