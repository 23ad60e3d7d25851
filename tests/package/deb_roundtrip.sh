#!/usr/bin/env bash
# Builds the Debian package from a build tree, installs it as a user would,
# uses it, and removes it again, leaving the machine as it found it even when
# a step fails.
# usage: deb_roundtrip.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
app_id=org.tailbench.TailBench
skip=77

say() { echo "deb_roundtrip: $*"; }
fail() { say "FAILED: $*" >&2; exit 1; }

if [[ $(id -u) -eq 0 ]]; then
  sudo=()
elif sudo -n true 2>/dev/null; then
  sudo=(sudo -n)
else
  say "installing a package needs root or sudo without a password; skipped"
  exit $skip
fi
as_root() { "${sudo[@]}" "$@"; }

# Trees built side by side on one machine run this test too: one at a time.
exec 9>/run/lock/tailbench-deb-roundtrip.lock
flock -w 600 9 || fail "another run of this test holds the lock"

installed() { dpkg-query -W -f='${db:Status-Status}' tailbench 2>/dev/null | grep -qv '^not-installed$'; }
if installed; then
  say "a tailbench package is installed on this machine already; leaving it alone, skipped"
  exit $skip
fi

work=$(mktemp -d)
chmod 755 "$work"
window=
cleanup() {
  [[ -z $window ]] || kill "$window" 2>/dev/null || true
  if installed; then
    say "removing the package"
    as_root dpkg --purge tailbench >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

t() { timeout 120 "$@"; }

say "building the package"
t cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(echo "$work"/deb/tailbench_"$version"_*.deb)
[[ -f $deb ]] || fail "no package tailbench_${version}_*.deb"

say "lintian"
lint=0
t lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || lint=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
((lint == 0)) || fail "lintian reports errors"

# Installing copies files; the triggers of the icon cache and man-db do the rest.
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -vxE '|control|md5sums' || true)
[[ -z $scripts ]] || fail "maintainer scripts in the package: $scripts"

# Whatever the package holds that was not here before must be gone after.
mapfile -t paths < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^/*$')
new=()
for path in "${paths[@]}"; do [[ -e $path ]] || new+=("$path"); done

say "installing $deb"
# A local package whose dependencies are all installed needs no network.
t "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
  --no-install-recommends -o DPkg::Lock::Timeout=120 "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get install"; }

say "running the installed program"
[[ $(command -v tailbench) == /usr/bin/tailbench ]] || fail "tailbench is not /usr/bin/tailbench"
[[ $(t tailbench --version) == "tailbench $version" ]] || fail "tailbench --version"

home=$work/home
mkdir "$home"
as_root chown nobody:nogroup "$home"
as_root setpriv --reuid=nobody --regid=nogroup --clear-groups test -w /usr/bin &&
  fail "nobody can write /usr/bin"
t "${sudo[@]}" setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i HOME="$home" PATH=/usr/bin:/bin tailbench make stream >"$work/run.log" 2>&1 ||
  { cat "$work/run.log"; fail "tailbench make stream as nobody"; }
cat "$work/run.log"
data=$home/.cache/tailbench/tailbench.txt
[[ $(stat -c %s "$data") == 52428800 ]] || fail "no 50-MiB data file at $data"
[[ ! -e /usr/bin/tailbench.txt ]] || fail "a data file in /usr/bin"
# Even a user who could write there keeps the installed copy's folder clean.
t env -i HOME="$work/root" PATH=/usr/bin:/bin tailbench --help | grep -qxF "Data file: $work/root/.cache/tailbench/tailbench.txt" ||
  fail "--help of root does not name root's cache folder"

say "opening the installed copy's window (offscreen)"
module=$(dpkg -L tailbench | grep '/tailbench-window\.so$') || fail "the package has no window module"
env -i HOME="$work/root" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen tailbench >"$work/window.log" 2>&1 &
window=$!
for _ in $(seq 100); do
  grep -qF "$module" "/proc/$window/maps" 2>/dev/null && break
  kill -0 "$window" 2>/dev/null || break
  sleep 0.1
done
grep -qF "$module" "/proc/$window/maps" 2>/dev/null || { cat "$work/window.log"; fail "the window did not load $module"; }
kill "$window"
wait "$window" || true
window=

say "checking the desktop entry, the icon, the metadata and the manual page"
entry=/usr/share/applications/$app_id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ $(command -v "${exec_line%% *}") == /usr/bin/tailbench ]] || fail "the entry does not start tailbench"
[[ -f /usr/share/icons/hicolor/scalable/apps/$app_id.svg ]] || fail "no scalable icon"
[[ -f /usr/share/icons/hicolor/48x48/apps/$app_id.png ]] || fail "no 48x48 icon"
t appstreamcli validate --no-net --no-color "/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate"
[[ $(man -w tailbench) == /usr/share/man/man1/tailbench.1.gz ]] || fail "man -w tailbench"
MANWIDTH=80 t man -P cat tailbench 2>&1 | grep -Eq "tailbench +- time two ways" || fail "man tailbench"
MANWIDTH=80 t man -P cat tailbench 2>&1 | grep -q -- "--tail-size SIZE" || fail "man tailbench lists no options"
for completion in /usr/share/bash-completion/completions/tailbench \
  /usr/share/zsh/vendor-completions/_tailbench /usr/share/fish/vendor_completions.d/tailbench.fish; do
  [[ -f $completion ]] || fail "no completion $completion"
done

say "removing the package"
t "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=120 \
  tailbench >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge"; }
installed && fail "still installed after the purge"
left=()
for path in "${new[@]}"; do [[ ! -e $path ]] || left+=("$path"); done
((${#left[@]} == 0)) || fail "left behind: ${left[*]}"
say "ok"
