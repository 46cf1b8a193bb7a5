#!/usr/bin/env bash
# Starts veyrant.exe under Wine on a private Xvfb with a window manager and
# saves pictures of its main window and its About box:
# docs/windows-main.png and docs/windows-about.png. The Wine prefix is a
# fresh one that plays Windows XP, the program's first home.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh shots win32
cmake --preset mingw-i686 >/dev/null
cmake --build --preset mingw-i686 --target veyrant >/dev/null
exe="$PWD/build/mingw-i686/src/app/veyrant.exe"

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
scratch=$(mktemp -d)
pids=()
# The report lists the environment: the pictures show a plain one, not ours.
plain=(env -i DISPLAY=":$display" HOME="$scratch" USER=user LANG=C.UTF-8 PATH=/usr/bin:/bin
       WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
cleanup() {
  "${plain[@]}" wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"
"${plain[@]}" openbox >/dev/null 2>&1 &
pids+=($!)
"${plain[@]}" wineboot -i >/dev/null 2>&1
"${plain[@]}" wine winecfg -v winxp >/dev/null 2>&1

"${plain[@]}" wine "$exe" >/dev/null 2>&1 &
pids+=($!)
main=$(xdotool search --sync --onlyvisible --name '^Veyrant$' | head -1)
sleep 1
import -window "$main" -frame docs/windows-main.png

# Help > About, as a user picks it: a click on the menu, then its one item.
xdotool windowactivate --sync "$main"
xdotool mousemove --window "$main" 45 10 click 1
sleep 0.5
xdotool key Down Return
about=$(xdotool search --sync --onlyvisible --name '^About "Veyrant"$' | head -1)
sleep 1
import -window "$about" -frame docs/windows-about.png
xdotool key Escape
echo "docs/windows-main.png docs/windows-about.png"
