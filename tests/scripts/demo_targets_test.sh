#!/bin/sh
# `make demo` and `make demo-nmr` (their own steps, without building again):
# demo writes its structures into the build folder and none into the source
# tree, and both end by saying where their results are.
# Usage: demo_targets_test.sh <repository> <build folder>
set -e
repo=$1
build=$2
fail() { echo "FAILED: $1"; exit 1; }
steps="-o deps -o configure -o build"
rm -f "$build/demo_out.sd"
out=$(make -s -C "$repo" $steps demo BUILD="$build" < /dev/null)
printf '%s\n' "$out"
[ -s "$build/demo_out.sd" ] || fail "no $build/demo_out.sd"
[ ! -e "$repo/examples/demo_out.sd" ] || fail "demo wrote into examples/"
[ "$(printf '%s\n' "$out" | tail -n 1)" = "The structures are in $build/demo_out.sd" ] || fail "demo does not end by saying where"
rm -f "$build/demo_out.sd"
out=$(make -s -C "$repo" $steps demo-nmr BUILD="$build" < /dev/null)
printf '%s\n' "$out"
printf '%s\n' "$out" | tail -n 1 | grep -q "are in $build/demo-nmr/" || fail "demo-nmr does not end by saying where"
for f in candidates.sd signals.txt result.txt; do [ -s "$build/demo-nmr/$f" ] || fail "no $f"; done
