#!/usr/bin/env bash
# Checks that the manual page renders without a single warning, under both
# formatters people use: mandoc's strictest lint and groff with all warnings.
#
#   tests/packaging/manual_lint.sh build/ci/varlok.1
#
# Registered with CTest as packaging.manual_lint.
set -uo pipefail
page=${1:?usage: manual_lint.sh PAGE}
[[ -r $page ]] || { echo "manual_lint: cannot read $page" >&2; exit 1; }
status=0

# -Wall lists style hints too; any line of output is a finding.
if ! out=$(mandoc -Tlint -Wall "$page" 2>&1) || [[ -n $out ]]; then
  printf 'mandoc -Tlint found:\n%s\n' "$out" >&2
  status=1
fi

# groff reports warnings on standard error; the rendering itself is dropped.
if ! out=$(groff -ww -man -Tutf8 -z "$page" 2>&1) || [[ -n $out ]]; then
  printf 'groff -ww -man found:\n%s\n' "$out" >&2
  status=1
fi

# A page that renders silently but lost its sections would still pass above.
rendered=$(mandoc -Tascii "$page" | sed "s/.\x08//g")
for section in NAME SYNOPSIS DESCRIPTION OPTIONS OPERANDS ENVIRONMENT "INDEX FORMAT" \
  "LISTING LAYOUT" "PATTERN SYNTAX" "EXIT STATUS" "IMPLEMENTATION NOTES" EXAMPLES COPYRIGHT; do
  grep -qx "$section" <<<"$rendered" || { echo "manual_lint: no section $section" >&2; status=1; }
done
exit $status
