#!/usr/bin/env bash
# Times `veyrant --report` against a floor and against the other
# system-information tools, all started by the benchmark's own runner
# (bench/runner.cpp) and interleaved round by round, the first program
# rotated each round and every other round run backwards, with the same
# treatment for every program:
#   C locale, no display, no CUPS server;
#   German locale and an X display with one other client, as desktops have;
#   an X display with no other client (the server starts over after each
#     last client), each run after a pause and, apart, back to back;
#   a CUPS server of the tests' own with three queues;
# then the scaling series (CUPS queues, mounted tmpfs, environment size),
# each with veyrant, the floor and the reading floor interleaved; and each
# program's peak memory, its whole process tree followed. The floor
# (bench/floor.cpp) prints one line after loading what veyrant loads in that
# environment beyond what both link; the reading floor of the series also
# reads the mount table, statvfs's each mount and writes the environment
# out. In the C locale and in German with a display, veyrant --report
# --details runs beside the plain report. Prints Markdown tables
# (bench/tables.py); asserts nothing.
#
# Usage: bench/compare.sh [OPTIONS] [path/to/veyrant]
#   --quick          fewer rounds and no peers, to try it
#   --no-peers       veyrant and the floor only
#   --rounds N       rounds in each environment (default 60; --quick 15)
#   --peers-dir DIR  fastfetch's release archive (default ../shared/peers
#                    beside the checkout); fastfetch is left out without it
#   --wine           also veyrant.exe --report under Wine against a floor of
#                    its own (installs what the Windows builds need)
#   --results FILE   the raw records (default build/bench/results.tsv)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

quick=0
peers=1
wine=0
rounds=""
peers_dir=$root/../shared/peers
results=$root/build/bench/results.tsv
prefix=$root/build/bench/wine-win32  # the Wine prefix of --wine
veyrant=""
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 peers=0 ;;
    --no-peers) peers=0 ;;
    --wine) wine=1 ;;
    --rounds) rounds=$2; shift ;;
    --peers-dir) peers_dir=$2; shift ;;
    --results) results=$2; shift ;;
    -*) echo "compare.sh: unknown option $1" >&2; exit 2 ;;
    *) veyrant=$1 ;;
  esac
  shift
done
if [ $quick = 1 ]; then
  rounds=${rounds:-15} series_rounds=30 memory_runs=1
else
  rounds=${rounds:-60} series_rounds=200 memory_runs=3
fi
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6  # a shared machine

groups=(bench)
[ $wine = 1 ] && groups+=(win32)
scripts/deps.sh "${groups[@]}"

# The release build, and the runner and the floor with the release options.
say() { echo "compare.sh: $*" >&2; }
say "building the release veyrant, the floor and the runner"
cmake --preset release >/dev/null
targets=(veyrant_floor veyrant_bench_runner)
[ -z "$veyrant" ] && targets+=(veyrant)
cmake --build --preset release -j "$jobs" --target "${targets[@]}" >/dev/null
veyrant=$(realpath "${veyrant:-build/release/src/app/veyrant}")
floor=$root/build/release/bench/veyrant_floor
runner=$root/build/release/bench/veyrant_bench_runner

# fastfetch, built from its release archive when that is there.
fastfetch=""
if [ $peers = 1 ]; then
  archive=$(printf '%s\n' "$peers_dir"/fastfetch-*.tar.gz | sort -V | tail -1)
  if [ ! -f "$archive" ]; then
    say "no fastfetch archive in $peers_dir: fastfetch left out"
  else
    name=$(basename "$archive" .tar.gz)
    built=$root/build/peers/$name-build/fastfetch
    if [ ! -x "$built" ]; then
      say "building $name"
      rm -rf "$root/build/peers/$name" "$root/build/peers/$name-build"
      mkdir -p "$root/build/peers"
      if tar xzf "$archive" -C "$root/build/peers" &&
        cmake -S "$root/build/peers/$name" -B "$root/build/peers/$name-build" -G Ninja \
          -DCMAKE_BUILD_TYPE=Release >"$root/build/peers/$name.log" 2>&1 &&
        ninja -C "$root/build/peers/$name-build" -j "$jobs" fastfetch \
          >>"$root/build/peers/$name.log" 2>&1; then
        :
      else
        say "$name did not build (build/peers/$name.log): fastfetch left out"
      fi
    fi
    [ -x "$built" ] && fastfetch=$built
  fi
