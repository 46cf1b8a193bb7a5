#!/bin/sh
# Builds veyrant-<version>-win32.zip from this build, unpacks it and runs the
# veyrant.exe inside under Wine: the archive must hold a working program.
# Usage: check_zip.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
zip="$out/veyrant-$version-win32.zip"
test -f "$zip"
names=$(python3 -c 'import sys, zipfile; print(" ".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip")
[ "$names" = "README.txt veyrant.exe" ] || { echo "the archive holds: $names" >&2; exit 1; }
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$out/unpacked"
wine "$out/unpacked/veyrant.exe" --report > "$out/report.txt"
head -c 11 "$out/report.txt" | grep -q '^\[General\]' || { echo "no report from the archive's veyrant.exe" >&2; exit 1; }
grep -q '^\[Printers\]' "$out/report.txt"
wine "$out/unpacked/veyrant.exe" --version | tr -d '\r' | grep -qx "Veyrant $version"

# The script options of the same program.
exe="$out/unpacked/veyrant.exe"
wine "$exe" --report --format json > "$out/report.json"
python3 -c 'import json, sys; d = json.load(open(sys.argv[1], encoding="utf-8")); assert [s["name"] for s in d["sections"]][:2] == ["General", "System"]' "$out/report.json"
host=$(wine "$exe" --report | tr -d '\r' | sed -n 's/^Computer Name = //p')
wine "$exe" --report --redact > "$out/redacted.txt"
if [ -n "$host" ] && grep -qF "Computer Name = $host" "$out/redacted.txt"; then
  echo "--redact left the computer name in" >&2; exit 1
fi
wine "$exe" --report "$(winepath -w "$out/a.txt")"
wine "$exe" --report "$(winepath -w "$out/b.txt")"
wine "$exe" --compare "$(winepath -w "$out/a.txt")" "$(winepath -w "$out/b.txt")" > "$out/diff.txt" ||
  { echo "--compare of two reports in a row found: $(cat "$out/diff.txt")" >&2; exit 1; }
echo "$zip holds a working veyrant.exe"
