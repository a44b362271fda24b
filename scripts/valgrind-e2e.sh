#!/usr/bin/env bash
# Runs the test suite with every end-to-end run of varlok under valgrind
# memcheck: any memory error or leak, of any kind, fails the run.
#
#   scripts/valgrind-e2e.sh [CTEST-ARGS...]     e.g. -R Fault
#
# The harness (tests/e2e/run_varlok.cpp) puts VARLOK_E2E_LAUNCHER in front of
# the binary. The launcher written here starts valgrind on a link named
# "varlok", found through PATH, so that the program still sees "varlok" as its
# argv[0] and its messages read as without valgrind. Valgrind itself is the
# one on PATH when the script starts. Valgrind's own reports go
# to one log file per process; after the tests every log must be empty.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/valgrind

scripts/deps.sh test valgrind
valgrind=$(command -v valgrind) || { echo "valgrind-e2e: no valgrind on PATH" >&2; exit 1; }
cmake --preset valgrind >/dev/null
cmake --build --preset valgrind -j "$(nproc)" >/dev/null

logs=$build/valgrind-logs
rm -rf "$logs" "$build/launch"
mkdir -p "$logs" "$build/launch/bin"
ln -s "$build/varlok" "$build/launch/bin/varlok"
# libstdc++ keeps a 72 KB emergency exception pool from start-up on; valgrind
# frees it at a normal exit, but not when a signal (SIGPIPE) ends the run.
# The same holds for the listing's writer and reader threads (their
# thread-local blocks), its second output buffer and its second input block,
# released when the run ends normally.
cat >"$build/launch/libstdcxx-pool.supp" <<'SUPPRESSIONS'
{
   libstdc++ emergency exception pool, freed only by a normal exit
   Memcheck:Leak
   match-leak-kinds: reachable
   fun:malloc
   obj:*/libstdc++.so*
   ...
   fun:_dl_init
}
{
   the writer and reader threads' thread-local blocks, freed only when the threads are joined
   Memcheck:Leak
   match-leak-kinds: possible
   fun:calloc
   ...
   fun:allocate_dtv
   ...
   fun:pthread_create*
   fun:*BackgroundThread*hand_over*
}
{
   the second output buffer, freed only by a normal exit
   Memcheck:Leak
   match-leak-kinds: reachable
   fun:_Znam*
   fun:*TextOutput*hand_over*
}
{
   the second input block, freed only by a normal exit
   Memcheck:Leak
   match-leak-kinds: reachable
   fun:_Znam*
   fun:*LineReader*read_ahead*
}
SUPPRESSIONS
# The log is opened on descriptor 9 by the shell, not by valgrind: with
# standard output closed, valgrind's own log file would become descriptor 1
# and receive the listing.
cat >"$build/launch/valgrind-varlok" <<LAUNCHER
#!/bin/sh
# Written by scripts/valgrind-e2e.sh. \$1 is the binary; the link stands in for it.
shift
exec 9>>"$logs/\$\$.log"
PATH=$build/launch/bin exec "$valgrind" -q --error-exitcode=99 --leak-check=full \\
  --show-leak-kinds=all --errors-for-leak-kinds=all \\
  --suppressions=$build/launch/libstdcxx-pool.supp --log-fd=9 varlok "\$@"
LAUNCHER
chmod +x "$build/launch/valgrind-varlok"

status=0
# The test preset leaves out the packaging checks: they start no varlok
# through the harness.
VARLOK_E2E_LAUNCHER=$build/launch/valgrind-varlok \
  ctest --preset valgrind -j "$(nproc)" "$@" \
  >"$build/ctest.log" 2>&1 || status=1
if ((status != 0)); then
  grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$build/ctest.log" | tail -n 60
else
  tail -n 3 "$build/ctest.log"
fi

runs=$(find "$logs" -name '*.log' | wc -l)
reports=$(find "$logs" -name '*.log' -size +0 | wc -l)
echo "valgrind-e2e: $runs runs of varlok under memcheck, $reports with reports"
if ((runs == 0)); then
  echo "valgrind-e2e: no run went through valgrind" >&2
  status=1
fi
if ((reports > 0)); then
  find "$logs" -name '*.log' -size +0 | head -n 5 | xargs cat >&2
  status=1
fi
exit "$status"
