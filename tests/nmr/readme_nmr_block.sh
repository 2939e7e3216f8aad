#!/bin/sh
# Runs the by-hand lines of the NMR pipeline in README.md exactly as they are
# written, in a POSIX shell: every line must work, and both rankings must put
# the true compound (entry 43, ethyl acetate) first. Then the lines of the
# next step, which draw the candidates in 2D and build them in 3D from the
# same folder, must write every candidate. They run in a scratch
# copy of the repository's layout (examples/, nmr/ and the build's programs
# linked in), so that the build/demo-nmr/ they write is the scratch one and
# the user's stays as it was.
# Usage: readme_nmr_block.sh <repository> <build folder>
set -e
repo=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
block=$(awk '/By hand, from the repository/ { found = 1 }
             found && /^```sh$/ { inside = 1; next }
             inside && /^```$/ { exit }
             inside { print }' "$repo/README.md")
if [ -z "$block" ]; then
    echo "README.md has no by-hand NMR block"
    exit 1
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/readme_nmr.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/build"
ln -s "$repo/examples" "$scratch/examples"
ln -s "$repo/nmr" "$scratch/nmr"
ln -s "$build/generator" "$scratch/build/generator"
ln -s "$build/nmr" "$scratch/build/nmr"
ln -s "$build/coord2d" "$scratch/build/coord2d"
ln -s "$build/coord3d" "$scratch/build/coord3d"
cd "$scratch"
status=0
out=$(printf '%s\n' "$block" | sh -e 2>&1) || status=$?
printf '%s\n' "$out"
[ "$status" -eq 0 ] || { echo "the block failed with status $status"; exit 1; }
first=$(printf '%s\n' "$out" | grep -cE '^ +1 +43 .* CH3-C\(=O\)-O-CH2-CH3$' || true)
[ "$first" -eq 2 ] || { echo "ethyl acetate is not first in both rankings"; exit 1; }

look=$(awk '/Look at the best ones/ { found = 1 }
            found && /^## / { exit }
            found && /^```sh$/ { inside = 1; next }
            inside && /^```$/ { exit }
            inside { print }' "$repo/README.md")
[ -n "$look" ] || { echo "README.md has no lines that draw the candidates"; exit 1; }
cd build/demo-nmr
printf '%s\n' "$look" | sh -e || { echo "the drawing lines failed"; exit 1; }
for file in drawn.sd built.sdf; do
    [ "$(grep -c '^\$\$\$\$$' "$file")" -eq 122 ] || { echo "$file does not hold the 122 candidates"; exit 1; }
done
