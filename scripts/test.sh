#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test: the
# Debian package, the Windows build under Wine, the tests under
# AddressSanitizer and UBSan, the fuzzer for a bounded time, clang-tidy, and
# last the default build's tests, whose summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test win32
cmake --preset default
cmake --build --preset default

scripts/package.sh

# The Windows build, its tests under Wine.
cmake --preset mingw-i686
cmake --build --preset mingw-i686
ctest --preset mingw-i686 -j "$(nproc)"

cmake --preset asan
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"

cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz

scripts/tidy.sh

ctest --preset default -j "$(nproc)"
