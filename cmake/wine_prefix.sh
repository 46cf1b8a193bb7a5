#!/bin/sh
# wine_prefix.sh start|stop: a fresh Wine prefix at $WINEPREFIX whose server
# stays up from start to stop, so each test program starts quickly, and an
# Xvfb screen at $DISPLAY for the window.
set -eu
xvfb_pid="$WINEPREFIX.xvfb.pid"
stop() {
  wineserver -k 2>/dev/null || true
  if [ -f "$xvfb_pid" ]; then
    kill "$(cat "$xvfb_pid")" 2>/dev/null || true
    rm -f "$xvfb_pid"
  fi
}
case "${1:-}" in
  start)
    stop  # what an earlier run left behind
    number=${DISPLAY#:}
    if [ -e "/tmp/.X$number-lock" ]; then
      echo "wine_prefix.sh: display $DISPLAY is taken" >&2
      exit 1
    fi
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    echo $! >"$xvfb_pid"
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
