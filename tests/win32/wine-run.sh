#!/usr/bin/env bash
# Runs a program of the Windows build under Wine in the build's own prefix:
#   wine-run.sh PREFIX PROGRAM [ARGUMENTS...]   runs it, making the prefix first if need be
#   wine-run.sh --new PREFIX                    makes the prefix anew (once per test run)
# When Wine cannot start, it says so in one line and exits 77, which the
# tests take as skipped.
set -uo pipefail

fresh=false
if [[ ${1:-} == --new ]]; then
  fresh=true
  shift
fi
prefix=${1:?usage: wine-run.sh [--new] PREFIX [PROGRAM ARGUMENTS...]}
shift

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
skip() {
  echo "wine-run: Wine cannot start ($1): skipped" >&2
  exit 77
}
[[ -x $wine ]] || skip "no wine64"

# Wine keeps a file's read-only attribute in its permission bits, which root
# passes over: as root, every Wine process here (the server it starts
# included) runs with no capabilities, so that the bits hold as on Windows.
drop=()
if [[ $(id -u) -eq 0 ]]; then
  command -v setpriv >/dev/null || skip "no setpriv to drop root's capabilities"
  drop=(setpriv --bounding-set=-all --inh-caps=-all --)
fi

export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEARCH=win64
# No Mono or Gecko: a new prefix would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

# The form asks for its face by the Japanese name; Wine draws it with
# IPAGothic, from Debian's fonts, once the prefix names it as the stand-in.
# With no window manager on the test server, Wine draws the windows' frames
# and captions itself, as Windows does.
prefix_settings() {
  local reg=$prefix/settings.reg
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    '"ＭＳ ゴシック"="IPAGothic"' '"MS Gothic"="IPAGothic"' \
    '"ＭＳ Ｐゴシック"="IPAPGothic"' '"MS PGothic"="IPAPGothic"' '' \
    '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' '' |
    iconv -f UTF-8 -t UTF-16 >"$reg" &&
    "${drop[@]}" "$wine" regedit /S "$(winepath_of "$reg")"
}

winepath_of() { echo "Z:${1//\//\\}"; }

make_prefix() {
  [[ -d $prefix ]] && "$wineserver" -k 2>/dev/null
  rm -rf "$prefix"
  mkdir -p "$prefix" || skip "cannot make $prefix"
  timeout 120 "${drop[@]}" "$wine" wineboot -i >"$prefix.log" 2>&1 || skip "wineboot -i failed, see $prefix.log"
  prefix_settings >>"$prefix.log" 2>&1 || skip "cannot set up the prefix, see $prefix.log"
  touch "$prefix/.tailbench-ready"
}

# Tests may start at once: one of them makes the prefix, the others wait.
exec 9>"$prefix.lock" || skip "cannot lock $prefix.lock"
flock 9
if $fresh || [[ ! -e $prefix/.tailbench-ready ]]; then
  make_prefix
fi
flock -u 9
exec 9>&-

$fresh && exit 0
exec "${drop[@]}" "$wine" "$@"
