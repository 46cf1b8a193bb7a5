#!/bin/sh
# wine_prefix.sh start|stop: what the tests under Wine run in. A private
# CUPS server with the queues $VEYRANT_TEST_PRINTERS at $CUPS_SERVER, an
# Xvfb screen at $DISPLAY, and a fresh Wine prefix at $WINEPREFIX that sees
# both, whose server stays up from start to stop so each test program
# starts quickly.
set -eu
cups=$(dirname "$CUPS_SERVER")
case "$cups" in
  /tmp/veyrant-wine-*) ;;
  *) echo "wine_prefix.sh: CUPS_SERVER must lie in /tmp/veyrant-wine-*" >&2; exit 2 ;;
esac
stop() {
  wineserver -k 2>/dev/null || true
  for pid in "$cups/xvfb.pid" "$cups/cupsd.pid"; do
    [ -f "$pid" ] && kill "$(cat "$pid")" 2>/dev/null || true
  done
  rm -rf "$cups"
}
start_cups() {
  mkdir -p "$cups/etc/ppd" "$cups/spool" "$cups/cache" "$cups/state" "$cups/tmp" "$cups/log"
  cat >"$cups/cupsd.conf" <<CONF
Listen $CUPS_SERVER
LogLevel warn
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
  cat >"$cups/cups-files.conf" <<CONF
ServerRoot $cups/etc
RequestRoot $cups/spool
CacheDir $cups/cache
StateDir $cups/state
TempDir $cups/tmp
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
FileDevice Yes
CONF
  /usr/sbin/cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" </dev/null >/dev/null 2>&1 &
  echo $! >"$cups/cupsd.pid"
  for _ in $(seq 50); do [ -S "$CUPS_SERVER" ] && break; sleep 0.1; done
  # Raw queues that print nowhere: only their names matter here.
  for queue in $VEYRANT_TEST_PRINTERS; do
    lpadmin -p "$queue" -E -v file:///dev/null -m raw 2>/dev/null
  done
}
case "${1:-}" in
  start)
    stop  # what an earlier run left behind
    number=${DISPLAY#:}
    if [ -e "/tmp/.X$number-lock" ]; then
      echo "wine_prefix.sh: display $DISPLAY is taken" >&2
      exit 1
    fi
    mkdir -p "$cups"
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    echo $! >"$cups/xvfb.pid"
    start_cups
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
