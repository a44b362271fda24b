#!/usr/bin/env bash
# Checks that the listing example in the manual page is what varlok really
# prints: the command is taken from the line after "For example," and run on
# the sample index, and its output is compared with the example block.
#
#   tests/packaging/manual_example.sh build/ci/varlok.1 build/ci/varlok examples/murvex.idx
#
# Registered with CTest as packaging.manual_example.
set -euo pipefail
page=${1:?usage: manual_example.sh PAGE VARLOK SAMPLE_INDEX}
varlok=${2:?}
sample=${3:?}

# .B "varlok \-f murvex.idx GAMES"  ->  GAMES
command=$(awk '/^For example,/{getline; print; exit}' "$page")
[[ $command =~ ^\.B\ \"varlok\ \\-f\ murvex\.idx\ ([^\"\\]+)\"$ ]] ||
  { echo "manual_example: no example command found, got: $command" >&2; exit 1; }
pattern=${BASH_REMATCH[1]}

expected=$(awk '/^For example,/{f=1} f&&/^\.EX/{g=1;next} g&&/^\.EE/{exit} g' "$page")
[[ -n $expected ]] || { echo "manual_example: no example listing found" >&2; exit 1; }
# VARLOK_EMULATOR (blank-separated words) runs a cross-built varlok.
read -ra emulator <<<"${VARLOK_EMULATOR:-}"
actual=$("${emulator[@]}" "$varlok" -f "$sample" "$pattern")
diff -u <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") >&2 ||
  { echo "manual_example: the manual's listing for '$pattern' is out of date" >&2; exit 1; }
