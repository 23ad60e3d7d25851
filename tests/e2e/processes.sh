# shellcheck shell=bash
# Bounding and stopping the processes an end-to-end run starts; sourced.
#
# A run starts each server and the program under timeout(1), with & from its
# own shell: $! is then timeout's own id, and timeout leads a process group of
# its own, which stop() ends as a whole, with whatever the process started.

bounded() { timeout -k 2 "$@"; }

# stop PID: ends the process group a timeout(1) wrapper leads, and reaps it.
stop() {
  [[ -n $1 ]] || return 0
  kill -TERM -- "-$1" 2>/dev/null || kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# alive PID: the process runs and has not ended unreaped.
alive() {
  local state
  [[ -n $1 ]] && read -r _ _ state _ 2>/dev/null <"/proc/$1/stat" && [[ $state != Z ]]
}

# on_exit FUNCTION: runs FUNCTION however the script ends; an interrupt or a
# TERM ends it through exit, with the status a shell the signal had killed
# would have, so that FUNCTION runs then too.
on_exit() {
  # shellcheck disable=SC2064 # the function's name, now
  trap "$1" EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}
