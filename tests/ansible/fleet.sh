#!/usr/bin/env bash
# A fleet of hosts on this machine, each a network and UTS namespace with
# its own host name, address and OpenSSH server, on a bridge of the fleet's
# own; the playbook collects from all of them over SSH with a key made here.
#   fleet.sh VEYRANT PLAYBOOK ANSIBLE_CFG CHECK_PY WORKDIR HOSTS [healthy]
# HOSTS healthy hosts, then (unless "healthy" is given) four with one fault each: SSH server stopped,
# a host that accepts TCP and never answers, a host whose print server
# accepts and never answers, a host without veyrant. The playbook's time
# goes to WORKDIR/seconds.
#
# Everything runs in namespaces of the fleet's own (PID, mount, network),
# so nothing but the work folder is touched, and the kernel ends every
# process and removes every interface with them, also when the test is
# killed (then the next run removes the keys and configurations left in the
# work folder). Addresses are in 198.18.0.0/15, the range kept for tests, and
# only ever inside those namespaces.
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
work=$5 healthy=$6 faults=4
[ "${7:-}" = healthy ] && faults=0
mkdir -p "$work"
work=$(realpath "$work")
rm -rf "${work:?}"/*
state="$work/state"  # keys, configurations, logs: removed at the end
mkdir -p "$state"

cleanup() {
  # Processes and interfaces end with the namespaces; the files are ours.
  rm -rf "$state"
}
trap cleanup EXIT

# A /run of the fleet's own, for sshd's privilege separation folder and the
# namespaces' names.
mount --make-rprivate /
mount -t tmpfs fleet-run /run
mkdir -m 0755 /run/sshd
ip link set lo up
ip link add fleet0 type bridge
ip addr add 198.18.0.1/15 dev fleet0
ip link set fleet0 up

ssh-keygen -q -t ed25519 -N '' -C fleet -f "$state/id"
cp "$state/id.pub" "$state/authorized_keys"
# The hosts' users have a home of their own, so no start-up file of this
# machine's users runs in their sessions.
mkdir -p "$state/bin" "$state/home" "$state/without-veyrant"
ln -s "$exe" "$state/bin/veyrant"

address() { echo "198.18.1.$1"; }

# Host N named NAME: its namespace, its link to the bridge and its address.
make_host() {
  local n=$1 name=$2 addr
  addr=$(address "$n")
  ip netns add "$name"
  ip link add "fl$n" type veth peer name eth0 netns "$name"
  ip link set "fl$n" master fleet0 up
  ip -n "$name" addr add "$addr/15" dev eth0
  ip -n "$name" link set eth0 up
  ip -n "$name" link set lo up
}

# in_host NAME: the words that run a command in the host's namespaces, its
# host name set, in the array $in_host; each step execs the next, so the
# command keeps the pid it starts with.
in_host() {
  in_host=(ip netns exec "$1" unshare --uts sh -c 'hostname "$0"; exec "$@"' "$1")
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
[ "$faults" -eq 0 ] || hosts+=("$stopped" "$silent" "$hung_printer" "$no_veyrant")

for n in $(seq "$total"); do
  name=${hosts[$((n - 1))]}
  make_host "$n" "$name"
  echo "$name ansible_host=$(address "$n")" >>"$inventory"
  case "$name" in
    "$silent") silent_listener "$name" "$(address "$n")" 22 ;;
    "$hung_printer")
      silent_listener "$name" "$(address "$n")" 631
      start_sshd "$n" "$name" "$with_veyrant" "CUPS_SERVER=$(address "$n"):631" ;;
    # Not /usr/bin either: a machine may have the package installed.
    "$no_veyrant") start_sshd "$n" "$name" "$state/without-veyrant" ;;
    *) start_sshd "$n" "$name" "$with_veyrant" ;;
  esac
done
for n in $(seq "$total"); do
  name=${hosts[$((n - 1))]}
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
ansible-playbook -i "$inventory" -e "reports_dir=$work/reports" "$playbook" >"$work/run.out" \
  2>"$work/run.err"
status=$?
set -e
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f\n", e - s }' >"$work/seconds"
echo "fleet: $total hosts, playbook exit $status, $(cat "$work/seconds") s" >&2

# With pipelining a refused connection can show as the broken pipe that
# the module was written into.
faulty=()
[ "$faults" -eq 0 ] || faulty=("$stopped=unreachable:refused|broken pipe" "$silent=unreachable:banner"
  "$no_veyrant=failed:No such file" "$hung_printer=report")
/usr/bin/python3 "$check" "$exe" "$work" "$status" "${hosts[*]:0:$healthy}" ${faulty[@]+"${faulty[@]}"}
