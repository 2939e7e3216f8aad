#!/bin/sh
# `make demo` and `make demo-nmr` (their own steps, without building again),
# run into a scratch folder through DEMO_OUT: demo writes its structures
# there and none into the source tree, and both end by saying where their
# results are. Without DEMO_OUT they write into the build folder. What the
# user's own `make demo` and `make demo-nmr` wrote into the build folder
# (demo_out.sd, demo-nmr/) is left exactly as it was.
# Usage: demo_targets_test.sh <repository> <build folder>
set -e
repo=$1
build=$(cd "$2" && pwd)
fail() { echo "FAILED: $1"; exit 1; }
steps="-o deps -o configure -o build"

# Names, sizes, times and checksums of the user's demo results.
snapshot() {
    for f in "$build/demo_out.sd" "$build/demo-nmr"; do
        [ -e "$f" ] || continue
        find "$f" -exec stat -c '%n %s %y' {} + | sort
        find "$f" -type f -exec cksum {} + | sort
    done
}
before=$(snapshot)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/demo_targets.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

out=$(make -s -C "$repo" $steps demo BUILD="$build" DEMO_OUT="$scratch" < /dev/null)
printf '%s\n' "$out"
[ -s "$scratch/demo_out.sd" ] || fail "no $scratch/demo_out.sd"
[ ! -e "$repo/examples/demo_out.sd" ] || fail "demo wrote into examples/"
[ "$(printf '%s\n' "$out" | tail -n 1)" = "The structures are in $scratch/demo_out.sd" ] || fail "demo does not end by saying where"

out=$(make -s -C "$repo" $steps demo-nmr BUILD="$build" DEMO_OUT="$scratch" < /dev/null)
printf '%s\n' "$out"
printf '%s\n' "$out" | tail -n 1 | grep -q "are in $scratch/demo-nmr/" || fail "demo-nmr does not end by saying where"
for f in candidates.sd signals.txt result.txt; do [ -s "$scratch/demo-nmr/$f" ] || fail "no $f"; done

# Without DEMO_OUT the results go to the build folder (shown, not run).
plan=$(make -n -s -C "$repo" $steps demo demo-nmr BUILD="$build" < /dev/null)
printf '%s\n' "$plan" | grep -q "quorvane4 demo.dat $build/demo_out.sd" || fail "demo does not write into the build folder"
printf '%s\n' "$plan" | grep -q "run.sh $build $build/demo-nmr" || fail "demo-nmr does not write into the build folder"

[ "$(snapshot)" = "$before" ] || fail "the demo results in $build were changed"
