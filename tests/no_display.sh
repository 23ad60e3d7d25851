#!/usr/bin/env bash
# Started with no display at all, the program must say so in one line on
# stderr and exit with status 1, instead of aborting inside Qt.
set -u
binary=$1
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$binary" 2>&1 >/dev/null)
status=$?
failed=0
if [[ $status -ne 1 ]]; then
  echo "no-display: exit status $status, expected 1"
  failed=1
fi
if [[ $(printf '%s\n' "$err" | wc -l) -ne 1 || $err != tailbench:* ]]; then
  echo "no-display: expected one line starting 'tailbench:' on stderr, got:"
  printf '%s\n' "$err"
  failed=1
fi
[[ $failed -eq 0 ]] && echo "no-display: exit 1 with: $err"
exit $failed
