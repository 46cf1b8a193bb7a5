#!/usr/bin/env bash
# A fleet of hosts on this machine, each a network and UTS namespace with
# its own host name, address and OpenSSH server, on a bridge of the fleet's
# own; the playbook collects from all of them over SSH with a key made here.
#   fleet.sh VEYRANT PLAYBOOK ANSIBLE_CFG CHECK_PY WORKDIR HOSTS [healthy]
# HOSTS healthy hosts, then (unless "healthy" is given) eight with one fault
# each: SSH server stopped, a host that accepts TCP and never answers, a
# host whose print server accepts and never answers, a host without
# veyrant, one whose veyrant hangs, one whose veyrant hangs and ignores
# SIGTERM, one whose veyrant crashes, one whose disk is full. The faulty hosts' addresses are past 198.18.1.254, where
# a fleet of 255 hosts and more goes on. The playbook's time goes to
# WORKDIR/seconds. Then every host's temporary folder must be empty, the
# hung program ended; and, with the faulty hosts, the fleet commands of
# README.md and docs/fleet.md run as written (walkthrough.py).
#
# Everything runs in namespaces of the fleet's own (PID, mount, network),
# so nothing but the work folder is touched, and the kernel ends every
# process, removes every interface and drops the fleet's own /run, where
# its keys and configurations are, with them, also when the test is killed.
# Addresses are in 198.18.0.0/15, the range kept for tests, and only ever
# inside those namespaces.
set -euo pipefail
. "$(dirname "$0")/../services/service.sh"

if [ "${VEYRANT_FLEET_INSIDE:-}" != 1 ]; then
  if [ "$(id -u)" -ne 0 ] || ! unshare --pid --fork --mount --net true 2>/dev/null; then
    echo "fleet: needs root and namespaces, skipped" >&2
    exit 77
  fi
  for tool in /usr/sbin/sshd ansible-playbook ssh-keygen ip; do
    command -v "$tool" >/dev/null || { echo "fleet: $tool missing, skipped" >&2; exit 77; }
  done
  export VEYRANT_FLEET_INSIDE=1
  exec unshare --pid --fork --kill-child --mount-proc --mount --net "$0" "$@"
fi

