#!/bin/sh
# An X server of the tests' own at a known geometry and depth, on a display
# number it picks itself (other X servers may run on this machine).
#   xvfb_server.sh start FOLDER WIDTHxHEIGHTxDEPTH[,WxHxD...] [XVFB OPTIONS]
#     FOLDER/display names it; each geometry a screen of its own (:N.0,
#     :N.1 ...). The options come after the script's own, so they may undo
#     them: -audit 4 logs each client's connection to FOLDER/xvfb.log, -reset
#     makes a server that starts over after its last client, as a kiosk's.
#   xvfb_server.sh stop FOLDER
set -eu
action=$1
dir=$2
pidfile=$dir/xvfb.pid

. "$(dirname "$0")/service.sh"
stop() {
  service_stop "$pidfile"
  rm -f "$dir/display" "$dir/display.new"
}

case $action in
stop)
  stop
  exit 0
  ;;
start) ;;
*)
  echo "usage: $0 start|stop FOLDER [GEOMETRY [OPTIONS]]" >&2
  exit 2
  ;;
esac

stop
mkdir -p "$dir"
rm -f "$dir/display.new"
screens=""
n=0
for geometry in $(echo "${3:-1152x864x16}" | tr ',' ' '); do
  screens="$screens -screen $n $geometry"
  n=$((n + 1))
done
shift 3 2>/dev/null || shift $#
# -noreset: the server would otherwise start over after each client, which
# takes tens of milliseconds.
# shellcheck disable=SC2086 # each screen's words apart
service_start "$pidfile" "$dir/xvfb.log" \
  Xvfb -displayfd 3 $screens -nolisten tcp -noreset -audit 0 "$@" 3>"$dir/display.new"
if ! service_wait "$pidfile" test -s "$dir/display.new"; then
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  stop
  exit 1
fi
echo ":$(head -1 "$dir/display.new")" >"$dir/display"
