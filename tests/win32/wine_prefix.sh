#!/bin/sh
# wine_prefix.sh start|stop SERVICES: what the tests under Wine run in. An
# Xvfb screen and the Linux tests' CUPS server with its queues, both kept in
# the folder SERVICES (wine_run.sh hands them to each test), and a fresh Wine
# prefix at $WINEPREFIX that sees both, whose server stays up from start to
# stop so each test program starts quickly. $WINEARCH (win32 or win64) is
# the prefix's bitness: with 64-bit Wine installed Wine would make every new
# prefix a 64-bit one.
set -eu
action=${1:-}
services=${2:-}
: "${WINEARCH:?wine_prefix.sh: WINEARCH must be win32 or win64}"
if [ -z "$services" ] || { [ "$action" != start ] && [ "$action" != stop ]; }; then
  echo "usage: wine_prefix.sh start|stop SERVICES" >&2
  exit 2
fi
here=$(dirname "$0")
services_scripts=$here/../services
stop() {
  # Gone, not only told to go, before its prefix is made anew.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  sh "$services_scripts/cups_server.sh" stop "$services/cups"
  sh "$services_scripts/xvfb_server.sh" stop "$services/xvfb"
}
stop  # what an earlier run left behind
[ "$action" = stop ] && exit 0

sh "$services_scripts/xvfb_server.sh" start "$services/xvfb" 1024x768x24
sh "$services_scripts/cups_server.sh" start "$services/cups"
DISPLAY=$(cat "$services/xvfb/display")
CUPS_SERVER=$(cat "$services/cups/socket")
export DISPLAY CUPS_SERVER
# The tests read the queue names beside the socket.
lpstat -e >"$(dirname "$CUPS_SERVER")/queues"

rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
log=$WINEPREFIX/wineboot.log
# Wine's daemons outlive this script: they must not hold CTest's pipes.
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >"$log" 2>&1
# The newest Windows that Wine emulates: it tells a program its true
# version only when the program's manifest names that Windows.
wine winecfg -v win10 </dev/null >>"$log" 2>&1
# No window manager on the test screen: Wine need not wait for one to
# take a closed window away.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >>"$log" 2>&1
# No sound driver: the test machines have no sound card, and ALSA would
# say so in eight lines at every start of a program.
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d '' /f </dev/null >>"$log" 2>&1
