#!/usr/bin/env bash
# Checks the start-up timing tools on a private Xvfb: scripts/map-time.pl
# times a real window, tells a program that never shows one from one that
# ends first, and leaves nothing of the program running either way; and
# scripts/startup-time runs start to finish and stops what it started. The
# figures themselves are not judged here (make startup-time does that).
#
#   tests/startup_time.sh /abs/path/to/build/tailbench /abs/path/to/minimal-window
set -euo pipefail

usage() { echo "usage: $0 /path/to/tailbench /path/to/minimal-window" >&2; exit 2; }
[[ $# -eq 2 && -x $1 && -x $2 ]] || usage
program=$1 minimal=$2
here=$(cd "$(dirname "$0")" && pwd)
scripts=$(cd "$here/../scripts" && pwd)
# shellcheck source-path=SCRIPTDIR source=e2e/xvfb-lib.sh
source "$here/e2e/xvfb-lib.sh"
# shellcheck source-path=SCRIPTDIR source=e2e/harness.sh
source "$here/e2e/harness.sh"
harness "startup-time test"

work=$(mktemp -d "${TMPDIR:-/tmp}/tailbench-startup-test.XXXXXX")
xvfb_pid=''
cleanup() {
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" 120 || { say "Xvfb did not start"; exit 1; }

# A copy under a unique name, so that pgrep finds this test's processes only.
cp "$program" "$work/tailbench"
nothing_left() { ! pgrep -f "$work/" >/dev/null; }

# map-time.pl SECONDS PROGRAM... ; wanted exit status; what stdout must match.
map_time() {
  local want=$1 pattern=$2 status=0 out
  shift 2
  out=$(timeout -k 2 30 perl "$scripts/map-time.pl" "$@" 2>"$work/err") || status=$?
  [[ $status == "$want" ]] || { say "exit status $status, wanted $want: $(cat "$work/err")"; return 1; }
  [[ $out =~ $pattern ]] || { say "printed '$out'"; return 1; }
  nothing_left || { say "left running: $(pgrep -af "$work/")"; return 1; }
}

check "times the real window: milliseconds to the map, then on a processor" \
  map_time 0 '^[0-9]+\.[0-9]{3} [0-9]+\.[0-9]{3}$' 20 "$work/tailbench"
check "finds the window of a program started through a wrapper" \
  map_time 0 '^[0-9.]+ [0-9.]+$' 20 sh -c "\"$work/tailbench\"; :"
check "a program that ends without a window: status 1 at once" \
  map_time 1 '^$' 20 sh -c "exit 3"
check "no window in time: status 1, and the program and its children are ended" \
  map_time 1 '^$' 1 sh -c "\"$work/tailbench\" -platform offscreen & sleep 30 # $work/"
check "usage error: status 2" map_time 2 '^$' x "$work/tailbench"

# In a session of its own, so that whatever it leaves running can be found.
whole_run() {
  local session status=0
  RUNS=1 LIMIT=1000 setsid timeout -k 2 120 "$scripts/startup-time" "$work/tailbench" "$minimal" \
    >"$work/out" 2>&1 &
  session=$!
  wait "$session" || status=$?
  ((status == 0)) || { cat "$work/out"; return 1; }
  grep -q 'tailbench .*ms to the window' "$work/out" \
    && grep -q "$(basename "$minimal") .*ms to the window" "$work/out" \
    && grep -q 'ratio [0-9.]*: within' "$work/out" || { cat "$work/out"; return 1; }
  ! pgrep -s "$session" >/dev/null || { say "left running: $(pgrep -a -s "$session")"; return 1; }
  nothing_left
}
check "startup-time runs both programs, reports both, and stops its server" whole_run

finish
