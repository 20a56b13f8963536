# The main job: a worked example on the installed package.
library(tessary)
cat("Partition of A = {5, 1, 3} against B = {3, 5} (values 0..5):\n")
str(tessary:::set_ops_r(c(5L, 1L, 3L), c(3L, 5L), 5L, "ordinal"))
