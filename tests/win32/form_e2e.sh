#!/usr/bin/env bash
# The real tailbench.exe under Wine on a private Xvfb, driven by
# tailbench_form_driver.exe. Arguments: the wine-run.sh wrapper, the prefix,
# the driver, the window's program, the command line's program.
set -euo pipefail
wine_run=$1 prefix=$2 driver=$3 program=$4 console=$5

# The driver starts the program by its Windows path.
windows_path() { local p; p=$(readlink -f "$1"); echo "Z:${p//\//\\}"; }

# A Wine server the earlier tests left running would keep their desktop,
# which has no display.
WINEPREFIX=$prefix "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k 2>/dev/null || true

exec timeout 280 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  "$wine_run" "$prefix" "$driver" "$(windows_path "$program")" "$(windows_path "$console")"
