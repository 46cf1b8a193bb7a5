#!/bin/sh
# wine_prefix.sh start|stop: a fresh Wine prefix at $WINEPREFIX whose server
# stays up from start to stop, so each test program starts quickly.
set -eu
case "${1:-}" in
  start)
    wineserver -k 2>/dev/null || true  # a server left behind by an earlier run
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # Wine's daemons outlive this script: they must not hold CTest's pipes.
    wineserver -p </dev/null >/dev/null 2>&1
    wineboot -i </dev/null >"$WINEPREFIX/wineboot.log" 2>&1
    # The newest Windows that Wine emulates: it tells a program its true
    # version only when the program's manifest names that Windows.
    wine winecfg -v win10 </dev/null >>"$WINEPREFIX/wineboot.log" 2>&1
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    ;;
  *)
    echo "usage: wine_prefix.sh start|stop" >&2
    exit 2
    ;;
esac
