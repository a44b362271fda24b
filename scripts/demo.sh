#!/usr/bin/env bash
# Builds the optimised varlok and lists the sample index with it.
# Extra arguments go to varlok:  scripts/demo.sh -i zip
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake --preset demo >/dev/null
cmake --build --preset demo -j "$(nproc)" >/dev/null
exec build/demo/varlok -f examples/murvex.idx "$@"
