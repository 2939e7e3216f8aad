#!/usr/bin/env python3
"""Writes real_molecules_2d.sdf, the molecules of the perception fixture test.

The structures are those of tests/data/coord2d/real_molecules.sdf (drug-like
molecules, natural products, steroids, fused and bridged ring systems, cages,
spiro compounds and macrocycles, each with one substituted analogue), laid
out in 2D by the Ormund console program, so that drawn double bonds carry
their configuration. Each entry is named after its name data item; entries
the layout could not place (all coordinates zero; the cages) are kept as
long as they have no double bond, whose configuration the drawing gives.

Usage, from the repository root after `make build`:
  build/coord2d/Ormund tests/data/coord2d/real_molecules.sdf /tmp/laid_out.sdf
  tests/data/coord3d/perception/make_fixture.py /tmp/laid_out.sdf
"""
import os
import sys


def entries(text):
    entry = []
    for line in text.splitlines():
        entry.append(line)
        if line == "$$$$":
            yield entry
            entry = []


def main():
    src = sys.argv[1]
    dst = os.path.join(os.path.dirname(os.path.abspath(__file__)), "real_molecules_2d.sdf")
    out = []
    skipped = 0
    for entry in entries(open(src).read()):
        atoms = int(entry[3][0:3])
        bonds = int(entry[3][3:6])
        coords = [line[0:30].split() for line in entry[4:4 + atoms]]
        orders = [int(line[6:9]) for line in entry[4 + atoms:4 + atoms + bonds]]
        unplaced = atoms > 1 and all(float(v) == 0.0 for c in coords for v in c)
        if unplaced and 2 in orders:
            skipped += 1
            continue
        name = entry[entry.index("> <name>") + 1]
        out.append("\n".join([name] + entry[1:]) + "\n")
    open(dst, "w").write("".join(out))
    print(f"{len(out)} entries written, {skipped} without a layout and with a double bond left out")


if __name__ == "__main__":
    main()
