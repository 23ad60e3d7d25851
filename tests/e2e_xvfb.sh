#!/usr/bin/env bash
# Runs the real program on a private Xvfb through Qt's xcb platform and drives
# it as a user would: it clicks the buttons with xdotool, checks the data file
# Button1 writes, watches the result labels, and closes the window the way a
# window manager's close button does. Every step is bounded in time, and the
# server and the program are stopped however the run ends.
#
#   tests/e2e_xvfb.sh /abs/path/to/build/tailbench
#
# Needs Xvfb, xdotool, xwininfo and xprop, and perl-base for the window
# messages (tests/e2e/wm-protocols.pl). The label checks use ImageMagick's
# import and convert, and are skipped, saying so, where those are missing.
set -euo pipefail

usage() { echo "usage: $0 /path/to/tailbench" >&2; exit 2; }
[[ $# -eq 1 && -x $1 ]] || usage
program=$1
here=$(cd "$(dirname "$0")" && pwd)
wm_protocols=$here/e2e/wm-protocols.pl
# shellcheck source-path=SCRIPTDIR source=e2e/xvfb-lib.sh
source "$here/e2e/xvfb-lib.sh"
# shellcheck source-path=SCRIPTDIR source=e2e/harness.sh
source "$here/e2e/harness.sh"

# Where the result labels draw, one region each for Label1..Label4: wide enough
# for the longest figures, clear of the buttons above and below.
label_regions=(140x20+12+78 140x20+12+134 116x20+164+78 116x20+164+134)

work=$(mktemp -d "${TMPDIR:-/tmp}/tailbench-e2e.XXXXXX")
harness e2e "$work" app xvfb
xvfb_pid='' app_pid=''

# However the run ends, it ends with the summary line, and stops what it started.
cleanup() {
  finish_early $?
  stop "$app_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
on_exit cleanup

# The program's timeout(1) wrapper stands for it: it lives as long as the
# program does and exits with its status.
running() { alive "$app_pid"; }
exit_status=''
reap() {
  exit_status=0
  wait "$app_pid" || exit_status=$?
  app_pid=''
}

# --- the X server ----------------------------------------------------------

say "starting Xvfb"
start_xvfb "$work" 240 || abort "Xvfb did not start within 10 s"
say "Xvfb on $DISPLAY"

# --- the program -----------------------------------------------------------

# A copy in the work directory, so its data file lands there too.
cp "$program" "$work/tailbench"
data_file=$work/tailbench.txt
say "starting $work/tailbench"
(cd "$work" && exec timeout -k 3 200 ./tailbench </dev/null >"$work/app.log" 2>&1) &
app_pid=$!

window=$(find_form1 "$app_pid") \
  || abort "no single window named Form1 shown within 20 s (found: '${window//$'\n'/ }')"
pass "window Form1 shown"

answers() { bounded 15 perl "$wm_protocols" ping "$window" 10; }
check "window answers a ping" answers
program_pid=$(bounded 5 xdotool getwindowpid "$window" 2>/dev/null || true)
[[ $program_pid =~ ^[0-9]+$ ]] || abort "Form1 names no process id"

geometry_is() {
  local want=$1 got
  got=$(bounded 5 xwininfo -id "$window" | sed -n 's/^ *-geometry //p') || return 1
  [[ $got == "$want" ]] || { say "geometry is '$got'"; return 1; }
}
check "client area 286x164 at 192,107" geometry_is 286x164+192+107

# --- checks used after each click ----------------------------------------

# The program is up, its event loop answers, and it shows no window besides
# Form1 (an error report would be one). Two pings some time apart: the second
# comes after the program has handled the click, whatever it batched.
responsive() {
  running || { reap; say "the program has ended, exit status $exit_status"; return 1; }
  answers || return 1
  sleep 0.3
  answers || return 1
  local shown
  shown=$(bounded 5 xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null || true)
  [[ $shown == "$window" ]] || { say "windows shown: ${shown//$'\n'/ } (Form1 is $window)"; return 1; }
}

click() {
  say "clicking $1"
  running || { reap; abort "the program ended before $1 was clicked, exit status $exit_status"; }
  click_button "$window" "$1" || abort "could not click $1"
  local what="$1 click: program up, window answers, nothing else shown"
  if responsive; then pass "$what"; else abort "$what"; fi
}

data_file_complete() {  # the full size, waiting up to 30 s for the writer
  local size='' i
  for ((i = 0; i < 300; i++)); do
    size=$(stat -c %s "$data_file" 2>/dev/null || true)
    [[ $size == "$file_bytes" ]] && return 0
    sleep 0.1
  done
  say "data file size '${size:-none}' after 30 s"
  return 1
}

# Label checks compare each label's pixels with its first caption's.
labels=true
command -v import >/dev/null && command -v convert >/dev/null || labels=false
label_pixels() {  # prints one hash per label, Label1..Label4
  bounded 5 import -window "$window" "$work/shot.png" || return 1
  local region
  for region in "${label_regions[@]}"; do
    bounded 10 convert "$work/shot.png" -crop "$region" +repage -depth 8 rgb:- | md5sum | cut -c1-32
  done
}
first_captions=()
# labels_read "same new same new": Label1..Label4 keep or lost their first
# caption, waiting up to 5 s for a change to show.
labels_read() {
  local want=$1 now state i try
  for ((try = 0; try < 10; try++)); do
    ((try == 0)) || sleep 0.2
    running || { say "the program has ended"; return 1; }
    mapfile -t now < <(label_pixels)
    state=' (no capture)'
    [[ ${#now[@]} -eq 4 ]] || continue
    state=''
    for i in 0 1 2 3; do
      if [[ ${now[i]:-} == "${first_captions[i]}" ]]; then state+=' same'; else state+=' new'; fi
    done
    [[ ${state# } == "$want" ]] && return 0
  done
  say "labels 1-4 read:$state, wanted: $want"
  return 1
}
check_labels() {
  if $labels; then check "$1" labels_read "$2"; else say "skipped - $1 (no ImageMagick)"; fi
}

if $labels; then
  # The first captions, once two captures in a row agree: the window is painted.
  for ((i = 0; i < 25; i++)); do
    ((i == 0)) || sleep 0.2
    mapfile -t now < <(label_pixels)
    [[ ${#now[@]} -eq 4 && ${now[*]} == "${first_captions[*]}" ]] && break
    first_captions=("${now[@]}")
  done
  [[ ${#now[@]} -eq 4 && ${now[*]} == "${first_captions[*]}" ]] || abort "could not capture the labels"
else
  say "ImageMagick's import and convert not found: label checks skipped"
fi

# --- without a data file the read buttons do nothing ----------------------

say "without a data file"
click Button2
click Button3
check "no data file appeared" no_data_file
check_labels "labels keep their captions" "same same same same"

# --- Button1 writes the data file -----------------------------------------

click Button1
check "data file reached $file_bytes bytes" data_file_complete
check "data file holds $file_lines lines of 1,021 '*', '#', CR LF" data_file_exact

# --- with the data file, every button, in both orders ----------------------

say "with the data file: Button1, Button2, Button3, then Button3, Button2, Button1"
click Button1
click Button2
check_labels "Button2 shows its figures in Label1 and Label3" "new same new same"
click Button3
check_labels "Button3 shows its figures in Label2 and Label4" "new new new new"
click Button3
click Button2
click Button1

# --- closing ---------------------------------------------------------------

takes_delete() { bounded 5 xprop -id "$window" WM_PROTOCOLS | grep -qw WM_DELETE_WINDOW; }
check "window takes WM_DELETE_WINDOW" takes_delete

say "sending WM_DELETE_WINDOW"
closes() {
  local i
  bounded 15 perl "$wm_protocols" delete "$window" || return 1
  for ((i = 0; i < 100; i++)); do
    running || break
    sleep 0.1
  done
  running && { say "still running 10 s later"; return 1; }
  reap
}
check "program ends on WM_DELETE_WINDOW within 10 s" closes
exit_is_zero() { [[ $exit_status == 0 ]] || { say "exit status '$exit_status'"; return 1; }; }
check "exit status 0" exit_is_zero

# Button1 ran twice more over the existing file; the program has ended, so
# nothing is writing it now.
check "data file still exact after rewriting" data_file_exact

finish
