#!/usr/bin/env bash
# Times `veyrant --report` beside other system-information tools from Debian
# with hyperfine, and prints each tool's median and its ratio to Veyrant's.
# Usage: bench/compare.sh [path/to/veyrant]   (default: the release build)
# Only the timings are looked at; every tool's output goes to /dev/null.
set -euo pipefail
cd "$(dirname "$0")/.."
veyrant=${1:-build/release/src/app/veyrant}
scripts/deps.sh bench
if [ ! -x "$veyrant" ]; then
  cmake --preset release >/dev/null && cmake --build --preset release >/dev/null
fi

# Each peer asked for about as much as Veyrant's sections cover.
commands=(
  "veyrant|$veyrant --report"
  "neofetch|neofetch --stdout"
  "neofetch (no GPU)|neofetch --stdout --disable gpu"
  "inxi|inxi -SMCDGANPRIxx -c0"
  "hardinfo|hardinfo -r -f text"
  "lshw|lshw -short"
  "hwinfo|hwinfo --short"
)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
args=()
for c in "${commands[@]}"; do args+=(-n "${c%%|*}" "${c#*|}"); done
# Ten runs each: the slow peers take seconds a run.
hyperfine -N --warmup 1 --runs 10 --ignore-failure --export-json "$out/times.json" \
  "${args[@]}" >/dev/null 2>&1 || true

python3 - "$out/times.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = next(r["median"] for r in results if r["command"] == "veyrant")
print(f"{'tool':<20} {'median ms':>10} {'x veyrant':>10}")
for r in results:
    print(f"{r['command']:<20} {r['median']*1000:>10.1f} {r['median']/base:>10.1f}")
PY
