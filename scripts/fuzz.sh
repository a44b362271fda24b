#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset), replays the committed corpus of
# each target through it, then fuzzes each target for a bounded time.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   replay, then fuzz SECONDS each (default 60)
#   scripts/fuzz.sh --minimise [TARGET...]  fold what fuzzing found into the
#                                           committed corpus: the seeds and a
#                                           set of inputs covering every edge
#
# Targets are the fuzz/*_fuzz.cpp files without the suffix. New inputs go to
# build/fuzz/work/TARGET, crashes to build/fuzz/artifacts/TARGET/, the full
# libFuzzer log to build/fuzz/logs/TARGET.log. VARLOK_FUZZ_FORK=N fuzzes with
# N processes. Exit status 1 when a replay or a fuzz run found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."

# Dictionaries (fuzz/NAME.dict) and the longest input of each target.
declare -A DICTS=([pattern_engine]="pattern" [record_row]="index" [line_loop]="pattern index")
declare -A MAX_LEN=([pattern_engine]=4096 [record_row]=300 [line_loop]=8192)
# The line loop writes the listing's messages (bad patterns) to standard
# error; libFuzzer keeps its own reports when the target's stderr is closed.
declare -A EXTRA=([line_loop]="-close_fd_mask=2")

mode=fuzz
seconds=60
if [[ ${1:-} == --minimise ]]; then
  mode=minimise
  shift
elif [[ ${1:-} =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in fuzz/*_fuzz.cpp; do
    name=${source##*/}
    targets+=("${name%_fuzz.cpp}")
  done
fi

scripts/deps.sh build clang
mkdir -p build/fuzz/logs
cmake --preset fuzz >build/fuzz/logs/configure.log 2>&1 || { cat build/fuzz/logs/configure.log; exit 1; }
cmake --build --preset fuzz -j "$(nproc)" >build/fuzz/logs/build.log 2>&1 ||
  { cat build/fuzz/logs/build.log; exit 1; }

status=0
for target in "${targets[@]}"; do
  exe=build/fuzz/fuzz/${target}_fuzz
  corpus=fuzz/corpus/$target
  work=build/fuzz/work/$target
  artifacts=build/fuzz/artifacts/$target/
  dict=build/fuzz/dict/$target.dict
  log=build/fuzz/logs/$target.log
  [[ -x $exe ]] || { echo "fuzz.sh: no target $target" >&2; exit 2; }
  mkdir -p "$corpus" "$work" "$artifacts" "${dict%/*}"
  : >"$dict"
  for name in ${DICTS[$target]:-}; do cat "fuzz/$name.dict" >>"$dict"; done
  read -ra extra <<<"${EXTRA[$target]:-}"
  options=(-dict="$dict" -max_len="${MAX_LEN[$target]:-4096}" -timeout=10 -rss_limit_mb=2048
           -artifact_prefix="$artifacts" "${extra[@]}")

  if [[ $mode == minimise ]]; then
    fresh=build/fuzz/minimised/$target
    rm -rf "$fresh"
    mkdir -p "$fresh"
    # The hand-written seeds stay as they are; of the rest, only inputs that
    # reach an edge nothing else reaches are kept.
    cp "$corpus"/seed* "$fresh"/ 2>/dev/null || true
    "$exe" "${options[@]}" -merge=1 -use_counters=0 "$fresh" "$corpus" "$work" >"$log" 2>&1 ||
      { tail -n 30 "$log"; status=1; continue; }
    rm -f "$corpus"/*
    cp "$fresh"/* "$corpus"/
    echo "== $target: corpus minimised to $(find "$corpus" -type f | wc -l) inputs"
    continue
  fi

  echo "== $target: replaying $(find "$corpus" -type f | wc -l) corpus inputs"
  if ! "$exe" "${options[@]}" -runs=0 "$corpus" >"$log" 2>&1; then
    tail -n 40 "$log"
    status=1
    continue
  fi
  echo "== $target: fuzzing for ${seconds} s"
  fork=()
  [[ -n ${VARLOK_FUZZ_FORK:-} ]] && fork=(-fork="$VARLOK_FUZZ_FORK" -ignore_crashes=0)
  if "$exe" "${options[@]}" "${fork[@]}" -max_total_time="$seconds" -print_final_stats=1 \
      "$work" "$corpus" >>"$log" 2>&1; then
    # The last status line (executions, cov, ft, corpus) and the final stats.
    grep -E '^#[0-9]+' "$log" | tail -n 1
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
  else
    tail -n 40 "$log"
    echo "== $target: FAULT; inputs in $artifacts" >&2
    status=1
  fi
done
exit "$status"
