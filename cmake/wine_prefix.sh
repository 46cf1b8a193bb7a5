#!/bin/sh
# wine_prefix.sh start|stop: what the tests under Wine run in. The Linux
# tests' CUPS server with its queues at $CUPS_SERVER (their names, as lpstat
# lists them, in the file "queues" beside its socket), an Xvfb screen at
# $DISPLAY, and a fresh Wine prefix at $WINEPREFIX that sees both, whose
# server stays up from start to stop so each test program starts quickly.
set -eu
cups=$(dirname "$CUPS_SERVER")
services=$(dirname "$cups")
case "$services" in
  /tmp/veyrant-wine-*) ;;
  *) echo "wine_prefix.sh: CUPS_SERVER must lie in /tmp/veyrant-wine-*/cups" >&2; exit 2 ;;
esac
cups_server="$(dirname "$0")/../tests/linux/cups_server.sh"
stop() {
  wineserver -k 2>/dev/null || true
  sh "$cups_server" stop "$cups"
  if [ -f "$services/xvfb.pid" ]; then kill "$(cat "$services/xvfb.pid")" 2>/dev/null || true; fi
  rm -rf "$services"
}
case "${1:-}" in
  start)
    stop  # what an earlier run left behind
    number=${DISPLAY#:}
    if [ -e "/tmp/.X$number-lock" ]; then
      echo "wine_prefix.sh: display $DISPLAY is taken" >&2
      exit 1
    fi
    mkdir -p "$services"
    # On the display the tests' environment names, so not xvfb_server.sh,
    # which picks its own.
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    echo $! >"$services/xvfb.pid"
    sh "$cups_server" start "$cups"
    lpstat -e >"$cups/queues"
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # Wine's daemons outlive this script: they must not hold CTest's pipes.
    wineserver -p </dev/null >/dev/null 2>&1
    wineboot -i </dev/null >"$WINEPREFIX/wineboot.log" 2>&1
    # The newest Windows that Wine emulates: it tells a program its true
    # version only when the program's manifest names that Windows.
    wine winecfg -v win10 </dev/null >>"$WINEPREFIX/wineboot.log" 2>&1
    # No window manager on the test screen: Wine need not wait for one to
    # take a closed window away.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
      </dev/null >>"$WINEPREFIX/wineboot.log" 2>&1
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: wine_prefix.sh start|stop" >&2
    exit 2
    ;;
esac
