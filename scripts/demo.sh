#!/usr/bin/env bash
# Builds the optimised varlok and lists the sample index with it.
# Extra arguments go to varlok:  scripts/demo.sh -i zip
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake --preset release -DVARLOK_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null
exec build/release/varlok -f examples/murvex.idx "$@"
