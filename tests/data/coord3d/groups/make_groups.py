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

from rdkit import Chem  # noqa: E402
from make_rings import drawing, reference  # noqa: E402


def main():
    drawn, ref = [], []
    for line in open(os.path.join(HERE, "groups.txt")):
        if not line.strip() or line.startswith("#"):
            continue
        name, smiles = line.split()
        mol = Chem.MolFromSmiles(smiles)
        drawn.append(drawing(name, Chem.Mol(mol)) + "$$$$\n")
        ref.append(reference(name, Chem.Mol(mol)) + "$$$$\n")
    open(os.path.join(HERE, "groups_2d.sdf"), "w").write("".join(drawn))
    open(os.path.join(HERE, "groups_mmff.sdf"), "w").write("".join(ref))
    print(f"{len(drawn)} structures written")


if __name__ == "__main__":
    main()
