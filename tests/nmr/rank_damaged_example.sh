#!/bin/sh
# The example host RankCandidates on an SD file whose damaged entries (a cut
# atom block, V3000, a counts line that is no numbers, no atoms) stand
# between two good candidates: every entry gets its result line, the damaged
# ones are listed as such, and ethyl acetate still ranks first.
# Usage: rank_damaged_example.sh <repository> <build folder>
set -e
repo=$1
build=$2
work="$build/tests/nmr/rank_damaged_work"
rm -rf "$work"
mkdir -p "$work/classes"
cd "$work"
cp "$repo"/nmr/tables/substr.* "$repo"/nmr/tables/increm.* .
cp "$repo/tests/data/nmr/mixed_candidates.sd" "$repo/examples/nmr_pipeline/measured.txt" .
javac -d classes "$repo"/examples/nmr_pipeline/*.java "$repo"/examples/nmr_pipeline/Veltrane/Ranking/*.java
out=$(java -Djava.library.path="$build/nmr/ranking" -cp classes RankCandidates mixed_candidates.sd measured.txt 1 res.txt 10)
printf '%s\n' "$out"
fail() { echo "FAILED: $1"; exit 1; }
[ "$(wc -l < res.txt)" -eq 6 ] || fail "res.txt has not one line per entry"
[ "$(grep -c '^30	Error: ' res.txt)" -eq 4 ] || fail "the damaged entries have no failure lines"
printf '%s\n' "$out" | grep -q '^6 candidates ranked' || fail "not every entry was ranked"
printf '%s\n' "$out" | grep -qE '^ +1 +1 .* CH3-C\(=O\)-O-CH2-CH3$' || fail "ethyl acetate is not first"
printf '%s\n' "$out" | grep -qE '^ +2 +5 .* CH3-CH2-C\(=O\)-O-CH3$' || fail "methyl propanoate is not second"
[ "$(printf '%s\n' "$out" | grep -c '(damaged entry)')" -eq 4 ] || fail "the damaged entries are not listed"
# A first entry cut to its title and "$$$$" (a SMILES line) costs only its own
# line, and a data value in UTF-8 (a melting point in degrees) is read.
printf 'CCO ethanol\n$$$$\n' > shifted.sd
awk 'NR == 16 { print; print "> <mp>"; print "82 \302\260C"; print ""; next } { print }' mixed_candidates.sd >> shifted.sd
out=$(java -Djava.library.path="$build/nmr/ranking" -cp classes RankCandidates shifted.sd measured.txt 1 res.txt 10 2>&1)
printf '%s\n' "$out"
[ "$(wc -l < res.txt)" -eq 7 ] || fail "shifted.sd: res.txt has not one line per entry"
printf '%s\n' "$out" | grep -q '^7 candidates ranked' || fail "shifted.sd: not every entry was ranked"
printf '%s\n' "$out" | grep -qE '^ +1 +2 .* CH3-C\(=O\)-O-CH2-CH3$' || fail "shifted.sd: ethyl acetate is not first"
printf '%s\n' "$out" | grep -qE '^ +2 +6 .* CH3-CH2-C\(=O\)-O-CH3$' || fail "shifted.sd: methyl propanoate is not second"
[ "$(printf '%s\n' "$out" | grep -c '(damaged entry)')" -eq 5 ] || fail "shifted.sd: the damaged entries are not listed"
# Measured signals it cannot use stop it with a message, not a stack trace:
# a missing file, the failure line an analysis writes in place of its
# table, a line that is no signal, a count that is no number.
rank() { java -Djava.library.path="$build/nmr/ranking" -cp classes RankCandidates "$@" 2>&1; }
printf 'Error: Not possible to analyze spectrum\n' > failed.txt
printf '171.1 1 100\n60.5 one 100\n' > bad.txt
printf 'Shift\tnNuclei\tPattern\n' > empty.txt
for case in "nosuch.txt 1:Error: Not possible to open nosuch.txt!" \
            "failed.txt 1:Error: failed.txt holds no signals: Error: Not possible to analyze spectrum" \
            "bad.txt 1:Error: Line 2 of bad.txt is no signal (shift nuclei pattern): 60.5 one 100" \
            "empty.txt 1:Error: empty.txt holds no signals!" \
            "measured.txt x:Error: method and count must be whole numbers!"; do
  args=${case%%:*}
  expected=${case#*:}
  set +e
  got=$(rank mixed_candidates.sd ${args% *} ${args#* } res.txt 10)
  code=$?
  set -e
  [ "$code" -eq 1 ] || fail "exit $code for $args"
  [ "$got" = "$expected" ] || fail "for $args: $got"
done
# A result file that is the measured file, under any name, is refused and
# the measured signals are kept.
ln -s measured.txt link.txt
ln measured.txt hard.txt
cp measured.txt kept.txt
for result in measured.txt ./measured.txt link.txt hard.txt; do
  set +e
  got=$(rank mixed_candidates.sd measured.txt 1 "$result" 10)
  code=$?
  set -e
  [ "$code" -eq 1 ] || fail "exit $code for the result file $result"
  [ "$got" = "Error: Not possible to write $result: it is the measured file measured.txt!" ] || fail "for $result: $got"
  cmp -s measured.txt kept.txt || fail "the result file $result changed the measured file"
done
cd "$build"
rm -rf "$work"
