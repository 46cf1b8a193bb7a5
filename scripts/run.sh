#!/usr/bin/env bash
# Installs what Veyrant needs, builds it and runs it: the window when a
# display is reachable, otherwise the report on standard output. Standard
# output is the program's alone: what comes before goes to standard error,
# and the build's messages only when it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
log=$(mktemp)
if ! { cmake --preset release && cmake --build --preset release; } >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "run.sh: the build failed" >&2
  exit 1
fi
rm -f "$log"
exec build/release/src/app/veyrant "$@"