exe=$(realpath "$1") playbook=$(realpath "$2") config=$(realpath "$3") check=$(realpath "$4")
work=$5 healthy=$6 faults=8
[ "${7:-}" = healthy ] && faults=0
mkdir -p "$work"
work=$(realpath "$work")
rm -rf "${work:?}"/*

# A /run of the fleet's own, for sshd's privilege separation folder, the
# namespaces' names and the fleet's state: keys, configurations, logs, the
# program the hosts run and each host's temporary folder. It ends with the
# fleet, and it stays in sight on the hosts, which have /tmp and /var/tmp of
# their own over the machine's (where the work folder may be).
mount --make-rprivate /
mount -t tmpfs fleet-run /run
mkdir -m 0755 /run/sshd
state=/run/fleet
mkdir -p "$state"
ip link set lo up
ip link add fleet0 type bridge
ip addr add 198.18.0.1/15 dev fleet0
ip link set fleet0 up

ssh-keygen -q -t ed25519 -N '' -C fleet -f "$state/id"
cp "$state/id.pub" "$state/authorized_keys"
# The hosts' users have a home of their own, so no start-up file of this
# machine's users runs in their sessions.
mkdir -p "$state/bin" "$state/home" "$state/without-veyrant" "$state/hangs" "$state/stubborn" \
  "$state/crashes"
cp "$exe" "$state/bin/veyrant"
exe=$state/bin/veyrant
# What the host without veyrant has of the rest: the playbook's timeout.
ln -s "$(command -v timeout)" "$state/without-veyrant/timeout"
# A veyrant that hangs, then writes its report: only ending it on the host
# keeps the report from arriving there after the playbook removed the
# folder. It says which process it is.
cat >"$state/hangs/veyrant" <<EOF
#!/bin/sh
echo \$\$ >"$state/hung.pid"
sleep 600
exec "$exe" "\$@"
EOF
# And one that SIGTERM does not end (nor the sleeps it starts).
cat >"$state/stubborn/veyrant" <<EOF
#!/bin/sh
trap '' TERM
echo \$\$ >"$state/stubborn.pid"
while :; do sleep 1; done
EOF
printf '#!/bin/sh\nkill -SEGV $$\n' >"$state/crashes/veyrant"
chmod +x "$state/hangs/veyrant" "$state/stubborn/veyrant" "$state/crashes/veyrant"

# Host N's address: 198.18.1.1 to 198.18.1.255, then on into 198.18.2.0
# and the rest of the /15.
address() { echo "198.18.$((1 + $1 / 256)).$(($1 % 256))"; }

# Host N named NAME: its namespace, its link to the bridge, its address and
# its temporary folder.
make_host() {
  local n=$1 name=$2 addr
  addr=$(address "$n")
  mkdir -p "$state/$name/tmp"
  ip netns add "$name"
  ip link add "fl$n" type veth peer name eth0 netns "$name"
  ip link set "fl$n" master fleet0 up
  ip -n "$name" addr add "$addr/15" dev eth0
  ip -n "$name" link set eth0 up
  ip -n "$name" link set lo up
}

# in_host NAME: the words that run a command in the host's namespaces, its
# host name set, its own folder on /tmp and /var/tmp, and no core files
# (the crashing host's would land in a folder of this machine), in the array
# $in_host; each step execs the next, so the command keeps the pid it
# starts with. A full disk's host has the folder on root's home too, where
# Python looks last for a temporary folder.
in_host() {
  local also=/nowhere
  [ "$1" = "${full_disk:-}" ] && also=/root
  in_host=(ip netns exec "$1" unshare --uts --mount sh -c '
    hostname "$0"
    for d in /tmp /var/tmp "$2"; do [ ! -d "$d" ] || mount --bind "$1" "$d"; done
    ulimit -c 0
    shift 2
    exec "$@"' "$1" "$state/$1/tmp" "$also")
}

# sshd on the host's address, key-only, with PATH as the host's users get it.
start_sshd() {
  local n=$1 name=$2 path=$3 extra=${4:-}
  local dir="$state/$name"
  mkdir -p "$dir"
  ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key"
  cat >"$dir/sshd_config" <<EOF
ListenAddress $(address "$n"):22
HostKey $dir/host_key
PidFile $dir/sshd.pid
AuthorizedKeysFile $state/authorized_keys
AuthenticationMethods publickey
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
StrictModes no
MaxStartups 200
Subsystem sftp internal-sftp
SetEnv PATH=$path HOME=$state/home $extra
EOF
  in_host "$name"
  service_start "$dir/22.pid" "$dir/sshd.out" \
    "${in_host[@]}" /usr/sbin/sshd -D -f "$dir/sshd_config" -E "$dir/sshd.log"
}

# A listener that takes connections and never says a word.
silent_listener() {
  local name=$1 addr=$2 port=$3
  mkdir -p "$state/$name"
  in_host "$name"
  service_start "$state/$name/$port.pid" /dev/null "${in_host[@]}" /usr/bin/python3 -c '
import socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind((sys.argv[1], int(sys.argv[2])))
s.listen(64)
held = []
while True:
    held.append(s.accept()[0])
' "$addr" "$port"
}

# Something takes connections on ADDR:PORT.
listening() {
  timeout 1 bash -c ": </dev/tcp/$1/$2" 2>/dev/null
}

with_veyrant="$state/bin:/usr/bin:/bin"
inventory="$work/hosts.ini"
echo "[fleet]" >"$inventory"
hosts=()
for n in $(seq "$healthy"); do hosts+=("$(printf 'node%02d' "$n")"); done
total=$((healthy + faults))
stopped=$(printf 'node%02d' $((healthy + 1)))
silent=$(printf 'node%02d' $((healthy + 2)))
hung_printer=$(printf 'node%02d' $((healthy + 3)))
no_veyrant=$(printf 'node%02d' $((healthy + 4)))
hangs=$(printf 'node%02d' $((healthy + 5)))
stubborn=$(printf 'node%02d' $((healthy + 6)))
crashes=$(printf 'node%02d' $((healthy + 7)))
full_disk=$(printf 'node%02d' $((healthy + 8)))
[ "$faults" -eq 0 ] || hosts+=("$stopped" "$silent" "$hung_printer" "$no_veyrant" "$hangs"
  "$stubborn" "$crashes" "$full_disk")

# Host I (from 1) has the number that places its address: the healthy ones
# from 1, the faulty ones from 255 on.
number() { if [ "$1" -le "$healthy" ]; then echo "$1"; else echo $((254 + $1 - healthy)); fi; }

for i in $(seq "$total"); do
  name=${hosts[$((i - 1))]} n=$(number "$i")
  make_host "$n" "$name"
  echo "$name ansible_host=$(address "$n")" >>"$inventory"
  case "$name" in
    "$silent") silent_listener "$name" "$(address "$n")" 22 ;;
    "$hung_printer")
      silent_listener "$name" "$(address "$n")" 631
      start_sshd "$n" "$name" "$with_veyrant" "CUPS_SERVER=$(address "$n"):631" ;;
    # Not /usr/bin either: a machine may have the package installed.
    "$no_veyrant") start_sshd "$n" "$name" "$state/without-veyrant" ;;
    "$hangs") start_sshd "$n" "$name" "$state/hangs:/usr/bin:/bin" ;;
    "$stubborn") start_sshd "$n" "$name" "$state/stubborn:/usr/bin:/bin" ;;
    "$crashes") start_sshd "$n" "$name" "$state/crashes:/usr/bin:/bin" ;;
    "$full_disk")
      # No room for a byte more.
      mount -t tmpfs -o size=64k fleet-full "$state/$name/tmp"
      dd if=/dev/zero of="$state/$name/tmp/filler" bs=4k 2>/dev/null || true
      start_sshd "$n" "$name" "$with_veyrant" ;;
    *) start_sshd "$n" "$name" "$with_veyrant" ;;
  esac
done
for i in $(seq "$total"); do
  name=${hosts[$((i - 1))]} n=$(number "$i")
  service_wait "$state/$name/22.pid" listening "$(address "$n")" 22 ||
    { echo "fleet: nothing listens on $(address "$n"):22" >&2; exit 1; }
done
# Stopped after it ran once, as a server that has gone down.
[ "$faults" -eq 0 ] || service_stop "$state/$stopped/22.pid"

cat >>"$inventory" <<EOF
[fleet:vars]
ansible_user=root
ansible_ssh_private_key_file=$state/id
ansible_python_interpreter=/usr/bin/python3
ansible_ssh_common_args=-o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR
EOF

# Ansible's own files stay in the work folder; its control sockets need a
# short path.
export ANSIBLE_CONFIG="$config" ANSIBLE_HOME="$state/ansible" ANSIBLE_LOCAL_TEMP="$state/tmp"
export ANSIBLE_SSH_CONTROL_PATH_DIR=/run/cp ANSIBLE_NOCOLOR=1
# Each result goes to a record of our own: ansible-core has no JSON output.
export ANSIBLE_CALLBACK_PLUGINS="$(dirname "$check")/callback_plugins"
export ANSIBLE_CALLBACKS_ENABLED=fleet_record FLEET_RECORD="$work/run.json"
mkdir -p /run/cp
start=$(date +%s.%N)
set +e
# The hung host's report is given less than the default 30 s, so the run
# is not held up; the hung print server's report takes 2.6 s.
ansible-playbook -i "$inventory" -e "reports_dir=$work/reports" -e veyrant_timeout=12 "$playbook" \
  >"$work/run.out" 2>"$work/run.err"
status=$?
set -e
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f\n", e - s }' >"$work/seconds"
echo "fleet: $total hosts, playbook exit $status, $(cat "$work/seconds") s" >&2

# With pipelining a refused connection can show as the broken pipe that
# the module was written into.
faulty=()
[ "$faults" -eq 0 ] || faulty=("$stopped=unreachable:refused|broken pipe" "$silent=unreachable:banner"
  "$no_veyrant=failed:No such file" "$hung_printer=report"
  "$hangs=failed:no report within 12 s: ended on the host"
  "$stubborn=failed:SIGTERM did not end it: killed on the host"
  "$crashes=failed:killed by signal 11 (SIGSEGV)"
  "$full_disk=failed:No usable temporary directory found")
checked=0
/usr/bin/python3 "$check" "$exe" "$work" "$status" "${hosts[*]:0:$healthy}" \
  ${faulty[@]+"${faulty[@]}"} || checked=1

# Nothing left on any host: the hung program ended there once the run
# was over, and every temporary folder is as it was (the full disk keeps
# its filler).
ended() {
  case $(service_stat "$1") in "" | Z* | X*) return 0 ;; *) return 1 ;; esac
}
for hung in hung stubborn; do
  [ "$faults" -gt 0 ] || break
  host=$hangs
  [ "$hung" = stubborn ] && host=$stubborn
  pid=$(cat "$state/$hung.pid" 2>/dev/null || true)
  if [ -z "$pid" ]; then
    echo "fleet: $host: its veyrant never started" >&2
    checked=1
    continue
  fi
  deadline=$(($(date +%s) + 20))
  until ended "$pid" || [ "$(date +%s)" -ge "$deadline" ]; do sleep 0.05; done
  if ! ended "$pid"; then
    echo "fleet: $host: its veyrant still runs after the run" >&2
    checked=1
  fi
done
for name in "${hosts[@]}"; do
  left=$(ls -A "$state/$name/tmp" | grep -vx filler || true)
  if [ -n "$left" ]; then
    echo "fleet: $name: left in its temporary folder:" $left >&2
    checked=1
  fi
done
[ "$faults" -eq 0 ] || /usr/bin/python3 "$(dirname "$check")/walkthrough.py" "$exe" \
  "$(dirname "$(dirname "$(dirname "$playbook")")")" "$work/walkthrough" "$inventory" \
  "${hosts[*]:0:$healthy} $hung_printer" || checked=1
exit "$checked"
