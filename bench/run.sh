#!/usr/bin/env bash
# Times varlok against the tools a user would reach for instead, side by
# side in one run, on the same page-cached index with output to a file:
# GNU grep (LC_ALL=C) with the same pattern, bench/listing.awk (the same
# listing, in awk) and cat as the floor. Each command runs several times
# under hyperfine; the table gives medians and ratios. Also measures the
# growth with index size (plotted to docs/perf-scaling.png), peak resident
# memory at 1 and 10 million lines, and the backtracking worst case.
#
#   bench/run.sh            full run (indexes of 100k, 1M and 10M lines)
#   bench/run.sh --quick    smaller indexes and fewer runs, to try the script
#   bench/run.sh --shapes   only the pattern shapes against GNU grep, and
#                           the inputs that once made a cliff
#   bench/run.sh --line-ends   only the CR LF and LF copies of the main
#                              index (ten rounds), and the path counters
#   bench/run.sh --floor    only every line against cat (to a file, into a
#                           pipe, LF and CR LF), peak memory and startup
#   VARLOK_BEFORE=path/to/varlok bench/run.sh   also times that build on the
#                                              pattern shapes
#   VARLOK_CORES=6,7 bench/run.sh   pins the rows with a target (the
#                                   shapes, the -i twins, the cliffs, long
#                                   programs, every line against cat) to
#                                   those cores, a taskset list; default the
#                                   last two cores
#   VARLOK_ROUNDS=20 bench/run.sh   times those rows in that many rounds
#                                   (default 16, 2 with --quick)
#
# Each ratio that has a target gets a verdict, "met" or "not met", beside
# it, and the results begin with a summary of the verdicts.
# bench/ratio_moves.sh shows how far each ratio moved between two runs.
#
# Results: the full run writes docs/performance.md whole, with the plot
# docs/perf-scaling.png beside it; --quick writes both into
# build/speed-bench instead, so that a trial leaves the published figures
# alone. The tables are also printed (build/speed-bench/results.md).
# Needs: scripts/deps.sh bench (hyperfine, gnuplot, Google Benchmark).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build/speed-bench
data=$work/data
out=$work/out
json=$work/json
verdicts=$work/verdicts.txt
page=$root/docs/performance.md

quick=0 shapes_only=0 line_ends_only=0 floor_only=0
[[ ${1:-} == --quick ]] && quick=1 page=$work/performance.md
plot=$(dirname "$page")/perf-scaling.png
[[ ${1:-} == --shapes ]] && shapes_only=1
[[ ${1:-} == --line-ends ]] && line_ends_only=1
[[ ${1:-} == --floor ]] && floor_only=1
# The rows with a target are timed in $rounds rounds of $round_runs runs
# each (see rounds_case); the others in one hyperfine run of $runs runs.
rounds=16 round_runs=3
if ((shapes_only || line_ends_only || floor_only)); then
  sizes=(1000000) main_size=1000000 runs=7 warmup=1
elif ((quick)); then
  sizes=(10000 100000 300000) main_size=100000 runs=3 warmup=1 rounds=2 round_runs=2
else
  sizes=(100000 1000000 10000000) main_size=1000000 runs=10 warmup=2
fi
rounds=${VARLOK_ROUNDS:-$rounds}

