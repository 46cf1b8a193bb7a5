#!/usr/bin/env bash
# Times `veyrant --report` beside other system-information tools from Debian
# and beside a floor (a C++ program of its own that prints one line, built
# here with the release build's options, that first loads the libraries
# veyrant loads in that environment), in four environments:
#   C locale, no display, no CUPS server;
#   German locale and an X display with one other client, as desktops have;
#   an X display with veyrant its only client (the server resets after it);
#   a local CUPS server with three queues;
# then the scaling series (CUPS queues, mounted tmpfs, environment size),
# each beside the floor, and each environment's peak memory. hyperfine runs
# in each environment and starts every timed program itself. Prints medians;
# asserts nothing.
# Usage: bench/compare.sh [path/to/veyrant] [--no-peers]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
veyrant=${1:-build/release/src/app/veyrant}
peers=1
[ "${2:-}" = --no-peers ] && peers=0
scripts/deps.sh bench test
if [ ! -x "$veyrant" ]; then
  cmake --preset release >/dev/null && cmake --build --preset release >/dev/null
fi
veyrant=$(realpath "$veyrant")

scratch=$(mktemp -d /tmp/veyrant-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for d in "$scratch"/cups*; do [ -d "$d" ] && sh tests/services/cups_server.sh stop "$d"; done
  for d in "$scratch"/x1 "$scratch"/x2; do [ -d "$d" ] && sh tests/services/xvfb_server.sh stop "$d"; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# The floor, compiled and linked as the release build makes veyrant
# (CMakeLists.txt and src/app/CMakeLists.txt).
c++ -std=c++20 -O3 -fno-plt bench/floor.cpp -o "$scratch/floor" \
  -static-libstdc++ -static-libgcc -Wl,-O1,--as-needed $(pkg-config --cflags --libs blkid) -ldl
floor=$scratch/floor

# late_libraries ENV: the libraries veyrant opens at run time there (its
# helpers' too), less those the floor links; the floor is given them to load.
late_libraries() {
  $1 strace -f -qq -e trace=openat -e status=successful -o "$scratch/opened" \
    "$veyrant" --report >/dev/null 2>&1
  local linked
  linked=$(ldd "$floor" | grep -oE '/[^ ]+' | xargs -r realpath)
  grep -oE '"[^"]+\.so(\.[0-9]+)*"' "$scratch/opened" | tr -d '"' | sort -u |
    while read -r lib; do
      grep -qxF "$(realpath "$lib")" <<<"$linked" || echo "$lib"
    done | tr '\n' ' '
}

sh tests/services/make_locales.sh "$scratch/locales" >/dev/null 2>&1
# A display with one other client holding its connection, like any desktop.
sh tests/services/xvfb_server.sh start "$scratch/x1" 1920x1080x24
display1=$(cat "$scratch/x1/display")
DISPLAY=$display1 xprop -root -spy >/dev/null 2>&1 &
pids+=($!)
# A bare server that starts over after its last client, as Xvfb in CI does.
sh tests/services/xvfb_server.sh start "$scratch/x2" 1920x1080x24 -reset
display2=$(cat "$scratch/x2/display")
sh tests/services/cups_server.sh start "$scratch/cups3" 3 >/dev/null 2>&1
cups3=$(cat "$scratch/cups3/socket")

# hwinfo lives in /usr/sbin.
base=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=$HOME)
declare -A envs=(
  [c]="${base[*]} LC_ALL=C"
  [de_x]="${base[*]} LOCPATH=$scratch/locales LC_ALL=de_DE.UTF-8 DISPLAY=$display1"
  [bare_x]="${base[*]} LC_ALL=C DISPLAY=$display2"
  [cups3]="${base[*]} LC_ALL=C CUPS_SERVER=$cups3"
)
names=(c de_x bare_x cups3)
declare -A loads=()
for name in "${names[@]}"; do loads[$name]=$(late_libraries "${envs[$name]}"); done
declare -A titles=(
  [c]="C locale, no display, no CUPS"
  [de_x]="German locale, X display with one other client"
  [bare_x]="X display, veyrant its only client"
  [cups3]="local CUPS server, 3 queues"
)

# median_ms JSON NAME: the median of one command of a hyperfine export.
median_ms() {
  python3 - "$1" "$2" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    if r["command"] == sys.argv[2]:
        print("%.2f" % (r["median"] * 1000))
PY
}