fi

scratch=$(mktemp -d /tmp/veyrant-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # Gone before the folders go: a folder mounted on in a namespace still
  # held cannot be removed.
  wait 2>/dev/null || true
  for d in "$scratch"/cups*; do [ -d "$d" ] && sh tests/services/cups_server.sh stop "$d"; done
  for d in "$scratch"/x1 "$scratch"/x2; do [ -d "$d" ] && sh tests/services/xvfb_server.sh stop "$d"; done
  [ $wine = 1 ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

mkdir -p "$(dirname "$results")" "$scratch/home"
: >"$results"
record() { local IFS=$'\t'; echo "$*" >>"$results"; }
# shellcheck disable=SC1091 # the system's own
record machine "$(nproc) cores" "$(uname -sr)" \
  "$(. /etc/os-release && echo "$PRETTY_NAME")" "$(git rev-parse --short HEAD)"

sh tests/services/make_locales.sh build/bench/locales >/dev/null 2>&1
# A display with one other client holding its connection, like any desktop.
sh tests/services/xvfb_server.sh start "$scratch/x1" 1920x1080x24
display1=$(cat "$scratch/x1/display")
DISPLAY=$display1 xprop -root -spy >/dev/null 2>&1 &
pids+=($!)
# A bare server that starts over after its last client, as a kiosk's does.
sh tests/services/xvfb_server.sh start "$scratch/x2" 1920x1080x24 -reset
display2=$(cat "$scratch/x2/display")
sh tests/services/cups_server.sh start "$scratch/cups3" 3 >/dev/null 2>&1
cups3=$(cat "$scratch/cups3/socket")

# Every program gets exactly this environment (hwinfo lives in /usr/sbin).
base=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$scratch/home")
c_env=("${base[@]}" LC_ALL=C)
de_x_env=("${base[@]}" LOCPATH="$root/build/bench/locales" LC_ALL=de_DE.UTF-8 DISPLAY="$display1")
bare_x_env=("${base[@]}" LC_ALL=C DISPLAY="$display2")
cups3_env=("${base[@]}" LC_ALL=C CUPS_SERVER="$cups3")

peer_lines=()
if [ $peers = 1 ]; then
  if [ -n "$fastfetch" ]; then
    peer_lines+=("fastfetch	$fastfetch	--pipe"
                 "fastfetch (no GPU)	$fastfetch	--pipe	--structure-disabled	gpu")
  fi
  peer_lines+=("neofetch	neofetch	--stdout"
               "neofetch (no GPU)	neofetch	--stdout	--disable	gpu"
               "screenfetch	screenfetch	-n	-N"
               "inxi	inxi	-SMCDGANPRIxx	-c0"
               "hardinfo (list only)	hardinfo	-r	-f	text	-m	computer.so	-m	devices.so	-m	network.so"
               "lshw	lshw	-short"
               "hwinfo	hwinfo	--short")
fi

# floor_libraries LABEL ENV...: the libraries veyrant's processes had
# mapped there that the floor's had not, for the floor to load.
floor_libraries() {
  local label=$1
  shift
  "$@" "$runner" libraries "$veyrant" --report >"$scratch/$label.veyrant.libs" 2>/dev/null || true
  "$@" "$runner" libraries "$floor" >"$scratch/$label.floor.libs" 2>/dev/null
  local extra
  extra=$(comm -23 <(sort "$scratch/$label.veyrant.libs") <(sort "$scratch/$label.floor.libs"))
  local names=()
  for lib in $extra; do names+=("$(basename "$lib")"); done
  record floorlibs "$label" "${names[@]}"
  echo "$extra"
}

# tools LABEL PEERS ENV...: the tools file of an environment's block.
tools() {
  local label=$1 with_peers=$2
  shift 2
  local file=$scratch/$label.tools extra
  extra=$(floor_libraries "$label" "$@")
  {
    printf 'veyrant\t%s\t--report\n' "$veyrant"
    # What the details cost beside the plain report, where people read them.
    case $label in
      c | de_x) printf 'veyrant --details\t%s\t--report\t--details\n' "$veyrant" ;;
    esac
    printf 'floor\t%s' "$floor"
    for lib in $extra; do printf '\t%s' "$lib"; done
    printf '\n'
    [ "$with_peers" = 1 ] && printf '%s\n' "${peer_lines[@]}"
  } >"$file"
  echo "$file"
}

# block LABEL TITLE PAUSE_MS ENV...: one environment, every program.
block() {
  local label=$1 title=$2 pause=$3
  shift 3
  record env "$label" "$title"
  local file
  file=$(tools "$label" "$peers" "$@")
  "$@" "$runner" time --label "$label" --rounds "$rounds" --warmup 2 --pause-ms "$pause" \
    --tools "$file" --out "$results"
}

# memory LABEL ENV...: each program's tree followed, untimed.
memory() {
  local label=$1
  shift
  "$@" "$runner" memory --label "$label" --runs "$memory_runs" --tools "$scratch/$label.tools" \
    --out "$results"
}

block c "C locale, no display, no CUPS" 0 "${c_env[@]}"
block de_x "German locale, X display with one other client" 0 "${de_x_env[@]}"
# A pause lets the server finish starting over before each run.
block bare_x "X display with no other client, a pause before each run" 300 "${bare_x_env[@]}"
block bare_x_b2b "X display with no other client, runs back to back" 0 "${bare_x_env[@]}"
block cups3 "local CUPS server with 3 queues" 0 "${cups3_env[@]}"
memory c "${c_env[@]}"
memory de_x "${de_x_env[@]}"
memory bare_x "${bare_x_env[@]}"
memory cups3 "${cups3_env[@]}"

# The series: every count of a series in one block, veyrant and the floor
# at each, so that the counts are interleaved as the programs are.
# series_lines N FIELDS ENV...: the lines of veyrant, the floor and the
# reading floor at count N, FIELDS (tab-separated) setting the count's
# environment or namespace, ENV running a command in it (for the floor's
# libraries). The reading floor (floor --reads) also reads the mount table,
# statvfs's each mount and writes the environment out: what any program
# printing a series' mounts or strings must do.
series_lines() {
  local n=$1 fields=$2
  shift 2
  local extra
  extra=$(floor_libraries "$series_name-$n" "$@")
  printf 'veyrant %s\t%s\t%s\t--report\n' "$n" "$fields" "$veyrant"
  for kind in floor "reading floor"; do
    printf '%s %s\t%s\t%s' "$kind" "$n" "$fields" "$floor"
    [ "$kind" = floor ] || printf '\t--reads'
    for lib in $extra; do printf '\t%s' "$lib"; done
    printf '\n'
  done
}
# series_run TITLE ITEM COUNTS: the block of $series_name from $scratch/series.tools.
series_run() {
  record series "$series_name" "$1" "$2" "$3"
  "${c_env[@]}" "$runner" time --label "$series_name" --rounds "$series_rounds" --warmup 3 \
    --tools "$scratch/series.tools" --out "$results"
}

series_name=cups
: >"$scratch/series.tools"
for n in 0 50 200; do
  sh tests/services/cups_server.sh start "$scratch/cups-q$n" "$n" >/dev/null 2>&1
  socket=$(cat "$scratch/cups-q$n/socket")
  series_lines "$n" "CUPS_SERVER=$socket" "${c_env[@]}" CUPS_SERVER="$socket" \
    >>"$scratch/series.tools"
done
series_run "CUPS queues (private cupsd servers)" queue 0,50,200
for n in 0 50 200; do sh tests/services/cups_server.sh stop "$scratch/cups-q$n"; done

if [ "$(id -u)" -eq 0 ]; then
  # A mount namespace for each count, held by a process of its own: N
  # tmpfs mounted, then it waits.
  cat >"$scratch/mounts.sh" <<'SH'
mount --make-rprivate /
i=0
while [ $i -lt "$1" ]; do
  mkdir -p "$2/$i" && mount -t tmpfs -o size=1m tmpfs "$2/$i"
  i=$((i + 1))
done
touch "$2.ready"
exec sleep 100000
SH
  series_name=mounts
  : >"$scratch/series.tools"
  for n in 0 50 200; do
    unshare -m sh "$scratch/mounts.sh" "$n" "$scratch/m$n" </dev/null >/dev/null 2>&1 &
    holder=$!
    pids+=("$holder")
    until [ -e "$scratch/m$n.ready" ]; do sleep 0.1; done
    series_lines "$n" "@mnt=/proc/$holder/ns/mnt" \
      nsenter --mount="/proc/$holder/ns/mnt" "${c_env[@]}" >>"$scratch/series.tools"
  done
  series_run "tmpfs mounts (private mount namespaces)" mount 0,50,200
else
  say "not root: the tmpfs series is left out"
fi

series_name=environment
: >"$scratch/series.tools"
for n in 10 1000 10000 40000; do
  vars=()
  for ((i = 0; i < n; i++)); do vars+=("VEYRANT_BENCH_$i=value $i"); done
  series_lines "$n" "$(IFS=$'\t'; echo "${vars[*]}")" "${c_env[@]}" "${vars[@]}" \
    >>"$scratch/series.tools"
done
series_run "environment strings" string 10,1000,10000,40000

if [ $wine = 1 ]; then
  say "building veyrant.exe and its floor (mingw-i686)"
  cmake --preset mingw-i686 >/dev/null
  cmake --build --preset mingw-i686 -j "$jobs" --target veyrant veyrant_floor >/dev/null
  exe=$root/build/mingw-i686/src/app/veyrant.exe
  exe_floor=$root/build/mingw-i686/bench/veyrant_floor.exe
  wine_env=("${base[@]}" WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
            "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d" LC_ALL=C.UTF-8
            DISPLAY="$display1")
  if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    "${wine_env[@]}" wineboot -i </dev/null >"$prefix.log" 2>&1
    "${wine_env[@]}" wine winecfg -v win10 </dev/null >>"$prefix.log" 2>&1
    # No sound driver: ALSA would complain at every start.
    "${wine_env[@]}" wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d '' /f \
      </dev/null >>"$prefix.log" 2>&1
  fi
  # Both programs start with Wine's server and the desktop already up, as
  # on Windows: a persistent server, and a window holding the desktop.
  # (a server already running for the prefix makes it fail, and is as good)
  "${wine_env[@]}" wineserver -p </dev/null >/dev/null 2>&1 || true
  "${wine_env[@]}" /usr/lib/wine/wine notepad.exe </dev/null >/dev/null 2>&1 &
  pids+=($!)
  "${wine_env[@]}" /usr/lib/wine/wine "$exe" --report >/dev/null 2>&1
  # The DLLs veyrant.exe's own process loads beyond those the floor loads.
  loaded() {
    "${wine_env[@]}" WINEDEBUG=+loaddll /usr/lib/wine/wine "$@" 2>&1 >/dev/null |
      awk '/Loaded L"/ { if (pid == "") pid = substr($1, 1, 4);
                         if (substr($1, 1, 4) == pid) print }' |
      sed -n 's/.*Loaded L"\(.*\)" at .*/\1/p' | sed 's/\\\\/\\/g' | tr '[:upper:]' '[:lower:]' | sort -u
  }
  dlls=$(comm -23 <(loaded "$exe" --report) <(loaded "$exe_floor") | grep -v '\.exe$' || true)
  record env wine "veyrant.exe --report under Wine (32-bit, C.UTF-8, X display with a client)"
  names=()
  for dll in $dlls; do names+=("${dll##*\\}"); done
  record floorlibs wine "${names[@]}"
  {
    printf 'veyrant\t/usr/lib/wine/wine\t%s\t--report\n' "$exe"
    printf 'floor\t/usr/lib/wine/wine\t%s' "$exe_floor"
    for dll in $dlls; do printf '\t%s' "$dll"; done
    printf '\n'
  } >"$scratch/wine.tools"
  "${wine_env[@]}" "$runner" time --label wine --rounds "$series_rounds" --warmup 5 \
    --tools "$scratch/wine.tools" --out "$results"
  "${wine_env[@]}" wineserver -k || true
fi

python3 bench/tables.py "$results" | tee "${results%.tsv}.md"
