#!/usr/bin/python3
"""Writes the group panel from groups.txt, as the ring panel is written
(tests/data/coord3d/rings/make_rings.py):

- groups_2d.sdf: each structure drawn in 2D by RDKit's depiction, V2000,
  heavy atoms only, stereocentres (sulfoxide sulfurs among them) wedged,
  double bonds drawn in their configuration;
- groups_mmff.sdf: the lowest MMFF94 energy among 30 ETKDG embeddings,
  heavy atoms in the order of the drawing.

Needs Debian's python3-rdkit. Usage, from anywhere:
  tests/data/coord3d/groups/make_groups.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "rings"))

from make_rings import write_panel  # noqa: E402


def main():
    write_panel(HERE, "groups")


if __name__ == "__main__":
    main()
