#!/usr/bin/env bash
# How far each ratio moved between two runs of bench/run.sh: reads two
# copies of its tables (build/speed-bench/shapes.md, cliffs.md, floor.md or
# results.md, saved after each run) and prints, for every ratio column of
# every table row and every "ratio N" in a line of text, the value in each
# run and the move from the first to the second, in per cent of the first;
# then the median and the largest move.
#
#   bench/ratio_moves.sh first.md second.md
set -euo pipefail
(($# == 2)) || { echo "usage: bench/ratio_moves.sh FIRST.md SECOND.md" >&2; exit 2; }

# One line per ratio: a key that names it the same way in both runs, a tab,
# the value. A table column is a ratio when its heading holds " / " or is
# "ratio"; the key is the table's number, the row's first cell and the
# heading (with its count in the row when a heading repeats), so that the
# two runs must have the same tables but not the same other columns.
ratios() {
  awk -F' *[|] *' '
    /^[|]/ && !in_table { in_table = 1; table++; split($0, head, / *[|] */); next }
    /^[|]-/ { next }
    /^[|]/ { split("", seen)
             for (i = 3; i < NF; i++)
               if ((head[i] ~ / \/ / || head[i] == "ratio") && $i != "") {
                 k = ++seen[head[i]] > 1 ? " " seen[head[i]] : ""
                 print table ": " $2 ", " head[i] k "\t" $i }
             next }
    { in_table = 0
      line = $0; n = 0
      while (match(line, /ratio [0-9]+([.][0-9]+)?/)) {
        n++; print "text " substr($0, 1, 24) " (" n ")\t" substr(line, RSTART + 6, RLENGTH - 6)
        line = substr(line, RSTART + RLENGTH) } }' "$1"
}

# The ratios of both runs side by side with their move, then the summary.
moves=$(join -t $'\t' <(ratios "$1" | sort) <(ratios "$2" | sort) |
  awk -F'\t' '{ printf "%s\t%s\t%s\t%+.0f %%\n", $1, $2, $3, ($2 > 0) ? 100 * ($3 - $2) / $2 : 0 }')
[[ -n $moves ]] || { echo "no ratio in common" >&2; exit 1; }
echo "$moves"
echo "$moves" | awk -F'\t' '{ m = $4 + 0; print m < 0 ? -m : m }' | sort -n |
  awk '{ a[NR] = $1 } END { printf "%d ratios: median move %.1f %%, largest %.1f %%\n", NR,
    (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2, a[NR] }'
