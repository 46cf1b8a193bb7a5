#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake --preset default
cmake --build --preset default
ctest --preset default -j "$(nproc)"
scripts/package.sh
