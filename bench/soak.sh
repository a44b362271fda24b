#!/usr/bin/env bash
# Soak run: streams gigabytes of generated index through varlok over a pipe
# and checks the whole listing and the peak memory. Not part of CI.
#
#   bench/soak.sh [GIGABYTES] [VARLOK-ARGS...]     default: 3, pattern ".*"
#   bench/soak.sh 4 -i zip
#
# One chunk of index (about 10 MB) is generated and listed on its own; the
# stream is that chunk repeated until GIGABYTES is reached. Because the chunk
# ends in another directory than it begins with, the listing of n chunks is
# the title block and n times the listing body of one chunk, which gives the
# expected size and SHA-256 of the whole output without keeping it anywhere.
# Peak resident memory must stay within 1 MB of that of the one-chunk run
# and below 16 MB: the input is streamed, never held.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build/soak
gigabytes=${1:-3}
shift || true
args=("$@")
((${#args[@]} > 0)) || args=(".*")

"$root/scripts/deps.sh" bench soak
# The program and the index generator of the benchmarks (bench preset).
(cd "$root" && cmake --preset bench >/dev/null &&
  cmake --build --preset bench -j "$(nproc)" --target varlok gen_index >/dev/null)
varlok=$root/build/bench/varlok
mkdir -p "$work"
chunk=$work/chunk.idx
"$root/build/bench/bench/gen_index" 100000 7 >"$chunk"
head -n 1 "$chunk" | cut -d, -f1,2 >"$work/first"
tail -n 1 "$chunk" | cut -d, -f1,2 >"$work/last"
if cmp -s "$work/first" "$work/last"; then
  echo "soak.sh: the chunk begins and ends in one directory; the expectation would not hold" >&2
  exit 1
fi

chunk_bytes=$(stat -c %s "$chunk")
count=$(((gigabytes * 1024 * 1024 * 1024 + chunk_bytes - 1) / chunk_bytes))
feed() {
  local n=$1
  for ((i = 0; i < n; i++)); do cat "$chunk"; done
}

# The title block alone, and the listing of one chunk.
"$varlok" "${args[@]}" </dev/null >"$work/title.out"
/usr/bin/time -o "$work/one.rss" -f %M "$varlok" "${args[@]}" <"$chunk" >"$work/one.out"
title_bytes=$(stat -c %s "$work/title.out")
one_bytes=$(stat -c %s "$work/one.out")
tail -c +$((title_bytes + 1)) "$work/one.out" >"$work/body.out"
body_bytes=$((one_bytes - title_bytes))
expected_bytes=$((title_bytes + count * body_bytes))
expected_sum=$({ cat "$work/title.out"; for ((i = 0; i < count; i++)); do cat "$work/body.out"; done; } |
  sha256sum | cut -d' ' -f1)

echo "soak: $count chunks of $chunk_bytes bytes ($((count * chunk_bytes)) bytes), varlok ${args[*]}"
rm -f "$work/out.fifo"
mkfifo "$work/out.fifo"
wc -c <"$work/out.fifo" >"$work/soak.bytes" &
counter=$!
start=$(date +%s)
feed "$count" | /usr/bin/time -o "$work/soak.rss" -f %M "$varlok" "${args[@]}" |
  tee "$work/out.fifo" | sha256sum | cut -d' ' -f1 >"$work/soak.sum"
wait "$counter"
seconds=$(($(date +%s) - start))
got_bytes=$(tr -d ' ' <"$work/soak.bytes")
got_sum=$(cat "$work/soak.sum")
one_rss=$(cat "$work/one.rss")
soak_rss=$(cat "$work/soak.rss")

echo "soak: ${seconds} s; output $got_bytes bytes (expected $expected_bytes)"
echo "soak: peak resident memory $soak_rss KB (one chunk: $one_rss KB)"
status=0
[[ $got_bytes == "$expected_bytes" ]] || { echo "soak: FAIL: output size" >&2; status=1; }
[[ $got_sum == "$expected_sum" ]] || { echo "soak: FAIL: output differs from the expected listing" >&2; status=1; }
((soak_rss <= one_rss + 1024)) || { echo "soak: FAIL: memory grew with the input" >&2; status=1; }
((soak_rss < 16384)) || { echo "soak: FAIL: peak memory above 16 MB" >&2; status=1; }
((status == 0)) && echo "soak: PASS"
exit "$status"
