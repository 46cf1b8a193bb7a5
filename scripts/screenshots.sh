#!/usr/bin/env bash
# Starts Veyrant under a private Xvfb with a window manager and saves
# pictures of its main window and its About box: docs/linux-main.png and
# docs/linux-about.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh shots
cmake --preset default >/dev/null
cmake --build --preset default --target veyrant veyrant-qt >/dev/null
exe="$PWD/build/default/src/app/veyrant"

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"
# The report lists the environment: the pictures show a plain one, not ours.
plain=(env -i DISPLAY="$DISPLAY" HOME=/home/user USER=user LANG=C.UTF-8 PATH=/usr/bin:/bin)
"${plain[@]}" HOME="$scratch" openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

"${plain[@]}" "$exe" >/dev/null 2>&1 &
pids+=($!)
main=$(xdotool search --sync --onlyvisible --name '^Veyrant$' | head -1)
sleep 1
import -window "$main" -frame docs/linux-main.png

# Help > About, as a user picks it: a click on the menu, then its one item.
xdotool windowactivate --sync "$main"
xdotool mousemove --window "$main" 45 10 click 1
sleep 0.5
xdotool key Down Return
about=$(xdotool search --sync --onlyvisible --name '^About "Veyrant"$' | head -1)
sleep 1
import -window "$about" -frame docs/linux-about.png
xdotool key Return
echo "docs/linux-main.png docs/linux-about.png"
