#!/bin/sh
# The Windows download, checked as a user meets it under Wine.
#   check_zip.sh archive BUILD_DIR VERSION: builds veyrant-<version>-windows.zip
#     from the 64-bit build, unpacks it and runs both programs inside it.
#   check_zip.sh exe EXE VERSION: the same checks of one built veyrant.exe.
# Each program must tell the machine of the prefix it runs in: its
# processor and its own program folders, whichever bitness the program is.
set -eu
mode=$1
version=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# What the prefix is: Wine tells a 32-bit program of a 64-bit prefix
# through PROCESSOR_ARCHITEW6432, as Windows does.
arch=$(wine cmd /c 'echo %PROCESSOR_ARCHITEW6432%;%PROCESSOR_ARCHITECTURE%' | tr -d '\r')
case "$arch" in
  AMD64\;*|*\;AMD64) processor=8664; programs='C:\Program Files'
    [ "$(uname -m)" = x86_64 ] || { echo "a 64-bit prefix on a $(uname -m) host" >&2; exit 1; } ;;
  *\;x86) processor=586; programs='C:\Program Files' ;;
  *) echo "unknown prefix architecture: $arch" >&2; exit 1 ;;
esac
[ -d "$WINEPREFIX/drive_c/Program Files/Common Files" ] ||
  { echo "the prefix has no Program Files\\Common Files" >&2; exit 1; }

check() {  # check EXE NAME
  exe=$1
  name=$2
  wine "$exe" --report > "$out/report.txt"
  head -c 11 "$out/report.txt" | grep -q '^\[General\]' || { echo "no report from $name" >&2; exit 1; }
  grep -q '^\[Printers\]' "$out/report.txt"
  wine "$exe" --version | tr -d '\r' | grep -qx "Veyrant $version"
  tr -d '\r' < "$out/report.txt" > "$out/report.lf"
  for line in "Processor type = $processor" "PROGRAM FILES Directory = $programs" \
              "COMMON FILES Directory = $programs\\Common Files"; do
    grep -qxF "$line" "$out/report.lf" ||
      { echo "$name in a $arch prefix: no line \"$line\" but:" >&2
        grep -E '^(Processor type|PROGRAM FILES|COMMON FILES)' "$out/report.lf" >&2; exit 1; }
  done

  # The script options of the same program.
  wine "$exe" --report --format json > "$out/report.json"
  python3 -c 'import json, sys; d = json.load(open(sys.argv[1], encoding="utf-8")); assert [s["name"] for s in d["sections"]][:2] == ["General", "System"]' "$out/report.json"
  host=$(sed -n 's/^Computer Name = //p' "$out/report.lf")
  wine "$exe" --report --redact > "$out/redacted.txt"
  if [ -n "$host" ] && grep -qF "Computer Name = $host" "$out/redacted.txt"; then
    echo "$name: --redact left the computer name in" >&2; exit 1
  fi
  wine "$exe" --report "$(winepath -w "$out/a.txt")"
  wine "$exe" --report "$(winepath -w "$out/b.txt")"
  wine "$exe" --compare "$(winepath -w "$out/a.txt")" "$(winepath -w "$out/b.txt")" > "$out/diff.txt" ||
    { echo "$name: --compare of two reports in a row found: $(cat "$out/diff.txt")" >&2; exit 1; }
}

case "$mode" in
  exe)
    check "$2" "$(basename "$2")"
    echo "$2 works" ;;
  archive)
    build=$2
    cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
    zip="$out/veyrant-$version-windows.zip"
    test -f "$zip"
    names=$(python3 -c 'import sys, zipfile; print(" ".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip")
    [ "$names" = "README.txt veyrant-32.exe veyrant.exe" ] || { echo "the archive holds: $names" >&2; exit 1; }
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$out/unpacked"
    # Each is the bitness its name promises.
    python3 - "$out/unpacked" <<'PY'
import struct, sys
for name, machine in (("veyrant.exe", 0x8664), ("veyrant-32.exe", 0x14C)):
    data = open(f"{sys.argv[1]}/{name}", "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    found = struct.unpack_from("<H", data, pe + 4)[0]
    assert found == machine, f"{name}: machine {found:#x}"
    characteristics = struct.unpack_from("<H", data, pe + 22)[0]
    assert characteristics & 0x20, f"{name} is not large-address-aware"
PY
    check "$out/unpacked/veyrant.exe" veyrant.exe
    check "$out/unpacked/veyrant-32.exe" veyrant-32.exe
    echo "$zip holds a working veyrant.exe and veyrant-32.exe" ;;
  *) echo "usage: check_zip.sh archive BUILD_DIR VERSION | exe EXE VERSION" >&2; exit 2 ;;
esac
