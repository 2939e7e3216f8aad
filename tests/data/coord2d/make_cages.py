#!/usr/bin/python3
"""Writes cages.sdf from cages.txt: each structure drawn in 2D by RDKit's
depiction (V2000, heavy atoms only), as a drawing program would hand it to
Ormund. Needs Debian's python3-rdkit. Usage, from anywhere:
  tests/data/coord2d/make_cages.py
"""
import os

from rdkit import Chem
from rdkit.Chem import rdDepictor

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    rdDepictor.SetPreferCoordGen(True)
    out = []
    for line in open(os.path.join(HERE, "cages.txt")):
        if not line.strip() or line.startswith("#"):
            continue
        name, smiles = line.split()
        mol = Chem.MolFromSmiles(smiles)
        rdDepictor.Compute2DCoords(mol)
        mol.SetProp("_Name", name)
        out.append(Chem.MolToMolBlock(mol, kekulize=True) + "$$$$\n")
    open(os.path.join(HERE, "cages.sdf"), "w").write("".join(out))
    print(f"{len(out)} structures written")


if __name__ == "__main__":
    main()
