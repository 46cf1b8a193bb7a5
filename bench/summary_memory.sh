#!/usr/bin/env bash
# The peak memory of --summary and --compare over large reports: the Linux
# fixture with its environment grown to SIZE MB (a million and more strings,
# the shape of a report that a runaway environment makes), one report and
# two of different machines, and --summary --format html of the pair. Prints
# each peak with its ratio to one report's size, the median of RUNS runs;
# asserts nothing.
#   bench/summary_memory.sh [path/to/veyrant] [SIZE] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
veyrant=$(realpath "${1:-build/default/src/app/veyrant}")
size=${2:-102} runs=${3:-3}
scratch=$(mktemp -d /tmp/veyrant-summary-memory.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

for name in ws01 ws02; do
  /usr/bin/python3 - "$size" "$name" "$scratch/$name.txt" <<'EOF'
import sys
size, name, out = int(sys.argv[1]) * 1000 * 1000, sys.argv[2].encode(), sys.argv[3]
base = open("tests/fixtures/linux_german_laptop_with_cups_queues.txt", "rb").read()
base = base.replace(b"Computer Name = kestrel", b"Computer Name = " + name)
head, tail = base.split(b"OLDPWD=/home/dana\r\n")
lines, total, i = [], len(base), 0
while total < size:
    line = b"BENCH_%07d=/usr/local/share/some/long/value/%d\r\n" % (i, i * 7)
    lines.append(line)
    total += len(line)
    i += 1
open(out, "wb").write(head + b"".join(lines) + b"OLDPWD=/home/dana\r\n" + tail)
EOF
done
bytes=$(stat -c %s "$scratch/ws01.txt")
echo "one report: $((bytes / 1000000)) MB, $(grep -c '' "$scratch/ws01.txt") lines"

peak() {
  local kb=()
  for _ in $(seq "$runs"); do
    # Exit 1 says the reports differ.
    /usr/bin/time -f %M -o "$scratch/kb" "$veyrant" "$@" >/dev/null 2>&1 || true
    kb+=("$(tail -1 "$scratch/kb")")
  done
  printf '%s\n' "${kb[@]}" | sort -n | awk -v b="$bytes" '{ k[NR] = $1 }
    END { m = k[int((NR + 1) / 2)]; printf "%5.0f MB  %.1f times one report\n", m / 1024, m * 1024 / b }'
}
cd "$scratch"
printf '%-36s' "--summary ws01.txt"; peak --summary ws01.txt
printf '%-36s' "--summary ws01.txt ws02.txt"; peak --summary ws01.txt ws02.txt
printf '%-36s' "--summary --format html ws01 ws02"; peak --summary --format html ws01.txt ws02.txt
printf '%-36s' "--compare ws01.txt ws02.txt"; peak --compare ws01.txt ws02.txt
