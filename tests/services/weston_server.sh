#!/bin/sh
# A Wayland compositor of the tests' own: Debian's weston on its headless
# backend, one output at a known size, in a runtime folder of its own (other
# compositors may run on this machine).
#   weston_server.sh start FOLDER WIDTHxHEIGHT [WESTON OPTIONS]   FOLDER/display names it
#   weston_server.sh stop FOLDER
# Clients set XDG_RUNTIME_DIR=FOLDER and WAYLAND_DISPLAY to FOLDER/display's name.
# FOLDER/weston.log has every request of every client, so tests can see
# what a client did.
set -eu
action=$1
dir=$2
pidfile=$dir/weston.pid
socket=wayland-veyrant

. "$(dirname "$0")/service.sh"
stop() {
  service_stop "$pidfile"
  rm -f "$dir/display" "$dir/$socket" "$dir/$socket.lock"
}

case $action in
stop)
  stop
  exit 0
  ;;
start) ;;
*)
  echo "usage: $0 start|stop FOLDER [WIDTHxHEIGHT [OPTIONS]]" >&2
  exit 2
  ;;
esac

stop
geometry=${3:-1280x800}
shift 3 2>/dev/null || shift $#
mkdir -p "$dir"
chmod 700 "$dir"  # what libwayland asks of a runtime folder
service_start "$pidfile" "$dir/weston.log" \
  env XDG_RUNTIME_DIR="$dir" WAYLAND_DEBUG=server \
  weston --backend=headless-backend.so --no-config --idle-time=0 \
  --socket="$socket" --width="${geometry%x*}" --height="${geometry#*x}" "$@"
if ! service_wait "$pidfile" test -S "$dir/$socket"; then
  echo "weston did not start:" >&2
  cat "$dir/weston.log" >&2
  stop
  exit 1
fi
echo "$socket" >"$dir/display"
