#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test: the
# default build, the same tests under AddressSanitizer and UBSan, the fuzzer
# for a bounded time, and clang-tidy.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake --preset default
cmake --build --preset default
ctest --preset default -j "$(nproc)"

cmake --preset asan
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"

cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz

scripts/tidy.sh
