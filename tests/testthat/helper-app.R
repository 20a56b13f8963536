# What the tests of the agreement app's parts share. (test-app-browser.R,
# which drives the page, has its own `app` and data.)

# An internal function of the package, by name.
app <- function(name) get(name, envir = asNamespace("tessary"))

new_directory <- function() {
  directory <- tempfile("app-files")
  dir.create(directory)
  directory
}

wide_codings <- data.frame(id = c("u1", "u2", "u3", "u4", "u5"),
                           ann = c("a;b", "c", "none", "b", "a"),
                           bob = c("a;b", "c", "none", "c", NA),
                           cem = c("a", "b;c", "none", "b", "a"))

# Runs the code of the R code panel up to the fit where the data file is,
# and returns the fit; the diagnostics after it only print.
fit_of_code <- function(code, directory) {
  expressions <- parse(text = code)
  fitting <- which(vapply(expressions, function(e) {
    is.call(e) && identical(e[[1]], as.name("<-")) && identical(e[[2]], quote(fit))
  }, NA))
  environment <- new.env()
  home <- setwd(directory)
  on.exit(setwd(home))
  for (expression in expressions[seq_len(fitting)]) eval(expression, environment)
  environment$fit
}

# A multi-label study of `posts` posts coded by three coders with sets of
# emotions, in the long form that annotation tools export ("post", "coder",
# "emotions", the sets joined by ";", "none" for the empty set). Coders
# confuse anger with disgust and joy with love, so that these are the pairs
# of categories confused most.
emotion_codings <- function(posts = 1000L, seed = 1L) {
  emotions <- c("anger", "disgust", "fear", "joy", "love", "sadness", "surprise", "trust",
                "anticipation", "pride", "shame", "relief")
  confused <- c(anger = "disgust", disgust = "anger", joy = "love", love = "joy")
  coders <- c("ana", "ben", "chloe")
  set.seed(seed)
  sizes <- sample(1:3, posts, replace = TRUE, prob = c(0.6, 0.3, 0.1))
  truth <- split(sample(emotions, sum(sizes), replace = TRUE), rep(seq_len(posts), sizes))
  rows <- expand.grid(coder = coders, post = seq_len(posts), stringsAsFactors = FALSE)
  labels <- unlist(truth[rows$post], use.names = FALSE)
  cell <- rep(seq_len(nrow(rows)), sizes[rows$post])
  swap <- labels %in% names(confused) & stats::runif(length(labels)) < 0.3
  labels[swap] <- confused[labels[swap]]
  sets <- vapply(split(labels, cell), function(set) paste(unique(set), collapse = ";"), "")
  sets[stats::runif(length(sets)) < 0.05] <- "none"
  data.frame(post = sprintf("p%04d", rows$post), coder = rows$coder, emotions = unname(sets),
             stringsAsFactors = FALSE)
}

# The Group module's list (see group_server()) for the fit `fit`, for the
# tests of the modules that show it.
group_of <- function(fit, asked = NULL) {
  chosen <- app("shown_fit")(fit, asked)
  list(study_fit = shiny::reactive(fit), grouped = shiny::reactive(inherits(fit, "set_alpha_by")),
       chosen = shiny::reactive(chosen), fit = shiny::reactive(shiny::req(chosen$fit)),
       file_name = function(stem, extension) paste0(stem, ".", extension))
}
