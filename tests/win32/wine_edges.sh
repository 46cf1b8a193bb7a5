#!/bin/sh
# wine_edges.sh start|stop: a second Wine prefix at $WINEPREFIX for the
# tests of what users outside plain English meet: its user is named in
# Cyrillic ($USER), the locales the tests pick with LC_ALL are compiled into
# $LOCPATH, Y: is a folder of the host (a second letter on the file system
# of C: and Z:), X: a letter whose folder is gone, and T:, U: and V: are
# one folder of another file system (the host's /dev/shm). It runs through
# wine_run.sh, on the screen of wine_prefix.sh's fixture; its own server
# runs from start to stop.
set -eu
case "$WINEPREFIX" in
  */wineprefix-edges) ;;
  *) echo "wine_edges.sh: WINEPREFIX must end in /wineprefix-edges" >&2; exit 2 ;;
esac
stop() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  if [ -f "$WINEPREFIX/shared-folder" ]; then rm -rf "$(cat "$WINEPREFIX/shared-folder")"; fi
  rm -rf "$WINEPREFIX"
}
case "${1:-}" in
  start)
    stop
    mkdir -p "$WINEPREFIX"
    sh "$(dirname "$0")/../services/make_locales.sh" "$LOCPATH" >"$WINEPREFIX/locales.log" 2>&1
    # Wine's daemons outlive this script: they must not hold CTest's pipes.
    wineserver -p </dev/null >/dev/null 2>&1
    wineboot -i </dev/null >"$WINEPREFIX/wineboot.log" 2>&1
    wine winecfg -v win10 </dev/null >>"$WINEPREFIX/wineboot.log" 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
      </dev/null >>"$WINEPREFIX/wineboot.log" 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d '' /f \
      </dev/null >>"$WINEPREFIX/wineboot.log" 2>&1
    # A program that crashes ends at once with its exception's code: no
    # debugger waits for a user at the crash.
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
      /d '' /f </dev/null >>"$WINEPREFIX/wineboot.log" 2>&1
    [ -d "$WINEPREFIX/drive_c/users/$USER" ] || {
      echo "wine_edges.sh: no profile for $USER" >&2
      exit 1
    }
    mkdir -p "$WINEPREFIX/host-folder"
    ln -s "$WINEPREFIX/host-folder" "$WINEPREFIX/dosdevices/y:"
    ln -s "$WINEPREFIX/vanished-folder" "$WINEPREFIX/dosdevices/x:"
    # Three letters, one volume: Wine gives each a volume of its own.
    if shared=$(mktemp -d /dev/shm/veyrant-edges.XXXXXX 2>/dev/null); then
      echo "$shared" >"$WINEPREFIX/shared-folder"
      for letter in t u v; do ln -s "$shared" "$WINEPREFIX/dosdevices/$letter:"; done
    fi
    # The server reads the letters when it starts; its first program starts
    # Wine's services, which must not hold CTest's pipes either.
    wineserver -k
    wineserver -w
    wineserver -p </dev/null >/dev/null 2>&1
    wine reg query 'HKCU\Software\Wine\X11 Driver' </dev/null >>"$WINEPREFIX/wineboot.log" 2>&1
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: wine_edges.sh start|stop" >&2
    exit 2
    ;;
esac
