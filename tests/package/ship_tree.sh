#!/usr/bin/env bash
# What `make deb` and `make install` build: a tree configured without the
# tests holds every target the package installs and no test or benchmark.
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
echo "ship_tree: the tree builds what ships and nothing else"
