#!/usr/bin/env bash
# Cross-builds varlok.exe with mingw-w64 (the `windows` preset), checks its
# zip (tests/packaging/windows_zip.sh) and runs the end-to-end suite against
# it under wine, expecting carriage return and line feed wherever the program
# writes a newline.
#
#   scripts/test-windows.sh
#   VARLOK_TESTS_BINARY=build/mine/tests/varlok_tests scripts/test-windows.sh
#
# The harness is the native test binary (from the `ci` preset unless
# VARLOK_TESTS_BINARY names another); only its tests from tests/e2e/ run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh windows test

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
exe=$root/build/windows/varlok.exe
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
tests/packaging/windows_zip.sh build/windows "$root" "$version"

tests=${VARLOK_TESTS_BINARY:-}
if [[ -z $tests ]]; then
  cmake --preset ci >/dev/null
  cmake --build --preset ci -j "$(nproc)" --target varlok_tests
  tests=$root/build/ci/tests/varlok_tests
fi

# A private wine prefix inside the build tree, created once, quietly.
export WINEPREFIX=$root/build/windows/wineprefix
export WINEDEBUG=-all
# The 64-bit loader itself: Debian's `wine` wrapper prints a note about the
# missing 32-bit wine on standard error, which would be taken for output.
wine=$(command -v wine64 || true)
[[ -n $wine ]] || wine=/usr/lib/wine/wine64
[[ -x $wine ]] || { echo "test-windows.sh: no wine64 loader found" >&2; exit 1; }
# Beside it, so that nothing depends on the /usr/bin links of the wine package.
server=$(dirname "$wine")/wineserver64
[[ -x $server ]] || server=$(command -v wineserver)
mkdir -p "$WINEPREFIX"
# One wine server for the whole run instead of one per case, stopped at the
# end. When one already serves this prefix, it is used and left alone.
if "$server" --persistent 2>/dev/null; then
  trap '"$server" --kill || true' EXIT
fi
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "== creating the wine prefix $WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
fi

# Every suite defined in tests/e2e/, plain or parameterised.
suites=$(grep -ho -E '^TEST(_P)?\([A-Za-z0-9_]+' tests/e2e/*.cpp | sed -E 's/^TEST(_P)?\(//' | sort -u)
filter=$(for s in $suites; do printf '%s.*:*/%s.*:' "$s" "$s"; done)

run_suite() {
  VARLOK_E2E_BINARY=$exe \
  VARLOK_E2E_LAUNCHER=$wine \
  VARLOK_E2E_LINE_END=crlf \
  VARLOK_E2E_ARGV0=$argv0 \
  VARLOK_E2E_LAUNCHER_ENV="WINEPREFIX WINEDEBUG HOME" \
    "$tests" --gtest_filter="$1" --gtest_brief=1
}

echo "== end-to-end suite against $exe under $wine"
argv0=$("$wine" winepath -w "$exe" | tr -d '\r')
log=$(dirname "$exe")/e2e-wine.log
if run_suite "${filter%:}" | tee "$log"; then exit 0; fi
# Under load wine now and then fails to start a program at all (status 1,
# no output, nothing from varlok). The failed cases get one more run; a
# fault of varlok fails again.
failed=$(sed -n -E 's/^\[  FAILED  \] ([^ ,]+).*/\1/p' "$log" | sort -u | paste -sd: -)
[[ -n $failed ]] || exit 1
echo "== running again, once: $failed"
run_suite "$failed"
