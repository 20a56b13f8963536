#' Topic codes of news articles (synthetic)
#'
#' A synthetic coding study, made up for examples and tests: four coders (A
#' to D) read 50 news articles and gave each article the set of topics it
#' covers, from a list of ten. An article may cover several topics or none
#' (the empty set, a row whose `topic` is "none"); some coders skipped some
#' articles (no rows). The codings were simulated: each article has true
#' topics, which a coder now and then misses or adds to.
#'
#' @format A data frame with 255 rows, one per article, coder and topic given:
#' \describe{
#'   \item{article}{article identifier, "a01" to "a50";}
#'   \item{coder}{coder, "A" to "D";}
#'   \item{topic}{factor with the ten topics as levels ("politics",
#'     "economy", "health", "education", "environment", "crime", "sport",
#'     "culture", "science", "international"), then "none" where the coder
#'     found none of the topics: pass `empty = "none"` to [set_alpha()].}
#' }
#' @source Simulated by `data-raw/news_topics.R` in the package sources.
#' @examples
#' head(news_topics)
#' set_alpha(news_topics, unit = "article", value = "topic", empty = "none")
"news_topics"
