#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test win32
cmake --preset default
cmake --build --preset default
ctest --preset default -j "$(nproc)"
scripts/package.sh
# The Windows build, its tests under Wine.
cmake --preset mingw-i686
cmake --build --preset mingw-i686
ctest --preset mingw-i686 -j "$(nproc)"
