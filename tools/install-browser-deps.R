# Installs chromote and shinytest2, which drive the browser tests, from the
# configured package repository into the first library path, together with
# every package they need that is missing or older than they require (a
# distribution's packages can be older than the current release asks for).
# install.packages() alone installs missing packages but never updates old ones.
wanted <- c("chromote", "shinytest2")
if (all(vapply(wanted, requireNamespace, NA, quietly = TRUE))) quit(save = "no")
available <- utils::available.packages()
installed <- utils::installed.packages()
base <- rownames(utils::installed.packages(priority = "base"))

# The dependencies of package `name` with the least version each needs ("" for any).
requirements <- function(name) {
  fields <- available[name, c("Depends", "Imports", "LinkingTo")]
  entries <- trimws(unlist(strsplit(gsub("\n", " ", fields[!is.na(fields)]), ",")))
  parts <- regmatches(entries, regexec("^([[:alnum:].]+)\\s*(\\(>=?\\s*([^)]+)\\))?", entries))
  data.frame(name = vapply(parts, `[`, "", 2L), version = vapply(parts, `[`, "", 4L))
}

recent_enough <- function(name, version) {
  have <- installed[installed[, "Package"] == name, "Version"]
  length(have) > 0L && (!nzchar(version) || any(package_version(have) >= version))
}

queue <- wanted[!vapply(wanted, recent_enough, NA, version = "")]
install <- character()
while (length(queue)) {
  name <- queue[1L]
  queue <- queue[-1L]
  if (name %in% install) next
  install <- c(install, name)
  needs <- requirements(name)
  needs <- needs[!needs$name %in% c("R", base), , drop = FALSE]
  stale <- !mapply(recent_enough, needs$name, needs$version)
  queue <- c(queue, needs$name[stale])
}
if (length(install)) {
  message("Installing R packages: ", paste(install, collapse = " "))
  utils::install.packages(install, Ncpus = 2L)
}
