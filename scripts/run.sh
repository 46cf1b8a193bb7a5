#!/usr/bin/env bash
# Installs what Veyrant needs, builds it and runs it: the window when a
# display is reachable, otherwise the report on standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
exec build/release/src/app/veyrant "$@"
