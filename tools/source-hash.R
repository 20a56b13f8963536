# The fingerprint of the sources that an installed tessary was built from,
# so that `make app` installs only when the package it would serve is not the
# one these sources make.
#   Rscript tools/source-hash.R record  writes the fingerprint of the sources
#                                       into the installed package (after
#                                       `make install` or `make demo`);
#   Rscript tools/source-hash.R check   exits with status 0 when the
#                                       installed package holds the
#                                       fingerprint of the sources as they
#                                       are now, else 1 (not installed,
#                                       installed by other means or from
#                                       other sources, or sources changed).
# The fingerprint is the MD5 sum of every file that goes into the installed
# package (DESCRIPTION, NAMESPACE, R/, src/ less its build products, inst/,
# data/, configure, cleanup) by name and content, and of the R version, so
# that a change of content, a new or a removed file, or another R counts;
# times of files do not, so that a fresh checkout of the same sources is
# current and another checkout's install is not. Run from the package root.
mode <- commandArgs(trailingOnly = TRUE)[1]
if (!mode %in% c("record", "check")) stop("usage: Rscript tools/source-hash.R record|check")

source_fingerprint <- function() {
  files <- c("DESCRIPTION", "NAMESPACE", "configure", "cleanup",
             list.files(c("R", "src", "inst", "data"), recursive = TRUE, full.names = TRUE,
                        all.files = TRUE))
  files <- sort(files[file.exists(files) &
                        !grepl("^src/(.*\\.(o|so|dll)|Makevars)$", files)])
  lines <- tempfile()
  on.exit(unlink(lines))
  writeLines(c(R.version.string, paste(files, unname(tools::md5sum(files)))), lines)
  unname(tools::md5sum(lines))
}

installed <- tryCatch(find.package("tessary"), error = function(e) NULL)
record <- if (!is.null(installed)) file.path(installed, "SOURCE_FINGERPRINT")
if (mode == "record") {
  if (is.null(installed)) stop("tessary is not installed")
  writeLines(source_fingerprint(), record)
} else {
  current <- !is.null(record) && file.exists(record) &&
    identical(readLines(record, warn = FALSE), source_fingerprint())
  quit(status = if (current) 0L else 1L)
}
