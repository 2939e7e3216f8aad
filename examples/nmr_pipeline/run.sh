#!/bin/sh
# The structure elucidation pipeline on an unknown C4H8O2: generate every
# candidate constitution with quorvane4, turn its measured 13C spectrum into a
# table of signals with Pindaroske, rank the candidates against that table
# with Lothmarine, and print the best ten (small Java hosts for both calls).
# Usage: examples/nmr_pipeline/run.sh <build folder> [work folder]   (from the repository)
# The work folder, which receives every file of the run, is
# <build folder>/demo-nmr unless given.
set -e
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tables=$(cd "$here/../../nmr/tables" && pwd)
mkdir -p "${2:-$build/demo-nmr}/classes"
work=$(cd "${2:-$build/demo-nmr}" && pwd)
cp "$here/unknown.dat" "$here/unknown_frag.mol" "$here/unknown_13c.jdx" "$work/"
# Both libraries read the shift tables from the current folder.
cp "$tables"/substr.* "$tables"/increm.* "$work/"
cd "$work"
echo "Candidates of $(sed -n 's/^Molecular formula: //p' unknown.dat) from quorvane4:"
"$build/generator/engine/quorvane4" unknown.dat candidates.sd </dev/null | tr '\r' '\n' | grep 'Number of structures'
javac -d classes "$here"/*.java "$here"/Veltrane/Ranking/*.java
libraries="$build/nmr/analysis:$build/nmr/ranking"
# The 13C spectrum is an APT spectrum (C and CH2 up, CH and CH3 down), so the
# signs of its peaks give the parity of the attached hydrogens: method 2. For
# 13C the analysis needs only the number of carbons of the proposed
# structure, which the fragments file of the formula gives.
echo "Signals of the 13C spectrum (unknown_13c.jdx) found by Pindaroske:"
java -Djava.library.path="$libraries" -cp classes AnalyseNmr unknown_frag.mol unknown_13c.jdx 2 signals.txt
echo
java -Djava.library.path="$libraries" -cp classes RankCandidates candidates.sd signals.txt 2 result.txt 10
