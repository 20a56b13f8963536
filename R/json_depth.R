# A guard run on JSON text before jsonlite parses it. jsonlite builds its R
# lists by recursion, one C stack frame per level of nesting, and a file of
# a few hundred kilobytes can nest 100,000 levels deep: with R's usual 8 MB
# stack that ends in an error ("protect(): protection stack overflow"), with
# a smaller stack (threads, other platforms) it ends the R process. No
# annotation export nests anywhere near `json_depth_limit` levels, so deeper
# text is refused with its own message before any parsing.

json_depth_limit <- 100L

# Bytes read at a time; a chunk is cut after its last line feed, so that a
# line that starts in a chunk ends in it (a longer line makes its chunk
# longer).
json_chunk_bytes <- 262144L

# Stops with a message naming `label` (the file as the user knows it) when
# the JSON file at `path` nests deeper than json_depth_limit or holds a NUL
# byte, which no JSON text holds.
check_json_depth <- function(path, label) {
  depth <- 0L
  json_chunks(path, function(bytes, newlines, line) {
    nul <- match(TRUE, bytes == as.raw(0L))
    if (!is.na(nul)) refuse_binary_file(label, line + sum(newlines < nul))
    depths <- bracket_depths(bytes, newlines, depth, lines = FALSE)
    check_json_depth_limit(depths, newlines, line, label)
    if (length(depths$depth)) depth <<- depths$depth[length(depths$depth)]
  })
  invisible()
}

# Calls `on_chunk(bytes, newlines, line)` with each chunk of whole lines of
# the file at `path`: its bytes, the positions of its line feeds and the
# number of lines before it. Reads without a line feed wait, whole, for the
# read that ends their line.
json_chunks <- function(path, on_chunk) {
  connection <- file(path, "rb")
  on.exit(close(connection))
  waiting <- list()
  waiting_bytes <- 0L
  rest <- raw(0)
  line <- 0
  repeat {
    read <- readBin(connection, "raw", json_chunk_bytes)
    newlines <- which(read == as.raw(10L))
    if (length(read) && !length(newlines)) {
      waiting[[length(waiting) + 1L]] <- read
      waiting_bytes <- waiting_bytes + length(read)
      next
    }
    bytes <- if (length(rest) || length(waiting)) {
      do.call(c, c(list(rest), waiting, list(read)))
    } else {
      read
    }
    newlines <- newlines + length(rest) + waiting_bytes
    waiting <- list()
    waiting_bytes <- 0L
    if (!length(bytes)) break
    end <- if (length(read)) newlines[length(newlines)] else length(bytes)
    rest <- if (end < length(bytes)) bytes[(end + 1L):length(bytes)] else raw(0)
    on_chunk(if (end < length(bytes)) bytes[seq_len(end)] else bytes, newlines, line)
    line <- line + length(newlines)
    if (!length(read)) break
  }
}

# The depth of JSON lines: a line with more opening brackets than
# json_depth_limit (rare: brackets inside strings count here) is scanned
# exactly. `bytes` are whole lines, the first after `line` lines.
check_line_depth <- function(bytes, newlines, line, label) {
  openers <- which((bytes | as.raw(0x20)) == as.raw(0x7b))
  counts <- tabulate(findInterval(openers, newlines) + 1L, length(newlines) + 1L)
  for (suspect in which(counts > json_depth_limit)) {
    from <- c(0L, newlines)[suspect] + 1L
    to <- c(newlines, length(bytes) + 1L)[suspect] - 1L
    check_json_depth_limit(bracket_depths(bytes[from:to], integer(), 0L, lines = TRUE), integer(),
             line + suspect - 1L, label)
  }
}

# The nesting depth after each bracket of `bytes` that is not inside a
# string (`at`, its position, and `depth`), from `depth` at the start; with
# `lines`, from 0 at the start of each line. `bytes` start a line. A string
# never spans a line feed in valid JSON, so each line starts outside any
# string; a quote is escaped by an odd run of backslashes before it. The
# work is on whole vectors: the quotes and brackets are found at once, and
# whether a bracket is inside a string is the parity of the quotes before it
# on its line.
bracket_depths <- function(bytes, newlines, depth, lines) {
  quotes <- which(bytes == as.raw(0x22))
  if (length(quotes) && any(bytes == as.raw(0x5c))) {
    quotes <- quotes[!escaped(bytes, quotes)]
  }
  # [ ] { } and also Y _ y DEL share the bits 0x59 beyond the bits 0x26.
  at <- which((bytes | as.raw(0x26)) == as.raw(0x7f))
  at <- at[bytes[at] %in% as.raw(c(0x5b, 0x5d, 0x7b, 0x7d))]
  line <- findInterval(at, newlines)
  line_start <- c(0L, newlines)[line + 1L]
  outside <- (findInterval(at, quotes) - findInterval(line_start, quotes)) %% 2L == 0L
  at <- at[outside]
  line <- line[outside]
  step <- ifelse((bytes[at] | as.raw(0x20)) == as.raw(0x7b), 1L, -1L)
  levels <- cumsum(step)
  depth <- if (lines) {
    first <- !duplicated(line)
    levels - (levels - step)[first][cumsum(first)]
  } else {
    levels + depth
  }
  list(at = at, depth = depth)
}

# Whether each quote (positions `quotes` in `bytes`) is escaped: preceded by
# an odd run of backslashes. Runs are followed one byte back at a time for
# the quotes whose runs are still going, so a run of n backslashes takes n
# steps over the few quotes that have one.
escaped <- function(bytes, quotes) {
  result <- logical(length(quotes))
  backslash <- as.raw(0x5c)
  going <- which(quotes > 1L)
  going <- going[bytes[quotes[going] - 1L] == backslash]
  run <- 1L
  while (length(going)) {
    result[going] <- run %% 2L == 1L
    before <- quotes[going] - run - 1L
    going <- going[before >= 1L]
    before <- before[before >= 1L]
    going <- going[bytes[before] == backslash]
    run <- run + 1L
  }
  result
}
