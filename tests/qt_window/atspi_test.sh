#!/bin/sh
# The real program's window read through AT-SPI (atspi_check.py), on an X
# server and in a D-Bus session of the test's own, with the toolkit's
# accessibility on as a screen reader turns it on.
#   atspi_test.sh VEYRANT
set -eu
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'sh "$here/../services/xvfb_server.sh" stop "$dir/x"; rm -rf "$dir"' EXIT
chmod 700 "$dir"
sh "$here/../services/xvfb_server.sh" start "$dir/x" 1024x768x24 >&2
DISPLAY=$(cat "$dir/x/display")
export DISPLAY XDG_RUNTIME_DIR="$dir" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# libxkbcommon-x11 copies the server's keymap names with strndup of their
# exact length; a sanitized build's strict string checks take that for an
# overflow.
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
dbus-run-session -- /usr/bin/python3 "$here/atspi_check.py" "$exe"
