#!/usr/bin/env bash
# Installs the Debian packages that a group of jobs needs and that this
# machine lacks. Usage: scripts/deps.sh GROUP...   (groups below)
set -euo pipefail

declare -A GROUPS_TABLE=(
  [build]="cmake g++ make"
  [test]="cmake g++ make libgtest-dev googletest mandoc groff dpkg-dev lintian"
  [clang]="clang libclang-rt-14-dev"
  [valgrind]="valgrind"
  [soak]="time"
  [bench]="libbenchmark-dev hyperfine gnuplot-nox gawk grep jq"
  [docs]="mandoc groff"
  [windows]="g++-mingw-w64-x86-64 wine64 mandoc"
  [cross]="g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user googletest"
  [package]="dpkg-dev file"
  [lint]="clang-format clang-tidy shellcheck"
  [lintian]="lintian"
)

wanted=()
for group in "$@"; do
  [[ -n "${GROUPS_TABLE[$group]+x}" ]] || { echo "deps.sh: unknown group: $group" >&2; exit 2; }
  for pkg in ${GROUPS_TABLE[$group]}; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || wanted+=("$pkg")
  done
done
((${#wanted[@]} == 0)) && exit 0

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
echo "installing: ${wanted[*]}" >&2
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${wanted[@]}" >/dev/null
