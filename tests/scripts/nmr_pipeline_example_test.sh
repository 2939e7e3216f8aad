#!/bin/sh
# The pipeline example, run into a scratch folder: ranked against the signals
# Pindaroske finds in its 13C spectrum, the true compound of the unknown
# (ethyl acetate) is among the best three candidates with the shipped tables.
# Usage: nmr_pipeline_example_test.sh <repository> <build folder>
set -e
repo=$1
build=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nmr_pipeline.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
out=$("$repo/examples/nmr_pipeline/run.sh" "$build" "$scratch/demo-nmr")
printf '%s\n' "$out"
printf '%s\n' "$out" | grep -qE '^ +[123] .* CH3-C\(=O\)-O-CH2-CH3$' || { echo "FAILED: ethyl acetate is not among the best three"; exit 1; }
