# Builds data/news_topics.rda: a synthetic study in which four coders give 50
# news articles sets of topic codes. Run from the package root:
#   Rscript data-raw/news_topics.R
set.seed(20240611)

topics <- c("politics", "economy", "health", "education", "environment",
            "crime", "sport", "culture", "science", "international")
# How often a topic is part of an article's content: politics and economy
# are common, science and culture rare.
topic_weights <- c(9, 7, 5, 3, 3, 4, 4, 2, 2, 5)
coders <- c("A", "B", "C", "D")
n_articles <- 50

# The topics an article really covers: none for a few (weather, ads), else
# one to three.
article_topics <- lapply(seq_len(n_articles), function(article) {
  size <- sample(0:3, 1, prob = c(0.06, 0.44, 0.36, 0.14))
  sort(sample(seq_along(topics), size, prob = topic_weights))
})

# A coder misses a covered topic now and then and adds a loosely related one
# now and then; some coders skipped some articles.
code_article <- function(covered) {
  kept <- covered[runif(length(covered)) > 0.12]
  if (runif(1) < 0.15) kept <- union(kept, sample(seq_along(topics), 1, prob = topic_weights))
  sort(kept)
}

rows <- list()
for (article in seq_len(n_articles)) {
  for (coder in coders) {
    if (runif(1) < 0.1) next
    codes <- code_article(article_topics[[article]])
    # "none": the coder found none of the topics (the empty set).
    rows[[length(rows) + 1]] <- data.frame(
      article = sprintf("a%02d", article), coder = coder,
      topic = if (length(codes)) topics[codes] else "none")
  }
}
news_topics <- do.call(rbind, rows)
news_topics$topic <- factor(news_topics$topic, levels = c(topics, "none"))
rownames(news_topics) <- NULL

save(news_topics, file = "data/news_topics.rda", compress = "xz")
