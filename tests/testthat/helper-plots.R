# Opens a graphics device that writes no file, closed when the calling test
# ends, so that a plot in a test (or one that stops half drawn) never leaves
# Rplots.pdf behind.
local_null_device <- function(env = parent.frame()) {
  grDevices::pdf(NULL)
  device <- grDevices::dev.cur()
  do.call(on.exit, list(bquote(grDevices::dev.off(.(device))), add = TRUE), envir = env)
}

# Draws `plot(...)` on a PDF device that is closed and removed afterwards.
plot_to_file <- function(...) {
  file <- tempfile(fileext = ".pdf")
  grDevices::pdf(file)
  on.exit({
    grDevices::dev.off()
    unlink(file)
  })
  plot(...)
}
