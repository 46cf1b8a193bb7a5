#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian and desktop-file-validate,
# and runs the packaged veyrant --report. In CI (CI=true) the package is
# installed with apt, as a user would; elsewhere it is unpacked into a
# temporary folder so the machine is left as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
cmake --preset package >/dev/null
cmake --build --preset package
# The file name carries the project's version: take it from what CPack made
# (an absolute path, as apt wants a path to install a file).
deb=$(cpack --preset package | sed -n 's|^CPack: - package: \(.*\) generated\.$|\1|p')
test -f "$deb"

# lintian's errors fail the check; its warnings and notes are shown.
lintian --tag-display-limit 0 --fail-on error "$deb"
desktop-file-validate data/veyrant.desktop
# The window on a Wayland desktop needs Qt's Wayland plugin.
dpkg-deb -f "$deb" Recommends | grep -qw qt6-wayland ||
  { echo "package: it does not recommend qt6-wayland" >&2; exit 1; }
dpkg-deb -f "$deb" Depends | grep -qw libwayland-client0 ||
  { echo "package: it does not depend on libwayland-client0" >&2; exit 1; }

if [ "${CI:-}" = true ]; then
  sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
  veyrant=/usr/bin/veyrant
  how=installed
else
  root=$(mktemp -d); trap 'rm -rf "$root"' EXIT
  dpkg-deb -x "$deb" "$root"
  veyrant=$root/usr/bin/veyrant
  how=unpacked
fi
report=$("$veyrant" --report | tr -d '\r')
# Every section of the packaged schema, which the build wrote from the section table.
schema=$(dirname "$veyrant")/../share/veyrant/report.schema.json
headers=$(sed -n 's/.*"name": {"const": "\(.*\)"}}}.*/[\1]/p' "$schema")
[ -n "$headers" ] || { echo "package: no sections in $schema" >&2; exit 1; }
while IFS= read -r header; do
  grep -qxF "$header" <<<"$report" || { echo "package: no $header in the $how program's report" >&2; exit 1; }
done <<<"$headers"
grep -q "^Computer Name = $(hostname)$" <<<"$report" || { echo "package: wrong computer name" >&2; exit 1; }
echo "package: $deb $how and its report is whole"
