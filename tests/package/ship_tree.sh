#!/usr/bin/env bash
# What `make deb`, `make install` and `make windows` build: a tree
# configured without the tests holds every target the package installs and
# no test or benchmark, on Linux and on Windows.
# usage: ship_tree.sh SOURCE_DIR
set -euo pipefail
source=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

fail() { echo "ship_tree: FAILED: $*" >&2; exit 1; }

timeout 300 cmake -S "$source" -B "$tree" -G Ninja -DTAILBENCH_TESTS=OFF >"$tree/configure.log" 2>&1 ||
  { cat "$tree/configure.log"; fail "configure"; }
targets=$(ninja -C "$tree" -t targets all | sed 's/:.*//')

# What the package installs, by its install rules.
for shipped in tailbench tailbench-window tailbench-saved tailbench-plot tailbench_docs; do
  grep -qx "$shipped" <<<"$targets" || fail "no target $shipped"
done
for built in tailbench_tests tailbench_bench tailbench_firstrun tailbench_minimal_window \
  tailbench_reference_cli tailbench_testsupport; do
  ! grep -qx "$built" <<<"$targets" || fail "$built is built for the package"
done
! grep -q '^add_test' "$tree/CTestTestfile.cmake" 2>/dev/null || fail "tests are registered"

# `make windows` alike: the programs and the installer, no Windows test, and
# no second installer, which only the upgrade's test installs.
windows=$tree/windows
timeout 300 cmake -S "$source" -B "$windows" -G Ninja -DTAILBENCH_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" >"$tree/windows.log" 2>&1 ||
  { cat "$tree/windows.log"; fail "configure for Windows"; }
targets=$(ninja -C "$windows" -t targets all | sed 's/:.*//')
for shipped in tailbench tailbench_console tailbench_installer; do
  grep -qx "$shipped" <<<"$targets" || fail "no Windows target $shipped"
done
for built in tailbench_win32_tests tailbench_form_driver tailbench_ctrlc_driver gtest; do
  ! grep -qx "$built" <<<"$targets" || fail "$built is built for the Windows package"
done
! grep -q 'tests/.*[.]msi$' <<<"$targets" || fail "the upgrade test's installer is built"
! grep -q '^add_test' "$windows/CTestTestfile.cmake" 2>/dev/null || fail "Windows tests are registered"
echo "ship_tree: the trees build what ships and nothing else, for Linux and for Windows"
