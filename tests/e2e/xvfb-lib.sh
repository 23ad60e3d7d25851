# shellcheck shell=bash
# Running the real program on a private Xvfb and finding and clicking its
# window, shared by tests/e2e_xvfb.sh and scripts/screenshot; the start-up
# timing (scripts/startup-time, tests/startup_time.sh) takes its Xvfb too.
# Sourced, with bash; it defines functions and the button_at table, and starts
# nothing by itself.

# shellcheck source-path=SCRIPTDIR source=processes.sh
source "$(dirname "${BASH_SOURCE[0]}")/processes.sh"

# start_xvfb WORK SECONDS [PREFIX...]: starts Xvfb for at most SECONDS,
# logging to WORK/xvfb.log, and sets xvfb_pid; once it listens (10 s at most),
# exports DISPLAY and a session for the program with no Wayland and no forced
# platform, so that Qt takes its real xcb one. Returns 1 if it did not start.
# PREFIX is a command Xvfb runs under, such as chrt for a real-time priority.
start_xvfb() {
  local work=$1 seconds=$2 display='' i
  timeout -k 2 "$seconds" "${@:3}" Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 \
    3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for ((i = 0; i < 100; i++)); do
    # read succeeds once Xvfb has written the whole line, that is once it listens.
    read -r display 2>/dev/null <"$work/display" && break
    alive "$xvfb_pid" || break
    sleep 0.1
  done
  [[ $display =~ ^[0-9]+$ ]] || return 1
  # Clients connect without authorization (the server runs without -auth), so
  # an unrelated cookie file cannot get in the way. With no session bus set,
  # libdbus would launch one for the display that outlives the run: point it
  # at none.
  export DISPLAY=":$display" XAUTHORITY="$work/Xauthority" XDG_RUNTIME_DIR="$work/runtime" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY SESSION_MANAGER
}

# find_form1 PID: prints the id of the one window named Form1 shown, waiting
# up to 20 s while the process PID runs; prints what it found otherwise, and
# returns 1.
find_form1() {
  local window='' i
  for ((i = 0; i < 100; i++)); do
    window=$(bounded 5 xdotool search --onlyvisible --name '^Form1$' 2>/dev/null || true)
    [[ -n $window ]] && break
    alive "$1" || break
    sleep 0.2
  done
  echo "$window"
  [[ $window =~ ^[0-9]+$ ]]
}

# The button centres in the window's client area.
declare -A button_at=([Button1]="140 28" [Button2]="140 60" [Button3]="140 116")

# click_button WINDOW NAME: a left click in the middle of the button NAME.
click_button() {
  # shellcheck disable=SC2086 # the two coordinates
  bounded 10 xdotool mousemove --window "$1" ${button_at[$2]} click 1
}
