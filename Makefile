# Developer entry points. `make demo` and `make test` work on a fresh machine:
# both install what is missing, build and install the package, then run.
SHELL := /bin/bash
R ?= R
RSCRIPT ?= Rscript
# Sanitizer build: its own library, so it never replaces the normal install.
# The browser tests skip there (TESSARY_SKIP_BROWSER): the preloaded runtime
# would be inherited by the app's R process and by Chromium.
SAN_LIB := $(CURDIR)/.lib-sanitize
SAN_ENV := LD_PRELOAD=$$(g++ -print-file-name=libasan.so) ASAN_OPTIONS=detect_leaks=0 \
           UBSAN_OPTIONS=print_stacktrace=1 TESSARY_SKIP_BROWSER=true

# `make app` serves the agreement app at http://127.0.0.1:$(APP_PORT).
APP_PORT ?= 8080
.PHONY: deps install demo app test check bench sanitize valgrind document

deps:
	sh tools/install-deps.sh

# Every install records the fingerprint of the sources it was built from
# (tools/source-hash.R), which `make app` compares.
install: deps
	$(R) CMD INSTALL --no-docs --no-multiarch --preclean .
	$(RSCRIPT) tools/source-hash.R record

# The demo installs from a built package, so that the vignette is built and
# installed with it: vignette("set-valued-agreement", package = "tessary")
# works afterwards.
demo: deps
	rm -f tessary_*.tar.gz
	$(R) CMD build --no-manual .
	$(R) CMD INSTALL --no-multiarch --preclean tessary_*.tar.gz
	rm -f tessary_*.tar.gz
	$(RSCRIPT) tools/source-hash.R record
	$(RSCRIPT) tools/demo.R

# The app installs the package only when the installed one was not built
# from these sources, so that it starts in seconds when nothing changed.
# `make test` and `make bench` always install.
app:
	@if $(RSCRIPT) tools/source-hash.R check; then \
	  echo "tessary is installed from these sources"; \
	else \
	  $(MAKE) install; \
	fi
	APP_PORT=$(APP_PORT) $(RSCRIPT) tools/run-app.R

test: install
	$(RSCRIPT) tools/run-tests.R

document: deps
	$(RSCRIPT) -e 'Rcpp::compileAttributes(); roxygen2::roxygenise()'

check: deps
	rm -rf tessary.Rcheck tessary_*.tar.gz
	$(R) CMD build .
	_R_CHECK_FORCE_SUGGESTS_=false $(R) CMD check --no-manual $(CHECK_ARGS) tessary_*.tar.gz

bench: install
	for f in $$(ls bench/*.R | grep -v bench/measure.R); do $(RSCRIPT) "$$f" || exit 1; done

sanitize: deps
	rm -rf $(SAN_LIB) && mkdir -p $(SAN_LIB)
	$(SAN_ENV) R_MAKEVARS_USER=$(CURDIR)/tools/sanitize.mk \
	  $(R) CMD INSTALL --no-docs --preclean --library=$(SAN_LIB) .
	$(SAN_ENV) R_LIBS=$(SAN_LIB) $(RSCRIPT) tools/run-tests.R 2>&1 | tee .sanitize.log; \
	  status=$${PIPESTATUS[0]}; \
	  if grep -E 'ERROR: AddressSanitizer|runtime error:' .sanitize.log >/dev/null; then \
	    echo "sanitizer reported a fault"; exit 1; fi; exit $$status

valgrind: install
	$(R) -d "valgrind --error-exitcode=1 -q" --vanilla -f tools/run-tests.R
