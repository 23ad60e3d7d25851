#!/usr/bin/env bash
# The real tailbench.exe under Wine on a private Xvfb, started on screens of
# 96, 120, 144 and 192 DPI (the prefix's LogPixels, which a Wine server reads
# when it starts): its form must come up laid out for each. Arguments: the
# wine-run.sh wrapper, the prefix, the driver, the window's program.
set -euo pipefail
wine_run=$1 prefix=$2 driver=$3 program=$4

windows_path() { local p; p=$(readlink -f "$1"); echo "Z:${p//\//\\}"; }
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# Ends the prefix's Wine server and waits until it is gone, so that the
# next program starts a new one, which reads the registry anew.
stop_wine() { WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true; WINEPREFIX=$prefix "$wineserver" -w 2>/dev/null || true; }

log_pixels() {
  "$wine_run" "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    >/dev/null
}

if [[ -z ${TAILBENCH_DPI_INNER:-} ]]; then
  # A Wine server the earlier tests left running would keep their desktop.
  stop_wine
  # One X server for every DPI; the prefix goes back to 96 DPI for the tests
  # after this one, however this ends.
  trap 'log_pixels 96; stop_wine' EXIT
  TAILBENCH_DPI_INNER=1 timeout 560 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    "$0" "$@"
  exit
fi

status=0
for dpi in 96 120 144 192; do
  log_pixels "$dpi"
  stop_wine
  rc=0
  "$wine_run" "$prefix" "$driver" --layout "$dpi" "$(windows_path "$program")" || rc=$?
  [[ $rc -eq 77 ]] && exit 77
  [[ $rc -eq 0 ]] || status=1
done
exit $status
