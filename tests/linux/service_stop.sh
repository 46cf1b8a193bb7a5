# Shared by the test services' scripts: stop_service PIDFILE ends the
# process the file names (the one the script started) and removes the file.
stop_service() {
  [ -f "$1" ] || return 0
  pid=$(cat "$1")
  if kill "$pid" 2>/dev/null; then
    i=0
    while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  fi
  rm -f "$1"
}
