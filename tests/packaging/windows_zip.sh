#!/usr/bin/env bash
# Packs the zip of a built `windows` preset tree twice, under two umasks and
# time zones and with the files touched in between, and checks that both
# come out the same to the byte, and what a Windows user gets: varlok.exe
# with the manual beside it as plain text, LICENSE at the top, both texts
# with CR LF line ends, and every entry dated SOURCE_DATE_EPOCH (by default
# the last commit's time).
#
#   tests/packaging/windows_zip.sh BUILD_DIR SOURCE_DIR VERSION
#
# Run by scripts/test-windows.sh.
set -euo pipefail
build=${1:?usage: windows_zip.sh BUILD_DIR SOURCE_DIR VERSION}
source=${2:?}
version=${3:?}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "windows_zip: $*" >&2; exit 1; }
# shellcheck source=tests/packaging/package_time.sh
. "$source/tests/packaging/package_time.sh"

pack() {
  (umask "$1" && TZ=$2 cpack --config "$build/CPackConfig.cmake" -B "$work/$1" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log" >&2; fail "cpack under umask $1 failed"; }
}
pack 077 Asia/Tokyo
touch "$build/varlok.exe" "$build"/doc/*
pack 002 America/New_York
top=varlok-$version-win64
zip=$work/077/$top.zip
[[ -f $zip ]] || fail "no $top.zip"
cmp "$zip" "$work/002/$top.zip" >&2 || fail "two packs of the same build differ"

mkdir "$work/root"
(cd "$work/root" && TZ=UTC0 cmake -E tar xf "$zip")
root=$work/root/$top
expected="$top/LICENSE $top/bin/varlok.exe $top/bin/varlok.txt"
entries=$(cd "$work/root" && find . -type f | sed 's|^\./||' | sort | paste -sd' ')
[[ $entries == "$expected" ]] || fail "the zip holds $entries, not $expected"

epoch=$(package_time "$source" "$version")
# The top folder has no entry of its own; the rest must be dated exactly $epoch.
odd=$(find "$root" -mindepth 1 \( -newermt "@$epoch" -o ! -newermt "@$((epoch - 1))" \))
[[ -z $odd ]] || fail "entries not dated $(date -u -d "@$epoch"): $odd"

crlf_text() {
  [[ -s $1 ]] || fail "$1 is empty"
  [[ $(tail -c 2 "$1" | od -An -c | tr -d ' ') == '\r\n' ]] || fail "$1 does not end in CR LF"
  if grep -q $'[^\r]$' "$1" || grep -q $'^$' "$1"; then
    fail "$1 has lines that do not end in CR LF"
  fi
}
crlf_text "$root/LICENSE"
cmp -s <(tr -d '\r' <"$root/LICENSE") "$source/LICENSE" || fail "LICENSE is not the licence"
text=$root/bin/varlok.txt
crlf_text "$text"
grep -q $'^NAME\r$' "$text" || fail "varlok.txt has no NAME section"
grep -q "^varlok $version  *$(release_date "$source" "$version")  *VARLOK(1)"$'\r$' "$text" ||
  fail "varlok.txt does not end with version $version and its date"
grep -q $'[\b]' "$text" && fail "varlok.txt keeps overstruck letters"
grep -q '^\.' "$text" && fail "varlok.txt holds troff requests"
echo "windows_zip: $top.zip holds varlok.exe, varlok.txt and LICENSE, the same from every pack"
