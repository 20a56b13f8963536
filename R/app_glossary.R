# The agreement app's words: what the page does (the first screen), the
# glossary of its terms, and the tooltips that give a term's meaning where
# the term appears. The glossary and the tooltips read the same definitions,
# so that a term means one thing everywhere on the page.

# The terms of the page and what each means, for people who do not write R.
glossary_terms <- list(
  set = list(
    term = "Set",
    text = paste("What one coder gave one unit: the categories they chose, none, one or",
                 "several. A post coded \"anger; disgust\" is a set of two categories.")),
  pairable = list(
    term = "Pairable unit",
    text = paste("A unit coded by two or more coders. Only pairable units can show agreement",
                 "or disagreement, so alpha is computed from them alone.")),
  empty_set = list(
    term = "Empty set",
    text = paste("A coder's answer that no category applies, such as \"none\". It is an",
                 "answer, unlike a cell left blank, which means the unit was not coded.")),
  alpha_without = list(
    term = "Alpha without a coder",
    text = paste("Alpha of the study with one coder's sets left out. When it is well above",
                 "alpha itself, that coder disagrees with the others more than they do with",
                 "each other.")),
  coincidences = list(
    term = "Coincidences",
    text = paste("How often two coders of the same unit paired one category with another.",
                 "The diagonal counts agreements; a large count off the diagonal marks two",
                 "categories that coders confuse. Counts can be fractions: a unit's pairs",
                 "share its weight.")),
  interval = list(
    term = "The interval",
    text = paste("The range within which alpha would likely fall had other units of the same",
                 "kind been coded. It comes from the bootstrap: alpha recomputed on many",
                 "resamples of the units (the replicates).")),
  good_alpha = list(
    term = "What a good alpha is",
    text = paste("1 is perfect agreement and 0 agreement no better than chance. By common",
                 "convention, alpha of 0.8 or more counts as reliable coding, and 0.667 as the",
                 "least for tentative conclusions; these are conventions, not laws, and a field",
                 "may ask for more."))
)

# `label` with the meaning of the glossary term `key` in a tooltip (Bootstrap's
# own, started by tooltip_script()).
term <- function(label, key) {
  shiny::span(class = "app-term", tabindex = "0", `data-bs-toggle` = "tooltip",
              `data-bs-placement` = "top", title = glossary_terms[[key]]$text, label)
}

# Text and terms joined as written, without the space that a list of tags
# puts between them: phrase("(", term(...), "),") keeps the brackets close.
phrase <- function(...) {
  parts <- lapply(list(...), function(part) {
    if (is.character(part) && !inherits(part, "html")) htmltools::htmlEscape(part)
    else as.character(part)
  })
  shiny::HTML(paste(unlist(parts), collapse = ""))
}

# Starts Bootstrap's tooltips on the terms, those of the page and those that
# outputs draw later, and a little style: terms underlined with dots, tables
# that scroll within their card.
tooltip_script <- function() {
  shiny::tagList(
    shiny::tags$style(shiny::HTML(paste(
      ".app-term { text-decoration: underline dotted; cursor: help; }",
      ".app-table { overflow-x: auto; max-width: 100%; }",
      ".app-table table { width: auto; }",
      ".app-table th { white-space: nowrap; }"))),
    shiny::tags$script(shiny::HTML(paste(
      "function appTooltips(root) {",
      "  root.querySelectorAll('[data-bs-toggle=\"tooltip\"]').forEach(function(el) {",
      "    bootstrap.Tooltip.getOrCreateInstance(el);",
      "  });",
      "}",
      "$(function() { appTooltips(document); });",
      "$(document).on('shiny:value', function(event) {",
      "  setTimeout(function() { appTooltips(document); }, 0);",
      "});", sep = "\n"))))
}

# The first screen: what the page does and what file it takes, in two
# sentences, with the example one click away.
intro_panel <- function(ns) {
  shiny::div(
    class = "alert alert-light border mb-3", id = ns("intro"),
    shiny::p(class = "mb-1",
             "This page measures how well coders agree when each coder may give each unit",
             "(a post, a document) a", term("set", "set"), "of categories: it computes",
             "alpha, where 1 is perfect agreement and 0 no better than chance, and shows",
             "where the coders disagree."),
    shiny::p(class = "mb-2",
             "Upload a table with one row per unit, coder and category, or one row per unit",
             "and one column per coder, several categories in a cell separated by \";\"",
             "(CSV, TSV, Excel, or a labelling tool's JSON export)."),
    shiny::actionButton(ns("example"), "Try it with the example study",
                        class = "btn-sm btn-primary"))
}

# The glossary tab: every term of the page and what it means.
glossary_tab <- function() {
  entries <- lapply(glossary_terms, function(entry) {
    shiny::tagList(shiny::tags$dt(entry$term), shiny::tags$dd(class = "mb-3", entry$text))
  })
  bslib::card(
    bslib::card_header("Glossary: the words of this page"),
    bslib::card_body(shiny::tags$dl(entries)))
}