# The last two of the cores this script may run on (one when it has only
# one): the default set that the timed rows are pinned to.
last_two_cores() {
  local list part parts ids=()
  list=$(taskset -cp $$ | sed 's/.*: *//')
  IFS=, read -ra parts <<<"$list"
  for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then
      mapfile -t -O "${#ids[@]}" ids < <(seq "${part%-*}" "${part#*-}")
    else
      ids+=("$part")
    fi
  done
  ((${#ids[@]} > 1)) && printf '%s,' "${ids[-2]}"
  printf '%s\n' "${ids[-1]}"
}
cores=${VARLOK_CORES:-$(last_two_cores)}

"$root/scripts/deps.sh" bench
mkdir -p "$data" "$out" "$json"
rm -f "$verdicts"

echo "== build (bench preset)" >&2
(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench -j "$(nproc)" >/dev/null)
# The commit the timed build was made from, read now: the page is written at
# the end, and the checkout may have moved on while the run went on.
built_commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo "not a git checkout")
# The page and the plot are this run's own output, not changes to the code.
[[ -n $(git -C "$root" status --porcelain -- . ":!docs/performance.md" ":!docs/perf-scaling.png" 2>/dev/null) ]] &&
  built_commit+=", with uncommitted changes"
build=$root/build/bench
varlok=$build/varlok
gen=$build/bench/gen_index
awk_script=$root/bench/listing.awk
# mawk when present: the fastest awk, so the hardest peer. The every-line
# case also runs the listing under gawk, which is what "awk" starts on this
# Debian machine (and slower).
awk_bin=${AWK:-$(command -v mawk || command -v awk)}
awk2_bin=$(command -v gawk || true)
[[ $awk2_bin == "$awk_bin" ]] && awk2_bin=

echo "== indexes" >&2
for n in "${sizes[@]}"; do
  f=$data/index-$n.idx
  # Regenerated when the generator is newer than the index.
  if [[ ! -s $f || $gen -nt $f ]]; then "$gen" "$n" 1 >"$f"; fi
done
main=$data/index-$main_size.idx

# Median seconds of one tool in one case; milliseconds; a ratio.
median() { jq -r --arg n "$2" '.results[] | select(.command == $n) | .median' "$json/$1.json"; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Median seconds of one tool over every round of a case (CASE-1.json, ...).
median_of_rounds() {
  jq -s -r --arg n "$2" '[.[].results[] | select(.command == $n) | .times[]] | sort
    | if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end' \
    "$json/$1"-*.json
}

# A ratio over the rounds of a case: in each round the median time of one
# tool over a denominator, the median of those. The denominator is the
# largest of "weight:tool" terms, each weight times that tool's median in
# the round ("1:grep"; "2:grep 1.5:every" for an allowance). A ratio taken
# within each round, where both sides ran moments apart, moves less
# between runs than the ratio of the medians over all rounds.
ratio_of_rounds() { # case, tool, denominator
  jq -s -r --arg num "$2" --arg den "$3" '
    def med: sort | if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end;
    [.[] | (.results | map({key: .command, value: (.times | med)}) | from_entries) as $m
      | $m[$num] / ([$den | split(" ")[] | split(":") | (.[0] | tonumber) * $m[.[1]]] | max)]
    | med' "$json/$1"-*.json | awk '{ printf "%.2f", $1 }'
}

# Page-caches an index by reading it whole.
warm() { cat "$1" >/dev/null; }

# The awk listing must be byte for byte varlok's, or its timings mean nothing.
echo "== awk listing equals varlok's" >&2
warm "$main"
# Arguments: case name, awk arguments, then varlok's arguments; the awk is
# $check_awk (the timed one unless set).
check() {
  local name=$1 awk_args=$2 awk=${check_awk:-$awk_bin}
  shift 2
  LC_ALL=C "$varlok" "$@" <"$main" >"$out/check-varlok"
  # shellcheck disable=SC2086
  LC_ALL=C "$awk" $awk_args -f "$awk_script" <"$main" >"$out/check-awk"
  if cmp -s "$out/check-varlok" "$out/check-awk"; then
    echo "same bytes: $name" >&2
  else
    echo "DIFFERENT: $name (awk listing vs varlok)" >&2
    exit 1
  fi
}
check "every line" ""
check "ZIP" "-v pat=ZIP" ZIP
check "-i zip" "-v pat=zip -v fold=1" -i zip
[[ -n $awk2_bin ]] && check_awk=$awk2_bin check "every line, under $awk2_bin" ""

# One hyperfine run over all tools for one case. Arguments: case name, index,
# then pairs of tool name and command; each command writes $out/TOOL.out.
# That file is removed before each run (not timed): overwriting it would
# time the freeing of the previous run's pages as well, the same for every
# tool, which hides the difference between the fast ones.
bench_case() {
  local name=$1 index=$2
  shift 2
  local args=()
  while (($# > 0)); do
    args+=(-p "rm -f $out/$1.out" -n "$1" "$2")
    shift 2
  done
  warm "$index"
  "${bench_pin[@]}" hyperfine --style basic --warmup "$warmup" --runs "${case_runs:-$runs}" \
    --export-json "$json/$name.json" "${args[@]}" >"$json/$name.log" 2>&1
}
bench_pin=()

# One row with a target, timed in $rounds rounds: each round is one
# hyperfine run of every command in turn (the order reversed every other
# round), all pinned to $cores, so that a busy moment of the shared machine
# falls on both sides of a ratio. Only the first round warms up: the index
# stays page-cached, and a first run after the other tool is measured no
# slower. Read with median_of_rounds and ratio_of_rounds. Arguments as
# bench_case's.
rounds_case() {
  local name=$1 index=$2
  shift 2
  local -a forward=("$@") backward=()
  local i round
  for ((i = ${#forward[@]} - 2; i >= 0; i -= 2)); do
    backward+=("${forward[i]}" "${forward[i + 1]}")
  done
  local -a bench_pin=(taskset -c "$cores")
  local case_runs=$round_runs warmup=1
  rm -f "$json/$name"-*.json
  for round in $(seq "$rounds"); do
    ((round == 1)) || warmup=0
    if ((round % 2)); then
      bench_case "$name-$round" "$index" "${forward[@]}"
    else
      bench_case "$name-$round" "$index" "${backward[@]}"
    fi
  done
}
# How the rows timed by rounds_case are timed, for the tables' captions.
rounds_note() {
  echo "medians over $rounds rounds of $round_runs runs, pinned to cores $cores; each ratio the median" \
    "of the ratios within each round"
}

# The verdict on a ratio, as the page prints it, against its target:
# "met" or "not met". Each one is also kept in $verdicts (group, row,
# ratio, target, verdict), from which verdict_summary writes the summary.
verdict() { # group, row, ratio, target
  local v
  v=$(awk -v r="$3" -v t="$4" 'BEGIN { print (r + 0 <= t + 0 ? "met" : "not met") }')
  echo "$1|$2|$3|$4|$v" >>"$verdicts"
  echo "$v"
}
# One line per group of targets: how many rows meet it, and which do not.
verdict_summary() {
  echo "Targets, from the tables below:"
  echo
  echo "| target | rows | met | not met |"
  echo "|---|---:|---:|---|"
  awk -F'|' '!($1 in rows) { order[++n] = $1; target[$1] = $4 }
    { rows[$1]++; if ($5 == "met") met[$1]++; else missed[$1] = missed[$1] (missed[$1] == "" ? "" : "; ") $2 " (" $3 ")" }
    END { for (i = 1; i <= n; i++) { g = order[i]
      printf "| %s, at most %s | %d | %d | %s |\n", g, target[g], rows[g], met[g], missed[g] } }' "$verdicts"
}

# The four tools on one pattern (grep's status 1, no line selected, is no
# failure), and the listing under the second awk too when one is given.
# Arguments: case, index, varlok pattern args, grep args, awk args, and
# optionally the second awk.
tools_case() {
  local name=$1 index=$2 vargs=$3 gargs=$4 aargs=$5 second_awk=${6:-}
  local extra=()
  if [[ -n $second_awk ]]; then
    extra=(awk2 "LC_ALL=C $second_awk $aargs -f $awk_script <$index >$out/awk2.out")
  fi
  bench_case "$name" "$index" \
    varlok "$varlok $vargs <$index >$out/varlok.out" \
    grep "LC_ALL=C grep $gargs <$index >$out/grep.out || [ \$? -eq 1 ]" \
    awk "LC_ALL=C $awk_bin $aargs -f $awk_script <$index >$out/awk.out" \
    cat "cat <$index >$out/cat.out" \
    "${extra[@]}"
}

# CR LF against LF line ends, and the path counters. The CR LF copy of the
# main index is timed side by side with the LF one (every line, and a
# selective literal); a build with path counters (the counters preset) then
# shows, for each case and both line ends, how many lines took each path.
# Writes $work/paths.md, which the report includes.
line_ends_and_paths() {
  echo "== CR LF and path counters" >&2
  local lf=$data/index-$main_size-lf.idx crlf=$data/index-$main_size-crlf.idx
  local counting=$root/build/counters/varlok
  # Both copies written by cp: a file written in small pieces (by sed, say)
  # reads measurably slower from the page cache than one copied whole.
  if [[ ! -s $crlf || ! -s $lf || $main -nt $crlf ]]; then
    sed 's/$/\r/' "$main" >"$crlf.tmp"
    cp "$crlf.tmp" "$crlf"
    rm "$crlf.tmp"
    cp "$main" "$lf"
  fi
  warm "$crlf"
  cmake --preset counters >/dev/null
  cmake --build --preset counters -j "$(nproc)" --target varlok >/dev/null
  # Ten rounds, each timing every command in turn, so that a drift of the
  # machine during the case falls on both line ends alike; the medians are
  # taken over the times of all rounds. VARLOK_BEFORE's build, when given,
  # is timed in the same rounds.
  local before=${VARLOK_BEFORE:-} commands=() tool name
  for tool in varlok ${before:+before}; do
    local bin=$varlok suffix=
    [[ $tool == before ]] && bin=$before suffix=-before
    for name in all zip class; do
      local pattern=
      [[ $name == zip ]] && pattern=ZIP
      [[ $name == class ]] && pattern="'[QXZ][0-9][A-Z]'"
      commands+=("$name-lf$suffix" "$bin $pattern <$lf >$out/$name-lf$suffix.out"
        "$name-crlf$suffix" "$bin $pattern <$crlf >$out/$name-crlf$suffix.out")
    done
  done
  rm -f "$json"/line-ends-*.json
  local round
  for round in $(seq 10); do
    case_runs=$(((runs + 1) / 2)) bench_case "line-ends-$round" "$lf" "${commands[@]}"
  done
  local cases=("" ZIP "-i zip" "[QXZ][A-Z]*[.]EXE" "[QXZ][0-9][A-Z]") heads="| path |" rule="|---|" i=0
  for c in "${cases[@]}"; do
    for f in "$lf" "$crlf"; do
      local args=()
      read -ra args <<<"$c"
      "$counting" "${args[@]}" <"$f" 2>&1 >/dev/null | awk '{ print $3 }' >"$out/paths-$i"
      heads+=" ${c:-every line} ($([[ $f == "$crlf" ]] && echo CR LF || echo LF)) |"
      rule+="---:|"
      i=$((i + 1))
    done
  done
  {
    echo "Line ends, the same $main_size lines, medians of ten rounds, ms: every line $(ms "$(median_of_rounds line-ends all-lf)")" \
      "LF, $(ms "$(median_of_rounds line-ends all-crlf)") CR LF (ratio" \
      "$(ratio "$(median_of_rounds line-ends all-crlf)" "$(median_of_rounds line-ends all-lf)")); ZIP" \
      "$(ms "$(median_of_rounds line-ends zip-lf)") LF, $(ms "$(median_of_rounds line-ends zip-crlf)") CR LF (ratio" \
      "$(ratio "$(median_of_rounds line-ends zip-crlf)" "$(median_of_rounds line-ends zip-lf)")); [QXZ][0-9][A-Z]" \
      "$(ms "$(median_of_rounds line-ends class-lf)") LF, $(ms "$(median_of_rounds line-ends class-crlf)") CR LF (ratio" \
      "$(ratio "$(median_of_rounds line-ends class-crlf)" "$(median_of_rounds line-ends class-lf)"))."
    if [[ -n $before ]]; then
      echo
      echo "The build before, in the same rounds, CR LF / LF: every line" \
        "$(ratio "$(median_of_rounds line-ends all-crlf-before)" "$(median_of_rounds line-ends all-lf-before)")," \
        "ZIP $(ratio "$(median_of_rounds line-ends zip-crlf-before)" "$(median_of_rounds line-ends zip-lf-before)")," \
        "[QXZ][0-9][A-Z] $(ratio "$(median_of_rounds line-ends class-crlf-before)" "$(median_of_rounds line-ends class-lf-before)");" \
        "its CR LF times, ms: $(ms "$(median_of_rounds line-ends all-crlf-before)")," \
        "$(ms "$(median_of_rounds line-ends zip-crlf-before)"), $(ms "$(median_of_rounds line-ends class-crlf-before)")."
    fi
    echo
    echo "Lines per path (a build with VARLOK_PATH_COUNTERS; the counts of one run each):"
    echo
    echo "$heads"
    echo "$rule"
    "$counting" </dev/null 2>&1 >/dev/null | awk '{ print $2 }' |
      paste -d' ' - "$out"/paths-{0..9} | awk '{ printf "| %s |", $1; for (i = 2; i <= NF; i++) printf " %s |", $i; print "" }'
  } >"$work/paths.md"
}
if ((line_ends_only)); then
  line_ends_and_paths
  cat "$work/paths.md"
  exit 0
fi

# ---- Every line against the floor --------------------------------------------
# Listing every line costs at least what cat pays to read the index and write
# as many bytes. varlok and cat run side by side in one hyperfine run per
# case, each pinned to the same set of cores ($cores, or VARLOK_CORE when
# that is set and VARLOK_CORES is not). The listing's writer thread needs a
# second core to run beside the line loop, so a one-core set shows its cost
# and a two-core set its gain. Every case is timed in each of the rounds
# (VARLOK_FLOOR_ROUNDS, default $rounds), $round_runs runs per round, so
# that a drift of a shared machine falls on every tool alike; the times are
# the medians over all rounds, a ratio the median of its rounds' ratios:
# writing to a file, and into a pipe read by "cat >/dev/null" (unpinned) as a
# listing leaves for a pager; on the main index and its CR LF copy. Then the
# numeric-field shape (half the lines selected) and a literal, and startup
# on the 40-line sample, beside VARLOK_BEFORE's build when given; and peak
# memory at 1 and 10 million lines. Writes $work/floor.md.
# Peak resident set in kB of varlok listing every line of an index: the
# lowest and highest of five runs. The listing goes to /dev/null: at 10
# million lines a file would leave some 645 MB for the kernel to write
# back while the rows after it are timed.
floor_peak() {
  warm "$1"
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f %M "$varlok" <"$1" 2>&1 >/dev/null | tail -1
  done | sort -n | sed -n '1p;$p' | paste -sd- -
}
floor_cases() {
  echo "== every line against cat" >&2
  local cores=${VARLOK_CORES:-${VARLOK_CORE:-$cores}}
  local pin="taskset -c $cores"
  # Memory at 10 million lines (in a quick run, at the largest size).
  local big_size=10000000
  ((quick)) && big_size=${sizes[${#sizes[@]} - 1]}
  local crlf=$data/index-$main_size-crlf.idx big=$data/index-$big_size.idx
  local sample=$root/examples/murvex.idx numeric=',8,8[0-9][0-9][0-9][0-9][0-9],'
  if [[ ! -s $crlf || $main -nt $crlf ]]; then
    sed 's/$/\r/' "$main" >"$crlf.tmp"
    cp "$crlf.tmp" "$crlf"
    rm "$crlf.tmp"
  fi
  [[ -s $big ]] || "$gen" "$big_size" 1 >"$big"
  local rounds=${VARLOK_FLOOR_ROUNDS:-$rounds} round case_runs=$round_runs warmup=1
  rm -f "$json"/floor-*.json
  local ends index shape pattern_arg of before_file=() before_pipe=() before_tool=()
  for round in $(seq "$rounds"); do
    ((round == 1)) || warmup=0
    for ends in lf crlf; do
      index=$main
      [[ $ends == crlf ]] && index=$crlf
      if [[ -n ${VARLOK_BEFORE:-} ]]; then
        before_file=(before "$pin $VARLOK_BEFORE <$index >$out/before.out")
        before_pipe=(before "$pin $VARLOK_BEFORE <$index | cat >/dev/null")
      fi
      bench_case "floor-file-$ends-$round" "$index" varlok "$pin $varlok <$index >$out/varlok.out" \
        cat "$pin cat <$index >$out/cat.out" "${before_file[@]}"
      bench_case "floor-pipe-$ends-$round" "$index" varlok "$pin $varlok <$index | cat >/dev/null" \
        cat "$pin cat <$index | cat >/dev/null" "${before_pipe[@]}"
    done
    for shape in numeric literal startup; do
      pattern_arg="'$numeric'" of=$main
      [[ $shape == literal ]] && pattern_arg=ZIP
      [[ $shape == startup ]] && pattern_arg="" of=$sample
      before_tool=()
      if [[ -n ${VARLOK_BEFORE:-} ]]; then
        before_tool=(before "$pin $VARLOK_BEFORE $pattern_arg <$of >$out/before.out")
      fi
      bench_case "floor-$shape-$round" "$of" varlok "$pin $varlok $pattern_arg <$of >$out/varlok.out" \
        "${before_tool[@]}"
    done
  done
  local peak_main peak_big
  peak_main=$(floor_peak "$main")
  peak_big=$(floor_peak "$big")
  {
    echo "Every line against cat, both pinned to cores $cores, medians over $rounds rounds" \
      "of $case_runs runs, ms; each ratio the median of the ratios within each round:"
    echo
    echo "| case | varlok | cat | varlok / cat | target | verdict | before | before / cat |"
    echo "|---|---:|---:|---:|---:|---|---:|---:|"
    local c v k b r row
    for c in file-lf pipe-lf file-crlf pipe-crlf; do
      v=$(median_of_rounds "floor-$c" varlok) k=$(median_of_rounds "floor-$c" cat)
      r=$(ratio_of_rounds "floor-$c" varlok 1:cat)
      row="| $c | $(ms "$v") | $(ms "$k") | $r | ≤ 1.5 | $(verdict "every line against cat" "$c" "$r" 1.5) |"
      if [[ -n ${VARLOK_BEFORE:-} ]]; then
        b=$(median_of_rounds "floor-$c" before)
        row+=" $(ms "$b") | $(ratio_of_rounds "floor-$c" before 1:cat) |"
      else
        row+=" | |"
      fi
      echo "$row"
    done
    echo
    echo "CR LF against LF, every line: to a file" \
      "$(ratio "$(median_of_rounds floor-file-crlf varlok)" "$(median_of_rounds floor-file-lf varlok)"), into a pipe" \
      "$(ratio "$(median_of_rounds floor-pipe-crlf varlok)" "$(median_of_rounds floor-pipe-lf varlok)")."
    echo
    echo "| shape | varlok | before | varlok / before |"
    echo "|---|---:|---:|---:|"
    for c in numeric literal startup; do
      v=$(median_of_rounds "floor-$c" varlok)
      if [[ -n ${VARLOK_BEFORE:-} ]]; then
        k=$(median_of_rounds "floor-$c" before)
        echo "| $c | $(ms "$v") | $(ms "$k") | $(ratio "$v" "$k") |"
      else
        echo "| $c | $(ms "$v") | | |"
      fi
    done
    echo
    echo "Peak resident memory listing every line (lowest-highest of 5 runs): $peak_main kB" \
      "at $main_size lines, $peak_big kB at $big_size lines."
  } >"$work/floor.md"
}
if ((floor_only)); then
  floor_cases
  verdict_summary
  echo
  cat "$work/floor.md"
  exit 0
fi

echo "== cases on the $main_size-line index" >&2
tools_case zip "$main" "ZIP" "ZIP" "-v pat=ZIP"
tools_case all "$main" "" "''" "" "$awk2_bin"
tools_case fold "$main" "-i zip" "-i zip" "-v pat=zip -v fold=1"
tools_case class "$main" "'[QXZ][A-Z]*[.]EXE'" "'[QXZ][A-Z]*[.]EXE'" "-v pat='[QXZ][A-Z]*[.]EXE'"
tools_case anchored "$main" "'^\"PD2:'" "'^\"PD2:'" "-v 'pat=^\"PD2:'"
tools_case none "$main" "XYZZY" "XYZZY" "-v pat=XYZZY"

# ---- Pattern shapes against GNU grep ----------------------------------------
# One hyperfine run per shape on the main index, varlok and GNU grep with the
# same pattern (each written so that both dialects read it alike: no "+",
# no "\|"), and the build before a change too when VARLOK_BEFORE names its
# binary. Also the lines made to pass the candidate finder and make a backtracker
# work: 250 "a" then "cb", "a*a*a*a*a*a*b" against the literal "cb".
# Writes $work/shapes.md.
shape_matrix() {
  local before=${VARLOK_BEFORE:-}
  local -a shapes=(
    "literal|ZIP"
    "literal on no line|XYZZY"
    "word start|\\<print"
    "anchored prefix|^\"PD2:"
    "numeric field|,8,8[0-9][0-9][0-9][0-9][0-9],"
    "class run before a literal|[QXZ][A-Z]*[.]EXE"
    "class, no literal|[QXZ][0-9][A-Z]"
    "every line|.*"
    "back reference|\"\\([A-Z]\\)\\1"
    "dot-star between literals|ZIP.*printer"
    "one letter|Q"
    "class led by one letter|X[0-9]"
    "one-member class|Z[I]P"
    "-i literal|zip|literal"
    "-i word start|\\<print|word start"
    "-i class|[qxz][0-9][a-z]|class, no literal"
    "-i dot-star|zip.*printer|dot-star between literals"
    "-i one letter|q|one letter"
    "-i class led by one letter|x[0-9]|class led by one letter"
  )
  local -A case_of=()
  local i=0 entry name pattern plain fold q
  for entry in "${shapes[@]}"; do
    IFS='|' read -r name pattern plain <<<"$entry"
    fold=
    [[ $name == -i* ]] && fold="-i "
    q=$(printf '%q' "$pattern")
    local -a tools=(
      varlok "$varlok $fold$q <$main >$out/varlok.out"
      grep "LC_ALL=C grep $fold$q <$main >$out/grep.out || [ \$? -eq 1 ]"
    )
    [[ -n $before ]] && tools+=(before "$before $fold$q <$main >$out/before.out")
    rounds_case "shape-$i" "$main" "${tools[@]}"
    case_of[$name]=shape-$i
    i=$((i + 1))
  done

  # The backtracker's worst case on lines that all hold the required literal.
  local lines=$((quick ? 10000 : 100000))
  local heavy=$data/heavy-$lines.idx
  if [[ ! -s $heavy ]]; then
    awk -v n="$lines" 'BEGIN { l = sprintf("%250s", ""); gsub(/ /, "a", l); for (i = 0; i < n; i++) print l "cb" }' >"$heavy"
  fi
  rounds_case shape-heavy "$heavy" \
    pathological "$varlok 'a*a*a*a*a*a*b' <$heavy >$out/pathological.out" \
    literal "$varlok cb <$heavy >$out/literal.out"
  local before_heavy=
  if [[ -n $before ]]; then
    # One timed run of the build before: it backtracks for seconds.
    local t0 t1
    t0=$(date +%s.%N)
    timeout 300 "$before" 'a*a*a*a*a*a*b' <"$heavy" >"$out/before.out" || true
    t1=$(date +%s.%N)
    before_heavy=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  fi

  # The cost of -i alone: on a copy of the main index in capitals, each -i
  # shape and the same pattern in capitals without -i select the same lines
  # (checked), so the two write the same listing and differ only in folding.
  # Copied whole with cp: a file written in small pieces reads slower.
  local upper=$data/upper-$main_size.idx
  if [[ ! -s $upper || $main -nt $upper ]]; then
    LC_ALL=C tr 'a-z' 'A-Z' <"$main" >"$upper.tmp"
    cp "$upper.tmp" "$upper"
    rm -f "$upper.tmp"
  fi
  local -a fold_shapes=()
  for entry in "${shapes[@]}"; do
    IFS='|' read -r name pattern plain <<<"$entry"
    [[ $name == -i* ]] || continue
    local capitals=${pattern^^}
    "$varlok" -i "$pattern" <"$upper" >"$out/folded.out"
    "$varlok" "$capitals" <"$upper" >"$out/capitals.out"
    cmp -s "$out/folded.out" "$out/capitals.out" || {
      echo "DIFFERENT: -i $pattern and $capitals on the capitals index" >&2
      exit 1
    }
    rounds_case "fold-$name" "$upper" \
      folded "$varlok -i $(printf '%q' "$pattern") <$upper >$out/folded.out" \
      capitals "$varlok $(printf '%q' "$capitals") <$upper >$out/capitals.out"
    fold_shapes+=("$name|$pattern|$capitals")
  done

  # Peak resident memory, kB, of varlok on three shapes.
  local -a peaks=()
  for pattern in '.*' '[QXZ][0-9][A-Z]' 'a*a*a*a*a*a*b'; do
    local index=$main
    [[ $pattern == a* ]] && index=$heavy
    peaks+=("$(/usr/bin/time -f %M "$varlok" "$pattern" <"$index" 2>&1 >"$out/rss.out" | tail -1)")
  done

  {
    echo "Pattern shapes on the $main_size-line index, $(rounds_note), ms" \
      "(LC_ALL=C, output to a file, the same pattern for both):"
    echo
    local head="| shape | pattern | varlok | grep | varlok / grep | target | verdict | -i / without (lists more lines) |"
    local rule="|---|---|---:|---:|---:|---:|---|---:|"
    if [[ -n $before ]]; then
      head+=" before | before / grep |"
      rule+="---:|---:|"
    fi
    echo "$head"
    echo "$rule"
    for entry in "${shapes[@]}"; do
      IFS='|' read -r name pattern plain <<<"$entry"
      local c=${case_of[$name]} v g r fold_ratio=""
      v=$(median_of_rounds "$c" varlok) g=$(median_of_rounds "$c" grep) r=$(ratio_of_rounds "$c" varlok 1:grep)
      [[ -n $plain ]] && fold_ratio=$(ratio "$v" "$(median_of_rounds "${case_of[$plain]}" varlok)")
      local row
      row="| $name | \`${pattern//|/\\|}\` | $(ms "$v") | $(ms "$g") | $r | ≤ 0.8 |"
      row+=" $(verdict "shapes against GNU grep" "$name" "$r" 0.8) | $fold_ratio |"
      if [[ -n $before ]]; then
        local b
        b=$(median_of_rounds "$c" before)
        row+=" $(ms "$b") | $(ratio_of_rounds "$c" before 1:grep) |"
      fi
      echo "$row"
    done
    echo
    echo "The cost of -i alone, on the index in capitals, where both forms list the same" \
      "lines ($(rounds_note), ms):"
    echo
    echo "| shape | -i pattern | -i | pattern in capitals | without -i | -i / without | target | verdict |"
    echo "|---|---|---:|---|---:|---:|---:|---|"
    local f c r
    for entry in "${fold_shapes[@]}"; do
      IFS='|' read -r name pattern plain <<<"$entry"
      f=$(median_of_rounds "fold-$name" folded) c=$(median_of_rounds "fold-$name" capitals)
      r=$(ratio_of_rounds "fold-$name" folded 1:capitals)
      echo "| $name | \`$pattern\` | $(ms "$f") | \`$plain\` | $(ms "$c") | $r | ≤ 1.1 |" \
        "$(verdict "-i against its capitals twin" "$name" "$r" 1.1) |"
    done
    echo
    local p l
    p=$(median_of_rounds shape-heavy pathological) l=$(median_of_rounds shape-heavy literal)
    r=$(ratio_of_rounds shape-heavy pathological 1:literal)
    echo "$lines lines of 250 \"a\" and \"cb\" ($(rounds_note)): \"a*a*a*a*a*a*b\" $(ms "$p") ms," \
      "the literal \"cb\" $(ms "$l") ms, ratio $r, target ≤ 2:" \
      "$(verdict "250 a then cb against the literal cb" "a*a*a*a*a*a*b" "$r" 2)${before_heavy:+; the build before: $before_heavy ms, one run}."
    echo
    echo "Peak resident memory: ${peaks[0]} kB (\".*\"), ${peaks[1]} kB (\"[QXZ][0-9][A-Z]\")," \
      "${peaks[2]} kB (\"a*a*a*a*a*a*b\" on the lines above)."
  } >"$work/shapes.md"
}

# ---- Inputs that once made a cliff ------------------------------------------
# Each case against its allowance: the larger of 2 x GNU grep with the same
# pattern and 1.5 x varlok listing every line of the same input, all three
# (and the build before, when VARLOK_BEFORE names it) in the same rounds.
# The inputs: descriptions padded with blanks, lines of one repeated byte
# (LF and CR LF), inputs without a newline, and lines of 16,000 and 64,000
# characters with the match at their end, each made from (or as long as)
# the first $cliff_lines lines of the main index. Writes $work/cliffs.md.
cliff_lines=$((quick ? 20000 : 200000))
# The file of one input; its name holds the line count, so that a quick
# run's smaller inputs are never taken for a full run's.
cliff_file() {
  if [[ $1 == part ]]; then
    echo "$data/part-$cliff_lines.idx"
  else
    echo "$data/cliff-$1-$cliff_lines.idx"
  fi
}
cliff_inputs() {
  local lines=$cliff_lines part
  part=$(cliff_file part)
  [[ -s $part && $part -nt $main ]] || head -n "$lines" "$main" >"$part"
  make_input() { # name, then the command that writes it to standard output
    local f
    f=$(cliff_file "$1")
    shift
    if [[ ! -s $f || $part -nt $f ]]; then
      "$@" >"$f.tmp"
      cp "$f.tmp" "$f"
      rm "$f.tmp"
    fi
  }
  make_input padded awk '{ sub(/"$/, sprintf("%130s\"", "")); print }' "$part"
  make_input runs awk -v n=$((lines / 2)) 'BEGIN { l = sprintf("%199s", ""); gsub(/ /, "a", l); for (i = 0; i < n; i++) print l }'
  make_input runs-crlf sed 's/$/\r/' "$(cliff_file runs)"
  make_input zeros awk -v n=$((lines / 2)) 'BEGIN { l = sprintf("%199s", ""); gsub(/ /, "0", l); for (i = 0; i < n; i++) print l "1" }'
  make_input abab awk -v n=$((lines / 2)) 'BEGIN { for (i = 0; i < 99; i++) l = l "ab"; for (i = 0; i < n; i++) print l "c" }'
  make_input no-newline tr -d '\n' <"$part"
  make_input no-newline-small sh -c "tr -d '\n' <'$part' | tr 'A-Z' 'a-z'"
  make_input long-16k awk -v n=$((lines / 200)) 'BEGIN { l = sprintf("%16000s", ""); gsub(/ /, "x", l); for (i = 0; i < n; i++) print l "Q1X.ZIP" }'
  make_input long-64k awk -v n=$((lines / 800)) 'BEGIN { l = sprintf("%64000s", ""); gsub(/ /, "x", l); for (i = 0; i < n; i++) print l "Q1X.ZIP" }'
}

cliff_table() {
  local before=${VARLOK_BEFORE:-}
  cliff_inputs
  local spaces a200
  spaces=$(printf '%121s' '')
  a200=$(printf 'a%.0s' $(seq 200))
  # name | input | pattern | -i or nothing
  local -a cases=(
    "121 blanks, padded descriptions|padded|$spaces|"
    "200 a, lines of 199 a|runs|$a200|"
    "200 a, lines of 199 a, CR LF|runs-crlf|$a200|"
    "0000, lines of 199 zeros|zeros|0000|"
    "abab, lines of abab...|abab|abab|"
    "absent literal, no newline|no-newline-small|a*b*Z|"
    "class, no newline|no-newline|[QXZ][0-9][A-Z]|"
    "-i class, no newline|no-newline|[qxz][0-9][a-z]|-i"
    "literal at the end of 16,000 characters|long-16k|ZIP|"
    "class at the end of 16,000 characters|long-16k|[QXZ][0-9][A-Z]|"
    "literal at the end of 64,000 characters|long-64k|ZIP|"
    "class at the end of 64,000 characters|long-64k|[QXZ][0-9][A-Z]|"
    "one-member class|part|a[#]|"
    "the same as a literal|part|a#|"
  )
  local i=0 entry name input pattern fold q f
  for entry in "${cases[@]}"; do
    IFS='|' read -r name input pattern fold <<<"$entry"
    f=$(cliff_file "$input")
    q=$(printf '%q' "$pattern")
    local -a tools=(
      varlok "$varlok $fold $q <$f >$out/varlok.out"
      grep "LC_ALL=C grep $fold $q <$f >$out/grep.out || [ \$? -eq 1 ]"
      every "$varlok <$f >$out/every.out"
    )
    [[ -n $before ]] && tools+=(before "$before $fold $q <$f >$out/before.out")
    rounds_case "cliff-$i" "$f" "${tools[@]}"
    i=$((i + 1))
  done
  {
    echo "Inputs that once made a cliff, $(rounds_note), ms; the allowance is the larger of" \
      "2 x grep and 1.5 x varlok listing every line of the same input:"
    echo
    local head="| case | input MB | varlok | grep | every line | allowance | varlok / allowance | target | verdict |"
    local rule="|---|---:|---:|---:|---:|---:|---:|---:|---|"
    if [[ -n $before ]]; then
      head+=" before | before / allowance |"
      rule+="---:|---:|"
    fi
    echo "$head"
    echo "$rule"
    i=0
    for entry in "${cases[@]}"; do
      IFS='|' read -r name input pattern fold <<<"$entry"
      f=$(cliff_file "$input")
      local v g e allow row r
      v=$(median_of_rounds "cliff-$i" varlok) g=$(median_of_rounds "cliff-$i" grep)
      e=$(median_of_rounds "cliff-$i" every)
      allow=$(awk -v g="$g" -v e="$e" 'BEGIN { a = 2 * g; if (1.5 * e > a) a = 1.5 * e; print a }')
      row="| $name | $(awk -v b="$(stat -c %s "$f")" 'BEGIN { printf "%.1f", b / 1e6 }') |"
      r=$(ratio_of_rounds "cliff-$i" varlok "2:grep 1.5:every")
      row+=" $(ms "$v") | $(ms "$g") | $(ms "$e") | $(ms "$allow") | $r | ≤ 1.0 |"
      row+=" $(verdict "cliffs against their allowance" "$name" "$r" 1.0) |"
      if [[ -n $before ]]; then
        local b
        b=$(median_of_rounds "cliff-$i" before)
        row+=" $(ms "$b") | $(ratio_of_rounds "cliff-$i" before "2:grep 1.5:every") |"
      fi
      echo "$row"
      i=$((i + 1))
    done
  } >"$work/cliffs.md"
}

# Programs of more than 63 instructions without a back reference, which the
# recogniser runs with several words of states, against one of ten
# instructions over the same lines: the main index, and the lines of 250 "a"
# then "cb" that shape_matrix writes, on which a backtracker would retry
# without end. None of the three matches those lines.
long_programs() {
  local lines=$((quick ? 10000 : 100000))
  local a_lines=$data/heavy-$lines.idx
  local short long longest
  short="$(printf 'aa*%.0s' $(seq 4))a*b"
  long=$(printf 'aa*%.0s' $(seq 40))b
  longest=$(printf 'aa*%.0s' $(seq 150))b
  local index name
  for name in index a-lines; do
    index=$main
    [[ $name == a-lines ]] && index=$a_lines
    rounds_case "long-$name" "$index" \
      short "$varlok '$short' <$index >$out/short.out" \
      long "$varlok '$long' <$index >$out/long.out" \
      longest "$varlok '$longest' <$index >$out/longest.out"
  done
  {
    echo
    echo "Long programs against one of ten instructions, $(rounds_note), ms; the target for" \
      "each ratio is at most 3:"
    echo
    echo "| lines | \"aa*\" 4 times, \"a*b\" (10) | \"aa*\" 40 times, \"b\" (81) | ratio | verdict |" \
      "\"aa*\" 150 times, \"b\" (301) | ratio | verdict |"
    echo "|---|---:|---:|---:|---|---:|---:|---|"
    local s l g rl rg group="long programs against one of ten instructions"
    for name in index a-lines; do
      s=$(median_of_rounds "long-$name" short) l=$(median_of_rounds "long-$name" long)
      g=$(median_of_rounds "long-$name" longest) rl=$(ratio_of_rounds "long-$name" long 1:short)
      rg=$(ratio_of_rounds "long-$name" longest 1:short)
      echo "| $name | $(ms "$s") | $(ms "$l") | $rl | $(verdict "$group" "$name, 81" "$rl" 3) |" \
        "$(ms "$g") | $rg | $(verdict "$group" "$name, 301" "$rg" 3) |"
    done
  } >>"$work/shapes.md"
}

echo "== pattern shapes" >&2
shape_matrix
long_programs
echo "== cliffs" >&2
cliff_table
if ((shapes_only)); then
  verdict_summary
  echo
  cat "$work/shapes.md"
  echo
  cat "$work/cliffs.md"
  exit 0
fi

echo "== scaling" >&2
for n in "${sizes[@]}"; do
  # Fewer runs on the largest index: each takes seconds.
  case_runs=$runs
  [[ $n == "${sizes[2]}" ]] && case_runs=3
  tools_case "scale-all-$n" "$data/index-$n.idx" "" "''" ""
done
case_runs=$runs

echo "== peak memory" >&2
# Peak resident set in kB of varlok listing every line of an index: the
# lowest and highest of five runs (the loader's pages vary a little).
rss() {
  warm "$1"
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f %M "$varlok" <"$1" 2>&1 >"$out/rss.out" | tail -1
  done | sort -n | sed -n '1p;$p' | paste -sd- -
}
rss_empty=$(rss /dev/null)
rss_main=$(rss "$main")
rss_big=$(rss "$data/index-${sizes[2]}.idx")

echo "== worst case" >&2
worst=$data/worst.idx
if [[ ! -s $worst ]]; then
  line=$(printf 'a%.0s' $(seq 250))
  for _ in $(seq 1000); do echo "$line"; done >"$worst"
fi
# Without a bound on backtracking these run for hours: one capped run
# first, and hyperfine only when that finishes. The "[bc]" form proves no
# required literal, so the lines reach the matcher instead of being skipped.
worst_cap=$((quick ? 5 : 60))
worst_case() {
  local name=$1 pattern=$2
  if timeout "$worst_cap" "$varlok" "$pattern" <"$worst" >"$out/varlok.out"; then
    bench_case "$name" "$worst" varlok "$varlok '$pattern' <$worst >$out/varlok.out"
    echo "$(ms "$(median "$name" varlok)") ms"
  else
    echo "over $worst_cap s (stopped)"
  fi
}
worst_skipped=$(worst_case worst-literal 'a*a*a*a*a*a*b')
worst_matched=$(worst_case worst-class 'a*a*a*a*a*a*[bc]')

line_ends_and_paths
floor_cases

echo "== micro-benchmarks" >&2
"$build/bench/varlok_microbench" --benchmark_min_time=0.2 >"$work/micro.txt" 2>/dev/null


report=$work/results.md
{
  verdict_summary
  echo
  declare -A case_label=(
    [zip]="selective literal | \`ZIP\`" [all]="every line listed | none (grep \`''\`)"
    [fold]="\`-i\` with a literal | \`-i zip\`" [class]="class-led | \`[QXZ][A-Z]*[.]EXE\`"
    [anchored]="anchored | \`^\"PD2:\`" [none]="matches nothing | \`XYZZY\`"
  )
  echo "Index of $main_size lines ($(stat -c %s "$main") bytes), medians of $runs runs, ms:"
  echo
  echo "| case | pattern | varlok | grep | awk ($(basename "$awk_bin")) | cat | varlok / grep | awk / varlok |"
  echo "|---|---|---:|---:|---:|---:|---:|---:|"
  for c in zip all fold class anchored none; do
    v=$(median $c varlok) g=$(median $c grep) a=$(median $c awk) k=$(median $c cat)
    echo "| ${case_label[$c]} | $(ms "$v") | $(ms "$g") | $(ms "$a") | $(ms "$k") | $(ratio "$v" "$g") | $(ratio "$a" "$v") |"
  done
  if [[ -n $awk2_bin ]]; then
    v=$(median all varlok) a2=$(median all awk2)
    echo
    echo "Every line listed, in the same hyperfine run: the awk listing under" \
      "$($awk2_bin --version | head -1 | cut -d, -f1) $(ms "$a2") ms, awk / varlok $(ratio "$a2" "$v")."
  fi
  echo
  echo "Every line listed, by index size, medians, ms ($runs runs, 3 on the largest index):"
  echo
  echo "| lines | varlok | grep \`''\` | awk ($(basename "$awk_bin")) | cat | varlok / grep |"
  echo "|---:|---:|---:|---:|---:|---:|"
  for n in "${sizes[@]}"; do
    c=scale-all-$n
    v=$(median "$c" varlok)
    echo "| $n | $(ms "$v") | $(ms "$(median "$c" grep)") | $(ms "$(median "$c" awk)") |" \
      "$(ms "$(median "$c" cat)") | $(ratio "$v" "$(median "$c" grep)") |"
  done
  echo
  echo "Peak resident memory of varlok listing every line (lowest-highest of 5 runs):" \
    "$rss_empty kB for an empty index, $rss_main kB at ${sizes[1]} lines," \
    "$rss_big kB at ${sizes[2]} lines."
  echo
  echo "Worst case, 1000 lines of 250 \"a\": \"a*a*a*a*a*a*b\" $worst_skipped" \
    "(lines skipped by the literal finder), \"a*a*a*a*a*a*[bc]\" $worst_matched (every line searched)."
  echo
  cat "$work/shapes.md"
  echo
  cat "$work/cliffs.md"
  echo
  cat "$work/paths.md"
  echo
  cat "$work/floor.md"
} >"$report"

# Time against index size, one line per tool, log-log.
{
  for n in "${sizes[@]}"; do
    c=scale-all-$n
    echo "$n $(median "$c" varlok) $(median "$c" grep) $(median "$c" awk) $(median "$c" cat)"
  done
} >"$work/scaling.dat"
gnuplot <<EOF
set terminal pngcairo size 800,520 noenhanced
set output "$plot"
set title "Listing every line: median time by index size"
set xlabel "index lines"
set ylabel "seconds"
set logscale xy
set key top left
set grid
plot "$work/scaling.dat" using 1:2 with linespoints title "varlok", \
     "" using 1:3 with linespoints title "grep ''", \
     "" using 1:4 with linespoints title "awk listing ($(basename "$awk_bin"))", \
     "" using 1:5 with linespoints title "cat"
EOF

# The results page, written whole from this run: the machine, the method,
# the tables above, the micro-benchmarks and the plot. Nothing of an
# earlier run is kept.
write_performance_report() {
  local awk_version commit size_list
  size_list="$(printf '%s, ' "${sizes[@]:0:${#sizes[@]}-1}" | sed 's/, $//') and ${sizes[-1]}"
  awk_version=$("$awk_bin" -W version 2>/dev/null | head -1 || "$awk_bin" --version | head -1)
  commit=$built_commit
  cat <<PAGE
# Performance

The results of the latest run of \`bench/run.sh\`, which writes this page
whole. Why the code is fast, and which path each line takes, is in
[design.md](design.md).

## Machine

- $(lscpu | sed -n 's/^Model name: *//p'), $(nproc --all) cores ($(nproc) of them for this run),
  L2 $(lscpu | sed -n 's/^L2 cache: *\([^(]*[^ (]\).*/\1/p') and L3 $(lscpu | sed -n 's/^L3 cache: *\([^(]*[^ (]\).*/\1/p') in all,
  $(free -g | awk '/^Mem:/ { print $2 }') GiB memory, Linux $(uname -r).
- $(g++ --version | head -1) at -O3 (the \`bench\` preset, CMake Release).
- Peers: $(grep --version | head -1); $awk_version${awk2_bin:+; $($awk2_bin --version | head -1 | cut -d, -f1)};
  $(cat --version | head -1). Timed by $(hyperfine --version).
- Run on $(date -u '+%Y-%m-%d %H:%M UTC'), on commit $commit.

## Method

\`bench/run.sh\` (\`scripts/deps.sh bench\` installs what it needs) builds
varlok with the \`bench\` preset and generates indexes of
$size_list lines with \`bench/gen_index\`
(seed 1: directories in runs of 2 to 300 lines, 8.3 file names,
descriptions of a few words). It first checks that the awk listing
\`bench/listing.awk\` is byte for byte varlok's listing of the main index
($main_size lines: every line, \`ZIP\`, \`-i zip\`), so that the two do the same
work. Each case runs its tools under hyperfine in one run, one after the
other, on the same page-cached index: standard input redirected from it,
the output written to a file that is removed before each run, outside the
timing; $warmup warm-up and $runs timed runs (3 on the largest index).
The peers are GNU grep with \`LC_ALL=C\` and the same pattern (\`grep ''\`
where every line is listed), the awk listing, and \`cat\` as the floor for
reading the index and writing a file. The line-ends case times a CR LF
copy of the main index beside an LF copy in ten rounds, each timing every
command in turn, and takes the medians over all rounds. The path counters
come from the \`counters\` preset's build, one run per case.

The rows that have a target (the pattern shapes against grep, each \`-i\`
shape against its twin in capitals, the lines of 250 "a" then "cb", the
long programs, the inputs that once made a cliff, and every line against
\`cat\`) are timed in $rounds rounds (\`VARLOK_ROUNDS\`): each round is one
hyperfine run of every command of the row in turn, $round_runs timed runs
each (and 1 warm-up in the first round), the order reversed every other
round (not for every line against \`cat\`), and all of it pinned to cores
$cores (\`VARLOK_CORES\`; the reader of a pipe is not pinned). A busy moment
of the shared machine then falls on both sides of a ratio. The times given
are the medians over all rounds; each ratio is the median over the rounds
of the ratio within a round, which moves less from run to run. Each such
ratio is given with its target and the verdict, "met" when the ratio as
printed is at most the target; the summary at the head of the results
counts them. This whole run took $((SECONDS / 60)) min $((SECONDS % 60)) s.

Speed is compared as ratios between tools timed side by side in one run;
the machine is shared, so a median moves between runs more than a ratio
within one. No test asserts a time.

## Results

$(cat "$report")

Micro-benchmarks (\`varlok_microbench\`, one line each):

\`\`\`
$(cat "$work/micro.txt")
\`\`\`

![Time against index size](perf-scaling.png)
PAGE
}
write_performance_report >"$page"

cat "$report"
echo
echo "Micro-benchmarks (build/speed-bench/micro.txt):"
cat "$work/micro.txt"
echo
echo "Written: $page and $plot" >&2
