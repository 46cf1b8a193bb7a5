#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test: the
# Debian package, the Windows builds under Wine, the tests under
# AddressSanitizer and UBSan, the fuzzer for a bounded time, clang-tidy, and
# last the default build's tests, whose summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test win32
cmake --preset default
cmake --build --preset default

scripts/package.sh

# The Windows builds, their tests under Wine: the 32-bit one in a 32-bit
# and a 64-bit prefix, then the 64-bit one, whose archive ships the 32-bit
# program beside its own.
cmake --preset mingw-i686
cmake --build --preset mingw-i686
ctest --preset mingw-i686 -j "$(nproc)"
cmake --preset mingw-x86_64
cmake --build --preset mingw-x86_64
ctest --preset mingw-x86_64 -j "$(nproc)"

cmake --preset asan
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"

cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz

scripts/tidy.sh

ctest --preset default -j "$(nproc)"
