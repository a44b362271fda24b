#!/usr/bin/env bash
# Builds the Debian package twice from copies of the sources, as a packager
# would from a release tarball: each copy in a folder of its own with a path
# of another length, one built under umask 002 and one under umask 077, and
# SOURCE_DATE_EPOCH not set. The two packages must be the same to the byte,
# every file dated the release's day in NEWS.md, midnight UTC.
#
#   tests/packaging/reproducible_package.sh SOURCE_DIR VERSION
#
# Registered with CTest as packaging.reproducible_package; the ci test preset
# runs it (each build takes the release preset, whatever the outer build).
set -euo pipefail
source=${1:?usage: reproducible_package.sh SOURCE_DIR VERSION}
version=${2:?}
unset SOURCE_DATE_EPOCH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "reproducible_package: $*" >&2; exit 1; }
# shellcheck source=tests/packaging/package_time.sh
. "$source/tests/packaging/package_time.sh"

# The sources as they stand in the work tree, build trees and git history left out.
copy_sources() {
  mkdir -p "$1"
  if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source" ls-files -z --cached --others --exclude-standard |
      tar -C "$source" --null -T - --ignore-failed-read -cf - 2>/dev/null
  else
    tar -C "$source" --exclude=./build --exclude=./.git -cf - .
  fi | tar -C "$1" -xf -
}

build_package() {
  local dir=$1 mask=$2
  copy_sources "$dir"
  (
    umask "$mask"
    cd "$dir"
    cmake --preset release >"$work/configure-$mask.log" 2>&1 &&
      cmake --build --preset release -j "$(nproc)" >"$work/build-$mask.log" 2>&1 &&
      cd build/release && cpack -G DEB -B "$dir/out" >"$work/cpack-$mask.log" 2>&1
  ) || { cat "$work"/*-"$mask".log >&2; fail "the build under umask $mask failed"; }
}

build_package "$work/one/varlok" 002
build_package "$work/second/copy/of/the/sources" 077
first=$work/one/varlok/out/varlok_${version}_amd64.deb
second=$work/second/copy/of/the/sources/out/varlok_${version}_amd64.deb
[[ -f $first && -f $second ]] || fail "expected varlok_${version}_amd64.deb from both builds"

listing() { dpkg-deb --fsys-tarfile "$1" | TZ=UTC tar -tv --numeric-owner --full-time; }
if ! cmp "$first" "$second" >&2; then
  diff -u <(ar tv "$first") <(ar tv "$second") >&2 || true
  diff -u <(listing "$first") <(listing "$second") >&2 || true
  mkdir "$work/a" "$work/b"
  dpkg-deb -x "$first" "$work/a"
  dpkg-deb -x "$second" "$work/b"
  diff -r "$work/a" "$work/b" >&2 || true
  fail "two builds of the same sources differ (above)"
fi

release_date=$(release_date "$source" "$version")
[[ -n $release_date ]] || fail "NEWS.md has no line for version $version"
stamp="$release_date 00:00:00"
listing "$first" | awk -v stamp="$stamp" '$4 " " $5 != stamp' >"$work/odd"
[[ ! -s $work/odd ]] || { cat "$work/odd" >&2; fail "entries not dated $stamp (above)"; }
echo "reproducible_package: two builds give the same $(basename "$first"), dated $stamp"
