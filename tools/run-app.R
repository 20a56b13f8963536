# Starts the agreement app on this machine only (127.0.0.1); APP_PORT sets
# the port (default 8080).
port <- as.integer(Sys.getenv("APP_PORT", "8080"))
cat(sprintf("The agreement app: open http://127.0.0.1:%d in a browser (Ctrl-C stops it)\n", port))
shiny::runApp(tessary::agreement_app(), host = "127.0.0.1", port = port, launch.browser = FALSE)
