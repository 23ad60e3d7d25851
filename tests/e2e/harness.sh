# shellcheck shell=bash
# What the end-to-end runs share (tests/e2e_xvfb.sh, tests/e2e_wayland.sh,
# and the counting in tests/startup_time.sh): checks counted and named on a
# line each, a last line "NAME: N passed, N failed" with a status that says
# whether every check passed, and the checks of the data file Button1
# writes. Sourced, with bash; it brings processes.sh along and starts nothing.

# shellcheck source-path=SCRIPTDIR source=processes.sh
source "$(dirname "${BASH_SOURCE[0]}")/processes.sh"

# harness NAME [WORK LOG...]: NAME begins every line the run prints; when a
# check has failed, the last line follows the logs WORK/LOG.log that are not
# empty, in the order given.
harness() {
  harness_name=$1
  harness_work=${2:-}
  harness_logs=("${@:3}")
}
passed=0 failed=0 finished=false

say() { echo "$harness_name: $*"; }
pass() { passed=$((passed + 1)); say "ok - $*"; }
fail() { failed=$((failed + 1)); say "FAILED - $*"; }
# check WHAT COMMAND...: one counted check. COMMAND runs as an if-condition,
# where set -e is off, so the predicates return their failures explicitly.
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

show_logs() {
  local log
  for log in "${harness_logs[@]}"; do
    [[ -s $harness_work/$log.log ]] || continue
    say "$log output:"
    sed 's/^/    /' "$harness_work/$log.log"
  done
}
finish() {
  finished=true
  ((failed == 0)) || show_logs
  echo "$harness_name: $passed passed, $failed failed"
  ((failed == 0))
}
# A failed step that leaves nothing to test further.
abort() {
  fail "$*"
  finish || true
  exit 1
}
# finish_early STATUS: from the EXIT trap, so that a run that stopped before
# finish (set -e, a signal) still counts that as a failure and ends with the
# last line.
finish_early() {
  $finished || { fail "stopped early (status $1)"; finish || true; }
}

# --- the data file Button1 writes --------------------------------------------

# 51,200 lines of 1,021 '*', '#', CR LF: 50 MiB. Each run sets data_file to
# where its copy of the program writes it.
readonly file_bytes=52428800 file_lines=51200
# One line, less the LF that yes(1) adds.
file_line="$(printf '%*s' 1021 '' | tr ' ' '*')#"$'\r'

# Every line as above; cmp names the first byte and line that differ.
# shellcheck disable=SC2154 # data_file is the run's
data_file_exact() {
  local size
  size=$(stat -c %s "$data_file" 2>/dev/null) || { say "no data file"; return 1; }
  [[ $size == "$file_bytes" ]] || { say "data file has $size bytes"; return 1; }
  bounded 30 cmp "$data_file" <(yes "$file_line" | head -n "$file_lines")
}
no_data_file() { [[ ! -e $data_file ]]; }
