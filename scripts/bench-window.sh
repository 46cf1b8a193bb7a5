#!/usr/bin/env bash
# Times veyrant from its start until its window shows the report, under a
# private Xvfb: bench-window.sh [RUNS]. Prints medians; asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake --preset default >/dev/null
cmake --build --preset default --target veyrant veyrant-qt veyrant_window_bench >/dev/null
build=build/default

# A display number nobody uses.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

export DISPLAY=":$display"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
"$build/tests/qt/veyrant_window_bench" "$PWD/$build/src/app/veyrant" "${1:-21}"
