#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree under a umask
# that is not the usual 022, has lintian check it (any finding, of
# information level included, fails), unpacks it into a temporary folder
# and checks what a user would get: the project's version everywhere, the
# manual page dated as the version's line in NEWS.md, the copyright file and
# the changelog, every directory rwxr-xr-x, every file dated
# SOURCE_DATE_EPOCH (by default the last commit's time), and a bin/varlok
# that lists the sample index exactly as the build's own binary does.
#
#   tests/packaging/debian_package.sh BUILD_DIR SOURCE_DIR BUILT_VARLOK VERSION
#   VARLOK_LINTIAN_SUPPRESS=TAG,...    lintian tags that this build may show
#
# Registered with CTest as packaging.debian_package.
set -euo pipefail
build=${1:?usage: debian_package.sh BUILD_DIR SOURCE_DIR BUILT_VARLOK VERSION}
source=${2:?}
built=${3:?}
version=${4:?}
sample=$source/examples/murvex.idx

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "debian_package: $*" >&2; exit 1; }
# shellcheck source=tests/packaging/package_time.sh
. "$source/tests/packaging/package_time.sh"

# A private package directory, so parallel runs do not meet. A group-writable
# umask, as for a user with a group of their own: the package's modes must
# not follow it.
umask 002
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$work"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}

[[ $(dpkg-deb -f "$deb" Package) == varlok ]] || fail "package name is not varlok"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] ||
  fail "package version $(dpkg-deb -f "$deb" Version) is not the project's $version"

command -v lintian >/dev/null || fail "lintian is not installed (scripts/deps.sh lintian)"
# lintian leaves files in its temporary folder; here that is inside $work.
# VARLOK_LINTIAN_SUPPRESS: tags (comma-separated) that this build may show.
mkdir "$work/lintian-tmp"
suppress=()
[[ -n ${VARLOK_LINTIAN_SUPPRESS:-} ]] && suppress=(--suppress-tags "$VARLOK_LINTIAN_SUPPRESS")
TMPDIR=$work/lintian-tmp lintian --display-info "${suppress[@]}" "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian failed"; }
if grep -v '^running with root privileges' "$work/lintian.log" >&2; then
  fail "lintian reports the above"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

dpkg-deb -x "$deb" "$work/root"
varlok=$work/root/usr/bin/varlok
[[ -x $varlok ]] || fail "no executable usr/bin/varlok in the package"
doc=$work/root/usr/share/doc/varlok
page=$work/root/usr/share/man/man1/varlok.1.gz
[[ -f $page ]] || fail "no usr/share/man/man1/varlok.1.gz in the package"
cmp -s <(gzip -dc "$page") "$build/varlok.1" || fail "packaged manual page differs from the build's"
release_date=$(release_date "$source" "$version")
[[ -n $release_date ]] || fail "NEWS.md has no line for version $version"
grep -q "^\.TH VARLOK 1 $release_date \"varlok $version\" " <(gzip -dc "$page") ||
  fail "the manual page does not carry version $version and its date $release_date"
[[ $(gzip -dc "$doc/changelog.gz" | head -1) == "varlok ($version) unstable; urgency=medium" ]] ||
  fail "the changelog does not begin with version $version"
grep -qF "Copyright: 2026 the varlok authors" "$doc/copyright" || fail "no copyright line in $doc/copyright"

# Modes and times: from neither the umask nor the time of the build.
epoch=$(package_time "$source" "$version")
dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --numeric-owner --full-time >"$work/contents"
stamp=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
awk -v stamp="$stamp" '$4 " " $5 != stamp || ($1 ~ /^d/ && $1 != "drwxr-xr-x")' \
  "$work/contents" >"$work/odd" || fail "cannot read the package's contents"
[[ ! -s $work/odd ]] || { cat "$work/odd" >&2; fail "entries not rwxr-xr-x or not dated $stamp (above)"; }
readelf -S "$varlok" | grep -q '\.comment' && fail "the packaged binary keeps its .comment section"

# The packaged binary is stripped, so compare behaviour, not bytes.
status=0
"$varlok" -f "$sample" >"$work/packaged.out" 2>"$work/packaged.err" || status=$?
[[ $status -eq 0 ]] || fail "packaged varlok exited with $status: $(cat "$work/packaged.err")"
"$built" -f "$sample" >"$work/built.out" 2>"$work/built.err"
grep -q '^Directory PD1:MSDOS/ARCHIVERS/$' "$work/packaged.out" ||
  fail "packaged varlok printed no listing of the sample index"
diff -u "$work/built.out" "$work/packaged.out" >&2 || fail "packaged varlok lists differently"
diff -u "$work/built.err" "$work/packaged.err" >&2 || fail "packaged varlok reports differently"
echo "debian_package: $(basename "$deb") installs a working varlok"
