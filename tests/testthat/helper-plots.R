# Opens a graphics device that writes no file, closed when the calling test
# ends, so that a plot in a test (or one that stops half drawn) never leaves
# Rplots.pdf behind.
local_null_device <- function(env = parent.frame()) {
  grDevices::pdf(NULL)
  device <- grDevices::dev.cur()
  do.call(on.exit, list(bquote(grDevices::dev.off(.(device))), add = TRUE), envir = env)
}
