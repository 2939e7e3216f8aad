#!/usr/bin/python3
"""Writes indolocarbazoles_2d.sdf from indolocarbazoles.txt (a name and a
SMILES per line, # comments): every structure drawn in 2D by RDKit's
depiction as the ring panel is drawn (tests/data/coord3d/rings/make_rings.py):
V2000, heavy atoms only, tetrahedral centres wedged.

Needs Debian's python3-rdkit. Usage, from anywhere:
  tests/data/coord3d/indolocarbazoles/make_indolocarbazoles.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "rings"))

from make_rings import write_panel  # noqa: E402


def main():
    write_panel(HERE, "indolocarbazoles", mmff=False)


if __name__ == "__main__":
    main()
