#!/usr/bin/env bash
# clang-tidy with the project's checks over every file the default build
# compiles (src/, tests/, fuzz/, bench/) and the headers under them.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in run-clang-tidy clang-tidy clang-format; do
  command -v "$tool" >/dev/null ||
    { echo "tidy.sh: $tool is not installed (scripts/deps.sh test installs it)" >&2; exit 2; }
done
[ -f build/default/compile_commands.json ] || cmake --preset default >/dev/null

# Files left out of the check, each with its reason; none at present.
exclude=(/dev/null)

pattern=$(IFS='|'; echo "${exclude[*]}" | sed 's/\./\\./g')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -p build/default -j "${TIDY_JOBS:-$(nproc)}" \
  -header-filter="$PWD/(src|tests|fuzz|bench)/" \
  "^$PWD/(?!($pattern)\$)(src|tests|fuzz|bench)/" >"$log" 2>&1 || status=$?
grep -v -e '^[0-9]* warnings\? generated\.$' -e '^Suppressed [0-9]* warnings' \
        -e '^Use -header-filter=' -e '^clang-tidy-[0-9]* ' -e '^Running clang-tidy' "$log" || true
[ "$status" -eq 0 ] && echo "clang-tidy: clean" >&2

# The layout of every source, as .clang-format has it.
if ! git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror; then
  echo "clang-format: run clang-format -i on the files above" >&2
  status=1
fi
exit "$status"
