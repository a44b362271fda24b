#!/usr/bin/env bash
# Checks the C++ sources against .clang-format and .clang-tidy, and every
# shell script (a file whose first line starts a shell) against ShellCheck:
# no finding of warning level or above. In a git work tree the files are the
# tracked ones; in sources without their git history (a release tarball),
# every file outside the build trees.
# Usage: scripts/lint.sh BUILD_DIR   (a configured build with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh lint
build_dir=${1:-build/ci}

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files)
else
  mapfile -t files < <(find . -path ./build -prune -o -path ./.git -prune -o -type f -print |
    sed 's|^\./||' | LC_ALL=C sort)
fi
# The files whose path matches an extended regular expression.
matching() { printf '%s\n' "${files[@]}" | grep -E "$1" || true; }

# The program's layers, one folder each (see CMakeLists.txt).
layers='(base|pattern|platform|reading|output|record|selection|listing)'
mapfile -t sources < <(matching "^($layers/.*\.(cpp|h)|(tests|fuzz)/.*\.(cpp|h)|bench/.*\.cpp)\$")
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"
mapfile -t program < <(matching "^$layers/.*\.cpp\$" | grep -v platform_windows)
echo "clang-tidy: ${#program[@]} files"
clang-tidy -p "$build_dir" --quiet --warnings-as-errors='*' "${program[@]}" 2>/dev/null
mapfile -t scripts < <(awk 'FNR == 1 && /^#!.*(^|[^[:alnum:]_])(ba)?sh([^[:alnum:]_]|$)/ { print FILENAME }
                            { nextfile }' "${files[@]}")
echo "shellcheck: ${#scripts[@]} scripts"
shellcheck -S warning "${scripts[@]}"
