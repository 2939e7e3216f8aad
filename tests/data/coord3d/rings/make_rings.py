#!/usr/bin/python3
"""Writes the ring panel of the 3D builder from rings.txt:

- rings_2d.sdf: every structure drawn in 2D as a drawing program writes it
  (RDKit's depiction, V2000, heavy atoms only, every tetrahedral centre
  with one wedge or hash, double bonds drawn with their configuration);
- rings_mmff.sdf: the reference geometry of each structure, heavy atoms in
  the order of the drawing: the lowest MMFF94 energy among 30 ETKDG
  embeddings, each minimised with MMFF94 to convergence.

Needs Debian's python3-rdkit (RDKit 2022.09). Usage, from anywhere:
  tests/data/coord3d/rings/make_rings.py
"""
import os

from rdkit import Chem
from rdkit.Chem import AllChem, rdDepictor

HERE = os.path.dirname(os.path.abspath(__file__))


def structures(listing):
    for line in open(listing):
        if line.strip() and not line.startswith("#"):
            name, smiles = line.split()
            yield name, Chem.MolFromSmiles(smiles)


def drawing(name, mol):
    rdDepictor.SetPreferCoordGen(True)
    rdDepictor.Compute2DCoords(mol)
    mol.SetProp("_Name", name)
    return Chem.MolToMolBlock(mol, kekulize=True)


def reference(name, mol):
    withH = Chem.AddHs(mol)
    params = AllChem.ETKDGv3()
    params.randomSeed = 7
    ids = list(AllChem.EmbedMultipleConfs(withH, 30, params))
    results = AllChem.MMFFOptimizeMoleculeConfs(withH, maxIters=20000)
    best = min((energy, cid) for cid, (status, energy) in zip(ids, results) if status == 0)[1]
    heavy = Chem.RemoveHs(withH)
    heavy.SetProp("_Name", name)
    return Chem.MolToMolBlock(heavy, confId=best, kekulize=True)


def write_panel(folder, stem, mmff=True):
    """Reads folder/stem.txt (a name and a SMILES per line, # comments) and
    writes folder/stem_2d.sdf (the drawings) and, with mmff, folder/stem_mmff.sdf
    (the MMFF94 references)."""
    drawn, ref = [], []
    for name, mol in structures(os.path.join(folder, stem + ".txt")):
        drawn.append(drawing(name, Chem.Mol(mol)) + "$$$$\n")
        if mmff:
            ref.append(reference(name, Chem.Mol(mol)) + "$$$$\n")
    open(os.path.join(folder, stem + "_2d.sdf"), "w").write("".join(drawn))
    if mmff:
        open(os.path.join(folder, stem + "_mmff.sdf"), "w").write("".join(ref))
    print(f"{len(drawn)} structures written")


def main():
    write_panel(HERE, "rings")


if __name__ == "__main__":
    main()
