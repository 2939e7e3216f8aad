#!/usr/bin/python3
"""Writes the macrocycle panel from macrocycles.txt, as the ring panel is
written (tests/data/coord3d/rings/make_rings.py):

- macrocycles_2d.sdf: each structure drawn in 2D by RDKit's depiction,
  V2000, heavy atoms only, tetrahedral centres wedged, double bonds drawn
  in their configuration;
- macrocycles_mmff.sdf: the lowest MMFF94 energy among 30 ETKDG embeddings,
  heavy atoms in the order of the drawing.

Needs Debian's python3-rdkit. Usage, from anywhere:
  tests/data/macrocycles/make_macrocycles.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "coord3d", "rings"))

from make_rings import write_panel  # noqa: E402


def main():
    write_panel(HERE, "macrocycles")


if __name__ == "__main__":
    main()
