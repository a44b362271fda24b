#!/usr/bin/env bash
# Configures, builds and tests each preset named, one after the other: the
# configure, build and test presets of one name. With none, the ci preset:
# g++ with warnings as errors, and every test.
#
#   scripts/test.sh [PRESET...]      e.g. scripts/test.sh ci-clang ci-asan
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
((${#presets[@]} > 0)) || presets=(ci)
# The package groups a preset needs beyond the test group.
declare -A PRESET_GROUPS=([ci-clang]=clang [aarch64]=cross [s390x]=cross)
groups=(test)
for preset in "${presets[@]}"; do
  [[ -n ${PRESET_GROUPS[$preset]:-} ]] && groups+=("${PRESET_GROUPS[$preset]}")
done
scripts/deps.sh "${groups[@]}"

for preset in "${presets[@]}"; do
  start=$SECONDS
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset" -j "$(nproc)"
  echo "== $preset: built and tested in $((SECONDS - start)) s"
done