# Veyrant and the floor side by side, many runs; the peers ten runs each.
peer_commands=(
  "neofetch|neofetch --stdout"
  "neofetch (no GPU)|neofetch --stdout --disable gpu"
  "inxi|inxi -SMCDGANPRIxx -c0"
  "hardinfo (list only)|hardinfo -r -f text -m computer.so -m devices.so -m network.so"
  "lshw|lshw -short"
  "hwinfo|hwinfo --short"
)
echo "## veyrant --report in four environments (medians, ms)"
printf '%-48s %9s %7s %8s %9s' environment veyrant floor 'x floor' 'peak MB'
[ $peers = 1 ] && for c in "${peer_commands[@]}"; do printf ' %14s' "${c%%|*}"; done
echo
for name in "${names[@]}"; do
  e=${envs[$name]}
  # A server without other clients starts over after each one leaves, and a
  # client that comes during that waits for it: each run there gets the
  # idle server a single report meets (the back-to-back figure follows).
  pause=()
  [ "$name" = bare_x ] && pause=(--prepare "sleep 0.3")
  # $e starts hyperfine, so each timed run is the program alone, not `env`
  # before it (half a millisecond here).
  $e hyperfine -N --warmup 20 --runs 200 "${pause[@]}" --export-json "$scratch/$name.json" \
    -n veyrant "$veyrant --report" -n floor "$floor ${loads[$name]}" >/dev/null 2>&1
  v=$(median_ms "$scratch/$name.json" veyrant)
  f=$(median_ms "$scratch/$name.json" floor)
  kb=$($e /usr/bin/time -f %M "$veyrant" --report 2>&1 >/dev/null | tail -1)
  printf '%-48s %9s %7s %8.1f %9.1f' "${titles[$name]}" "$v" "$f" \
    "$(echo "$v / $f" | bc -l)" "$(echo "$kb / 1024" | bc -l)"
  if [ $peers = 1 ]; then
    args=()
    for c in "${peer_commands[@]}"; do args+=(-n "${c%%|*}" "${c#*|}"); done
    $e hyperfine -N --warmup 1 --runs 10 --ignore-failure --export-json "$scratch/$name.peers.json" \
      "${args[@]}" >/dev/null 2>&1 || true
    for c in "${peer_commands[@]}"; do
      printf ' %14s' "$(median_ms "$scratch/$name.peers.json" "${c%%|*}")"
    done
  fi
  echo
done

echo "The floor loads what veyrant loads beyond the libraries both link:"
for name in "${names[@]}"; do
  libs=$(for lib in ${loads[$name]}; do basename "$lib"; done | tr '\n' ' ')
  printf '  %-46s %s\n' "${titles[$name]}:" "${libs:-nothing}"
done

e=${envs[bare_x]}
$e hyperfine -N --warmup 5 --runs 50 --export-json "$scratch/back.json" \
  -n veyrant "$veyrant --report" >/dev/null 2>&1
echo "X display, veyrant its only client, reports back to back: $(median_ms "$scratch/back.json" veyrant) ms"

# series NAME ITEM COUNT... : one hyperfine per count, veyrant and the floor
# from series_command COUNT; prints each median (veyrant/floor) and
# veyrant's cost per item, and the floor's.
series() {
  local title=$1 item=$2
  shift 2
  local first="" firstFloor="" firstCount="" last="" lastFloor="" lastCount=""
  printf '%-22s' "$title"
  for n in "$@"; do
    series_command "$n" >/dev/null 2>&1
    local m f
    m=$(median_ms "$scratch/series.json" veyrant)
    f=$(median_ms "$scratch/series.json" floor)
    printf ' %6s=%-13s' "$n" "$m/$f"
    [ -z "$first" ] && { first=$m; firstFloor=$f; firstCount=$n; }
    last=$m
    lastFloor=$f
    lastCount=$n
  done
  printf '  %.4f ms per %s (floor %.4f)\n' "$(echo "($last - $first) / ($lastCount - $firstCount)" | bc -l)" \
    "$item" "$(echo "($lastFloor - $firstFloor) / ($lastCount - $firstCount)" | bc -l)"
}

echo
echo "## scaling series (medians, ms, veyrant/floor, C locale, no display)"
series_command() {
  local dir=$scratch/cups-q$1
  sh tests/services/cups_server.sh start "$dir" "$1" >/dev/null 2>&1
  local e="${base[*]} LC_ALL=C CUPS_SERVER=$(cat "$dir/socket")"
  $e hyperfine -N --warmup 10 --runs 100 --export-json "$scratch/series.json" \
    -n veyrant "$veyrant --report" -n floor "$floor ${loads[cups3]}"
  sh tests/services/cups_server.sh stop "$dir"
}
series "CUPS queues" queue 0 50 200

if [ "$(id -u)" -eq 0 ]; then
  series_command() {
    unshare -m sh -c '
      mount --make-rprivate /
      i=0
      while [ $i -lt "$1" ]; do
        mkdir -p "$2/m/$i" && mount -t tmpfs -o size=1m tmpfs "$2/m/$i"; i=$((i + 1))
      done
      $3 LC_ALL=C hyperfine -N --warmup 10 --runs 100 --export-json "$2/series.json" \
        -n veyrant "$4 --report" -n floor "$5"' \
      sh "$1" "$scratch" "${base[*]}" "$veyrant" "$floor"
  }
  series "tmpfs mounts" mount 0 50 200
fi

series_command() {
  local vars=()
  for ((i = 0; i < $1; i++)); do vars+=("VEYRANT_BENCH_$i=value $i"); done
  env -i PATH=/usr/bin:/bin LC_ALL=C "${vars[@]}" \
    hyperfine -N --warmup 5 --runs 50 --export-json "$scratch/series.json" \
    -n veyrant "$veyrant --report" -n floor "$floor"
}
series "environment strings" string 10 1000 10000 40000
