#!/bin/sh
# A CUPS server of the tests' own: private configuration, spool and log
# folders, a local socket only, and four queues on loopback addresses.
#   cups_server.sh start FOLDER [QUEUES]   starts it; FOLDER/socket names its
#     socket. With QUEUES, that many raw queues Queue_1... instead of the four.
#   cups_server.sh stop FOLDER    stops the server started there
set -eu
action=$1
dir=$2
pidfile=$dir/cupsd.pid

. "$(dirname "$0")/service.sh"
stop() {
  service_stop "$pidfile"
  if [ -f "$dir/socket" ]; then
    socket=$(cat "$dir/socket")
    # the record stays: the stopped-server test reads where the socket was
    rm -f "$socket"
    # the folder made for a socket whose path would be too long
    case $socket in /tmp/veyrant-cups.*/cups.sock) rm -rf "$(dirname "$socket")" ;; esac
  fi
  return 0
}

case $action in
stop)
  stop
  exit 0
  ;;
start) ;;
*)
  echo "usage: $0 start|stop FOLDER" >&2
  exit 2
  ;;
esac

stop  # a server left by an earlier run
mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state/certs" "$dir/log"
dir=$(cd "$dir" && pwd)
pidfile=$dir/cupsd.pid
# A socket path must fit in 108 bytes.
socket=$dir/cups.sock
if [ ${#socket} -gt 100 ]; then
  socket=$(mktemp -d /tmp/veyrant-cups.XXXXXX)/cups.sock
fi
user=lp
group=lp
if [ "$(id -u)" -ne 0 ]; then
  user=$(id -un)
  group=$(id -gn)
fi

cat >"$dir/etc/cupsd.conf" <<CONF
Listen $socket
LogLevel warn
# Every request in the access log, so tests can count what a report asks.
AccessLogLevel all
Browsing Off
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice Yes
User $user
Group $group
SystemGroup root
CONF

count=${3:-}
if [ -n "$count" ]; then
  # Written before the server starts: it reads them at once, where lpadmin
  # would take a request per queue.
  : >"$dir/etc/printers.conf"
  n=1
  while [ "$n" -le "$count" ]; do
    cat >>"$dir/etc/printers.conf" <<CONF
<Printer Queue_$n>
MakeModel Raw Queue $n
DeviceURI file:///dev/null
State Idle
Accepting Yes
</Printer>
CONF
    n=$((n + 1))
  done
fi

service_start "$pidfile" "$dir/log/cupsd.out" \
  cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf"
if ! service_wait "$pidfile" test -S "$socket"; then
  echo "cupsd did not start:" >&2
  cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
  stop
  exit 1
fi
echo "$socket" >"$dir/socket"

export CUPS_SERVER="$socket"
if [ -n "$count" ]; then
  [ "$(lpstat -e | wc -l)" -eq "$count" ] || { echo "the queues were not made" >&2; stop; exit 1; }
  exit 0
fi
queue() { lpadmin -p "$1" -E -v "$2" -m "$3" 2>&1 | grep -v deprecated || true; }
queue Office_Laser socket://127.0.0.1:9100 drv:///sample.drv/laserjet.ppd
queue Label_Writer ipp://127.0.0.1:8632/printers/labels drv:///sample.drv/dymo.ppd
queue Null_Printer file:/dev/null drv:///sample.drv/epson9.ppd
queue Front_Desk ipps://frontdesk:secret@127.0.0.1:8633/ipp/print drv:///sample.drv/generic.ppd
[ "$(lpstat -e | wc -l)" -eq 4 ] || { echo "the queues were not made" >&2; lpstat -e >&2; stop; exit 1; }
