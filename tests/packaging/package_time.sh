#!/usr/bin/env bash
# Sourced by the package checks: the date of a version's line in NEWS.md,
# and the time every file of a package must carry.

# release_date SOURCE_DIR VERSION  ->  2026-12-24
release_date() {
  sed -n -E "s/^## ${2//./\\.} \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)\$/\1/p" "$1/NEWS.md"
}

# package_time SOURCE_DIR VERSION  ->  seconds since 1970: SOURCE_DATE_EPOCH
# when set; else the time of the last commit when SOURCE_DIR is the top of a
# git work tree; else the release date's midnight, UTC.
package_time() {
  if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
    echo "$SOURCE_DATE_EPOCH"
  elif [[ $(git -C "$1" rev-parse --show-toplevel 2>/dev/null) == "$(realpath "$1")" ]]; then
    git -C "$1" log -1 --format=%ct
  else
    date -u -d "$(release_date "$1" "$2")" +%s
  fi
}
