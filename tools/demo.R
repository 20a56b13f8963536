# The main job: the agreement coefficient of the bundled example study.
library(tessary)
fit <- set_alpha(news_topics, metric = "nominal", unit = "article", value = "topic",
                 empty = "none")
summary(fit)

# The guided tour of the package, installed with it.
cat("\nRead the vignette with vignette(\"set-valued-agreement\", package = \"tessary\")\n")
stopifnot(nrow(vignette(package = "tessary")$results) > 0)
