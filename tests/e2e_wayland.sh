#!/usr/bin/env bash
# Runs the real program natively on Wayland, on a private headless weston, as
# a Wayland desktop session starts it (WAYLAND_DISPLAY and
# XDG_SESSION_TYPE=wayland, no DISPLAY, no forced platform), and drives it
# over the accessibility bus: xdotool reaches X windows only. It checks that
# the window shows, both on the bus and in the compositor's own picture of
# its output, presses the buttons, and reads the data file and the labels.
# Every step is bounded in time, and the bus, the compositor and the program
# are stopped however the run ends.
#
#   tests/e2e_wayland.sh /abs/path/to/build/tailbench
#
# Needs weston, qt6-wayland, dbus, at-spi2-core, python3-gi with
# gir1.2-atspi-2.0 (tests/e2e/atspi.py), and ImageMagick's convert.
#
# weston's headless backend offers no seat at all, so nothing can press the
# close button Qt draws on the window's frame: the run ends the program with
# SIGTERM instead of closing it.
set -euo pipefail

usage() { echo "usage: $0 /path/to/tailbench" >&2; exit 2; }
[[ $# -eq 1 && -x $1 ]] || usage
program=$1
# Debian's own interpreter, which has the gi bindings, whatever python3
# comes first on the PATH.
here=$(cd "$(dirname "$0")" && pwd)
atspi=(/usr/bin/python3 "$here/e2e/atspi.py")
# shellcheck source-path=SCRIPTDIR source=e2e/harness.sh
source "$here/e2e/harness.sh"

readonly button1='50MBのファイルを作る'
readonly button2='最後の1MBを読み込む(TFileStream版)'
readonly button3='最後の1MBを読み込む(FileSeek版)'
# The window's widgets in the order of its layout, as the bus lists them.
expected_widgets="label	Label1
label	Label2
label	Label3
label	Label4
push button	$button1
push button	$button2
push button	$button3"
readonly background=0xff336699

work=$(mktemp -d "${TMPDIR:-/tmp}/tailbench-wayland.XXXXXX")
harness e2e-wayland "$work" app atspi weston bus
bus_pid='' weston_pid='' app_pid=''

# Stopping the bus's process group stops what the bus started on demand (the
# accessibility bus and its registry) too; stopping weston's, its helper
# clients.
cleanup() {
  finish_early $?
  stop "$app_pid"
  stop "$weston_pid"
  stop "$bus_pid"
  rm -rf "$work"
}
on_exit cleanup

# waits up to $1 tenths of a second for the socket $2, while process $3 runs
socket_appears() {
  local i
  for ((i = 0; i < $1; i++)); do
    [[ -S $2 ]] && return 0
    alive "$3" || return 1
    sleep 0.1
  done
  return 1
}

# --- a session of its own ---------------------------------------------------

# Nothing of the caller's session leaks in: no X display, no other compositor,
# bus, configuration or runtime files.
unset DISPLAY XAUTHORITY WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"

say "starting a D-Bus session bus"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
timeout -k 2 240 dbus-daemon --session --nofork --nosyslog --address="$DBUS_SESSION_BUS_ADDRESS" \
  </dev/null >"$work/bus.log" 2>&1 &
bus_pid=$!
socket_appears 100 "$XDG_RUNTIME_DIR/bus" "$bus_pid" || abort "the session bus did not start within 10 s"

# The accessibility bus is started on demand; asking for it now means the
# program finds it as it starts instead of joining it later.
bounded 20 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
  >/dev/null 2>>"$work/bus.log" || abort "no accessibility bus on the session bus"

# A plain background and no panel: whatever else the output shows is a window.
cat >"$work/weston.ini" <<EOF
[core]
idle-time=0
[shell]
panel-position=none
background-image=
background-color=$background
[input-method]
path=
EOF
socket=tailbench-e2e
say "starting weston, headless"
# --debug lets weston-screenshooter take the output's picture; pixman draws
# a picture there is to take.
timeout -k 2 240 weston --backend=headless-backend.so --socket="$socket" --config="$work/weston.ini" \
  --use-pixman --width=640 --height=480 --debug </dev/null >"$work/weston.log" 2>&1 &
weston_pid=$!
socket_appears 100 "$XDG_RUNTIME_DIR/$socket" "$weston_pid" || abort "weston did not start within 10 s"
export WAYLAND_DISPLAY=$socket XDG_SESSION_TYPE=wayland

# --- the program -------------------------------------------------------------

# A copy in the work directory, so its data file lands there too.
cp "$program" "$work/tailbench"
data_file=$work/tailbench.txt
say "starting $work/tailbench on $WAYLAND_DISPLAY"
# Qt joins the accessibility bus only when asked to, as a screen reader would.
(cd "$work" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec timeout -k 3 200 ./tailbench \
  </dev/null >"$work/app.log" 2>&1) &
app_pid=$!

running() { alive "$app_pid"; }
program_pid=''
for ((i = 0; i < 50; i++)); do
  program_pid=$(pgrep -P "$app_pid" -x tailbench || true)
  [[ -n $program_pid ]] && break
  running || break
  sleep 0.1
done
[[ $program_pid =~ ^[0-9]+$ ]] || abort "the program did not start"

widgets=$(bounded 40 "${atspi[@]}" window "$program_pid" Form1 30 2>>"$work/atspi.log" || true)
[[ -n $widgets ]] || abort "no window named Form1 shown within 30 s"
pass "window Form1 shown"
shows_its_widgets() {
  [[ $widgets == "$expected_widgets" ]] || { say "widgets:"$'\n'"$widgets"; return 1; }
}
check "Form1 holds Label1..Label4 and the three buttons with their captions" shows_its_widgets

on_wayland() {  # the plugin Qt loaded for the platform, from the program's maps
  grep -q '/platforms/libqwayland-[a-z]*\.so$' "/proc/$program_pid/maps" \
    || { say "no Wayland platform plugin loaded"; return 1; }
}
check "Qt chose its Wayland platform" on_wayland

# The compositor's picture of its output: everything that is not background
# is the window with the frame Qt draws around it, at least the client area.
drawn_on_output() {
  local shots=$work/shots size='' w h i
  mkdir -p "$shots"
  for ((i = 0; i < 25; i++)); do
    ((i == 0)) || sleep 0.2
    rm -f "$shots"/*.png
    (cd "$shots" && bounded 10 weston-screenshooter) >/dev/null 2>&1 || continue
    size=$(bounded 10 convert "$shots"/*.png -bordercolor "#${background:4}" -border 1 -trim \
      -format '%w %h' info: 2>/dev/null) || continue
    read -r w h <<<"$size"
    ((w >= 286 && h >= 164 && w < 640 && h < 480)) && return 0
  done
  say "the output shows ${size:-nothing} besides the background"
  return 1
}
check "weston shows the window on its output" drawn_on_output

# --- checks after each press ---------------------------------------------------

press() {
  say "pressing $1"
  running || abort "the program ended before $1 was pressed"
  bounded 90 "${atspi[@]}" press "$program_pid" "$1" || abort "could not press $1"
}

# The program is up, answers on the bus, and shows no window besides Form1
# (an error report would be one).
only_form1() {
  local shown
  running || { say "the program has ended"; return 1; }
  shown=$(bounded 20 "${atspi[@]}" windows "$program_pid") || return 1
  [[ $shown == *$'\tForm1' && $shown != *$'\n'* ]] || { say "windows shown: ${shown//$'\n'/, }"; return 1; }
}

labels=()
read_labels() {
  mapfile -t labels < <(bounded 20 "${atspi[@]}" labels "$program_pid")
  ((${#labels[@]} == 4)) || { say "labels: ${labels[*]}"; return 1; }
}
# labels_match PATTERN1 .. PATTERN4: each label's caption, whole
labels_match() {
  local want=("$@") i
  read_labels || return 1
  for i in 0 1 2 3; do
    [[ ${labels[i]} =~ ^${want[i]}$ ]] || { say "Label$((i + 1)) reads '${labels[i]}'"; return 1; }
  done
}
# The stream method's heap figure is the list of the last mebibyte's lines;
# the record method's adds its one-mebibyte buffer, still held.
readonly msec='[0-9]{1,3}(,[0-9]{3})* msec' one_mib='1,0[0-9]{2} kbyte' two_mib='2,0[0-9]{2} kbyte'

# --- without a data file the read buttons do nothing -------------------------

press "$button2"
press "$button3"
check "no data file appeared" no_data_file
check "labels keep their captions" labels_match Label1 Label2 Label3 Label4
check "Form1 alone, answering" only_form1

# --- Button1 writes the data file ----------------------------------------------

# The press returns once the program answers again, that is after the write.
press "$button1"
check "data file holds $file_lines lines of 1,021 '*', '#', CR LF ($file_bytes bytes)" data_file_exact
check "Form1 alone, answering" only_form1

# --- the read buttons show their figures ---------------------------------------

press "$button2"
check "Button2 shows the time in Label1 and about 1 MiB in Label3" \
  labels_match "$msec" Label2 "$one_mib" Label4
press "$button3"
check "Button3 shows the time in Label2 and about 2 MiB in Label4" \
  labels_match "$msec" "$msec" "$one_mib" "$two_mib"
check "Form1 alone, answering" only_form1

# --- the end -------------------------------------------------------------------

say "ending the program with SIGTERM"
stop "$app_pid"
app_pid=''

finish
