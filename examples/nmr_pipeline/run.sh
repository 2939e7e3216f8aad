#!/bin/sh
# The structure elucidation pipeline on an unknown C4H8O2: generate every
# candidate constitution with quorvane4, rank them against the measured 13C
# spectrum with Lothmarine through a small Java host, print the best ten.
# Usage: examples/nmr_pipeline/run.sh <build folder>   (from the repository)
set -e
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tables=$(cd "$here/../../nmr/tables" && pwd)
work="$build/demo-nmr"
mkdir -p "$work/classes"
cp "$here/unknown.dat" "$here/unknown_frag.mol" "$here/measured.txt" "$work/"
# Lothmarine reads its shift tables from the current folder.
cp "$tables"/substr.* "$tables"/increm.* "$work/"
cd "$work"
echo "Candidates of $(sed -n 's/^Molecular formula: //p' unknown.dat) from quorvane4:"
"$build/generator/engine/quorvane4" unknown.dat candidates.sd </dev/null | tr '\r' '\n' | grep 'Number of structures'
echo "Measured 13C signals (ppm, nuclei, attached hydrogens):"
grep -v '^#' measured.txt
javac -d classes "$here/RankCandidates.java" "$here/Molecule.java" "$here/Veltrane/Ranking/RankingThread.java"
echo
java -Djava.library.path="$build/nmr/ranking" -cp classes RankCandidates candidates.sd measured.txt 1 result.txt 10
