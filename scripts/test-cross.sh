#!/usr/bin/env bash
# Cross-builds varlok and its tests for other processors with Debian's cross
# g++ and runs every test under qemu-user: aarch64 (the vector code as NEON)
# and s390x (big-endian, so the byte-order switch takes its other branch).
#
#   scripts/test-cross.sh [ARCH...]     default: aarch64 s390x
#
# Each ARCH is a configure, build and test preset of that name; its
# toolchain file (cmake/ARCH-linux-gnu.cmake) makes ctest start the test
# binary, and the end-to-end harness the varlok it runs, through qemu.
set -euo pipefail
cd "$(dirname "$0")/.."
arches=("$@")
((${#arches[@]} > 0)) || arches=(aarch64 s390x)
scripts/test.sh "${arches[@]}"
