#!/usr/bin/env bash
# The playbook's time over test fleets of healthy hosts, the median of RUNS
# runs for each size; ANSIBLE_FORKS=N measures another number of forks.
#   measure_fleet.sh VEYRANT WORKDIR [RUNS [SIZE...]]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
root=$here/../..
exe=$1 work=$2 runs=${3:-3}
shift $(($# < 3 ? $# : 3))
sizes=("${@:-10 20 40}")
for size in ${sizes[*]}; do
  times=()
  for _ in $(seq "$runs"); do
    bash "$here/fleet.sh" "$exe" "$root/docs/ansible/collect-reports.yml" \
      "$root/docs/ansible/ansible.cfg" "$here/check_fleet.py" "$work/$size" "$size" healthy \
      >"$work/$size.log" 2>&1 || { echo "fleet of $size failed: $work/$size.log" >&2; exit 1; }
    times+=("$(cat "$work/$size/seconds")")
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
  echo "$size hosts, forks ${ANSIBLE_FORKS:-50}: median $median s of ${times[*]}"
done
