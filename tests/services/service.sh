# Sourced by the scripts that start the tests' servers (Xvfb, weston,
# cupsd), so each is started, waited for, recorded and stopped the same way.
#   service_start PIDFILE LOG COMMAND...   runs COMMAND in the background,
#     reading nothing and writing LOG; PIDFILE records which process it is.
#     Descriptors above 2 pass on (Xvfb's -displayfd).
#   service_wait PIDFILE CONDITION...   waits until CONDITION (a command)
#     succeeds; false when the server ended first, or after
#     $SERVICE_DEADLINE seconds (30: a machine busy with a parallel build).
#   service_stop PIDFILE   ends the recorded process and waits until it has
#     gone, then removes PIDFILE; nothing to do when there is none.
# A pid file holds the pid and the process's start time: a pid reused
# since (a build folder kept across a restart) names another process,
# which is left alone. The variables are service_*, so none of the
# caller's change.

# The process's state and start time, from /proc (after its name, which may
# hold anything, up to the last ") ").
service_stat() {
  awk '{ sub(/.*\) /, ""); print $1, $20 }' "/proc/$1/stat" 2>/dev/null || true
}

# service_alive PID STARTED: still the process that started at STARTED,
# and not yet ended (a zombie has ended: nothing may reap it for a while).
service_alive() {
  service_now=$(service_stat "$1")
  case $service_now in "" | Z* | X*) return 1 ;; esac
  [ -n "$2" ] && [ "${service_now#* }" = "$2" ]
}

service_start() {
  service_pidfile=$1 service_log=$2
  shift 2
  "$@" </dev/null >"$service_log" 2>&1 &
  service_pid=$!
  service_now=$(service_stat "$service_pid")
  echo "$service_pid ${service_now#* }" >"$service_pidfile"
}

service_wait() {
  service_pidfile=$1
  shift
  read -r service_pid service_started <"$service_pidfile" || return 1
  service_end=$(($(date +%s) + ${SERVICE_DEADLINE:-30}))
  until "$@"; do
    service_alive "$service_pid" "$service_started" || return 1
    [ "$(date +%s)" -lt "$service_end" ] || return 1
    sleep 0.05
  done
}

service_stop() {
  [ -f "$1" ] || return 0
  service_pid='' service_started=''
  read -r service_pid service_started <"$1" || true
  if [ -n "$service_pid" ] && service_alive "$service_pid" "$service_started"; then
    kill "$service_pid" 2>/dev/null || true
    # Ten seconds to end on its own, ten more after SIGKILL.
    service_end=$(($(date +%s) + 10))
    service_signal=KILL
    while service_alive "$service_pid" "$service_started"; do
      if [ "$(date +%s)" -ge "$service_end" ]; then
        if [ -z "$service_signal" ]; then
          echo "process $service_pid did not end" >&2
          return 1
        fi
        kill -s "$service_signal" "$service_pid" 2>/dev/null || true
        service_signal=''
        service_end=$(($(date +%s) + 10))
      fi
      sleep 0.05
    done
  fi
  rm -f "$1"
}
