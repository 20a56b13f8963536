# The main job: the agreement coefficient of the bundled example study.
library(tessary)
fit <- set_alpha(news_topics, metric = "nominal", unit = "article", value = "topic",
                 empty = "none")
summary(fit)
