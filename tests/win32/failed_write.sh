#!/bin/sh
# failed_write.sh VEYRANT_EXE: a report whose write fails half way (the
# process's file size limit stands in for a full disk) exits 1 with a line
# naming the file, and leaves nothing behind: no report, no temporary file.
set -eu
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"
target="Z:$(printf '%s' "$work/out/r.txt" | tr / '\\')"
# Its output goes through a pipe, which the limit does not cut.
(
  status=0
  (
    trap '' XFSZ  # the write fails instead of ending the process
    ulimit -f 2
    exec wine "$exe" --report "$target" </dev/null
  ) 2>&1 || status=$?
  echo "status $status"
) | cat >"$work/stderr"
status=$(sed -n 's/^status //p' "$work/stderr")
fail() { echo "failed_write.sh: $*" >&2; cat "$work/stderr" >&2; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
grep -qF "veyrant: Cannot write \"$target\": " "$work/stderr" ||
  fail "no line naming the file"
left=$(ls -A "$work/out")
[ -z "$left" ] || fail "left behind: $left"
echo "failed_write.sh: exit 1, one line, nothing left behind"
