#!/usr/bin/env bash
# The real tailbench.exe under Wine on a private Xvfb, started on screens of
# 96, 120, 144 and 192 DPI (the prefix's LogPixels, which Wine reads at each
# program's start): its form must come up laid out for each. Arguments: the
# wine-run.sh wrapper, the prefix, the driver, the window's program.
set -euo pipefail
wine_run=$1 prefix=$2 driver=$3 program=$4

windows_path() { local p; p=$(readlink -f "$1"); echo "Z:${p//\//\\}"; }
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

log_pixels() {
  "$wine_run" "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    >/dev/null
}
# The prefix goes back to 96 DPI for the tests after this one, however this ends.
trap 'log_pixels 96; WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true' EXIT

# A Wine server the earlier tests left running would keep their desktop.
WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true

status=0
for dpi in 96 120 144 192; do
  log_pixels "$dpi"
  rc=0
  timeout 180 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    "$wine_run" "$prefix" "$driver" --layout "$dpi" "$(windows_path "$program")" || rc=$?
  [[ $rc -eq 77 ]] && exit 77
  [[ $rc -eq 0 ]] || status=1
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
done
exit $status
