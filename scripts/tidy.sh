#!/usr/bin/env bash
# clang-tidy with the project's checks over every file the default build
# compiles (src/, tests/, fuzz/, bench/) and the headers under them.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/default/compile_commands.json ] || cmake --preset default >/dev/null

# Files still being written on other branches, each with the findings it had
# when it was listed here. Nothing else is left out: take a line away once its
# file is clean.
exclude=(
  src/platform/linux/linux_platform.cpp  # performance-no-int-to-ptr: iconv's (iconv_t)-1
  bench/report_bench.cpp                 # clang-analyzer-deadcode.DeadStores: the loop's "_"
)

pattern=$(IFS='|'; echo "${exclude[*]}" | sed 's/\./\\./g')
echo "clang-tidy: leaving out ${exclude[*]}" >&2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -p build/default -j "${TIDY_JOBS:-$(nproc)}" \
  -header-filter="$PWD/(src|tests|fuzz|bench)/" \
  "^$PWD/(?!($pattern)\$)(src|tests|fuzz|bench)/" >"$log" 2>&1 || status=$?
grep -v -e '^[0-9]* warnings\? generated\.$' -e '^Suppressed [0-9]* warnings' \
        -e '^Use -header-filter=' -e '^clang-tidy-[0-9]* ' -e '^Running clang-tidy' "$log" || true
[ "$status" -eq 0 ] && echo "clang-tidy: clean" >&2
exit "$status"
