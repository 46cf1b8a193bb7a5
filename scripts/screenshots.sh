#!/usr/bin/env bash
# Starts Veyrant under a private Xvfb with a window manager and saves
# pictures of its main window, its About box, the window with a note typed
# into it and the question Exit then asks: docs/linux-main.png,
# docs/linux-about.png, docs/linux-edited.png and docs/linux-question.png.
# With "windows": veyrant.exe under Wine, in a fresh prefix that plays
# Windows XP, into docs/windows-*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
system=${1:-linux}
if [ "$system" = windows ]; then
  scripts/deps.sh shots win32
  cmake --preset mingw-i686 >/dev/null
  cmake --build --preset mingw-i686 --target veyrant >/dev/null
  start=(wine "$PWD/build/mingw-i686/src/app/veyrant.exe")
else
  scripts/deps.sh shots
  cmake --preset default >/dev/null
  cmake --build --preset default --target veyrant veyrant-qt >/dev/null
  start=("$PWD/build/default/src/app/veyrant")
fi

scratch=$(mktemp -d)
pids=()
cleanup() {
  if [ "$system" = windows ]; then WINEPREFIX="$scratch/prefix" wineserver -k 2>/dev/null || true; fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  sh tests/services/xvfb_server.sh stop "$scratch/xvfb"
  rm -rf "$scratch"
}
trap cleanup EXIT

sh tests/services/xvfb_server.sh start "$scratch/xvfb" 1024x768x24
DISPLAY=$(cat "$scratch/xvfb/display")
export DISPLAY
# The report lists the environment: the pictures show a plain one, not ours.
plain=(env -i DISPLAY="$DISPLAY" HOME=/home/user USER=user LANG=C.UTF-8 PATH=/usr/bin:/bin)
if [ "$system" = windows ]; then
  # A 32-bit prefix, as the Windows XP look of the pictures needs.
  plain+=(WINEPREFIX="$scratch/prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
  "${plain[@]}" HOME="$scratch" wineboot -i >/dev/null 2>&1
  "${plain[@]}" HOME="$scratch" wine winecfg -v winxp >/dev/null 2>&1
fi
"${plain[@]}" HOME="$scratch" openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

"${plain[@]}" "${start[@]}" >/dev/null 2>&1 &
pids+=($!)
main=$(xdotool search --sync --onlyvisible --name '^Veyrant$' | head -1)
sleep 1
import -window "$main" -frame "docs/$system-main.png"

# Help > About, as a user picks it: a click on the menu, then its one item.
xdotool windowactivate --sync "$main"
xdotool mousemove --window "$main" 45 10 click 1
sleep 0.5
xdotool key Down Return
about=$(xdotool search --sync --onlyvisible --name '^About "Veyrant"$' | head -1)
sleep 1
import -window "$about" -frame "docs/$system-about.png"
xdotool key Return

# A note typed at the top of the report: the caption marks the edit.
xdotool windowactivate --sync "$main"
sleep 0.5
xdotool type --delay 30 "Note: the printer jams since Monday."
xdotool key Return
edited=$(xdotool search --sync --onlyvisible --name '^\*Veyrant$' | head -1)
sleep 1
import -window "$edited" -frame "docs/$system-edited.png"

# Exit with the note unsaved: the question, the only window still called Veyrant.
xdotool key ctrl+q
question=$(xdotool search --sync --onlyvisible --name '^Veyrant$' | head -1)
sleep 1
import -window "$question" -frame "docs/$system-question.png"
xdotool key Escape
echo "docs/$system-main.png docs/$system-about.png docs/$system-edited.png docs/$system-question.png"
