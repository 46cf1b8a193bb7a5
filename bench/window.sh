#!/usr/bin/env bash
# Times veyrant from its start until its window shows the report, under a
# private Xvfb, taking turns with a trivial Qt program that shows a text box:
# bench/window.sh [RUNS]. Prints medians; asserts nothing. veyrant is the
# release build, as users get it; the bench and the text box come with the
# default build (bench/window/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake --preset release >/dev/null
cmake --build --preset release --target veyrant veyrant-qt >/dev/null
cmake --preset default >/dev/null
cmake --build --preset default --target veyrant_window_bench veyrant_trivial_window >/dev/null
build=build/default

scratch=$(mktemp -d)
trap 'sh tests/services/xvfb_server.sh stop "$scratch/xvfb"; rm -rf "$scratch"' EXIT
sh tests/services/xvfb_server.sh start "$scratch/xvfb" 1280x1024x24
DISPLAY=$(cat "$scratch/xvfb/display")
export DISPLAY
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$scratch}"
"$build/bench/window/veyrant_window_bench" "$PWD/build/release/src/app/veyrant" "${1:-21}" \
  "$PWD/$build/bench/window/veyrant_trivial_window"
