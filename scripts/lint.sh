#!/usr/bin/env bash
# Checks the C++ sources against .clang-format and .clang-tidy, and every
# shell script (a tracked file whose first line starts a shell) against
# ShellCheck: no finding of warning level or above.
# Usage: scripts/lint.sh BUILD_DIR   (a configured build with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh lint
build_dir=${1:-build/ci}
# The program's layers, one folder each (see CMakeLists.txt).
layers=(base pattern platform reading output record selection listing)
mapfile -t sources < <(git ls-files "${layers[@]/%//*.cpp}" "${layers[@]/%//*.h}" \
  'tests/*.cpp' 'tests/*.h' 'fuzz/*.cpp' 'fuzz/*.h' 'bench/*.cpp')
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"
mapfile -t program < <(git ls-files "${layers[@]/%//*.cpp}" | grep -v platform_windows)
echo "clang-tidy: ${#program[@]} files"
clang-tidy -p "$build_dir" --quiet --warnings-as-errors='*' "${program[@]}" 2>/dev/null
mapfile -t scripts < <(git grep -I -n -E '^#!.*\b(ba)?sh\b' | sed -n 's/:1:.*//p')
echo "shellcheck: ${#scripts[@]} scripts"
shellcheck -S warning "${scripts[@]}"
