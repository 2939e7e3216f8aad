#!/usr/bin/python3
"""Writes drugs_2d.sdf, the drug-like panel of the 3D builder, from drugs.txt.

Every structure is checked before it is drawn: the line notation must be
read by RDKit, give the molecular formula written beside it (when one is),
and embed in 3D with RDKit's ETKDG (a structure that cannot embed is a
mistake of the list, not a test of the builder). Each one is then drawn in
2D as a drawing program writes it, with the drawing function of the ring
panel (RDKit's depiction, V2000, heavy atoms only, every tetrahedral centre
with one wedge or hash, double bonds drawn with their configuration).

Needs Debian's python3-rdkit (RDKit 2022.09). Usage, from anywhere:
  tests/data/coord3d/drugs/make_drugs.py
"""
import importlib.util
import os
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem
from rdkit.Chem.rdMolDescriptors import CalcMolFormula

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("make_rings", os.path.join(HERE, "..", "rings", "make_rings.py"))
_rings = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_rings)
drawing = _rings.drawing

RDLogger.DisableLog("rdApp.*")


def structures():
    for number, line in enumerate(open(os.path.join(HERE, "drugs.txt")), 1):
        if line.strip() and not line.startswith("#"):
            fields = line.split()
            yield number, fields[0], fields[1], fields[2] if len(fields) > 2 else None


def problems(name, smiles, formula, mol):
    if mol is None:
        return "not read"
    if formula is not None and CalcMolFormula(mol) != formula:
        return f"formula {CalcMolFormula(mol)}, expected {formula}"
    params = AllChem.ETKDGv3()
    params.randomSeed = 7
    if AllChem.EmbedMolecule(Chem.AddHs(mol), params) != 0:
        return "does not embed"
    return None


def main():
    drawn, names, bad = [], set(), 0
    for number, name, smiles, formula in structures():
        mol = Chem.MolFromSmiles(smiles)
        problem = "named twice" if name in names else problems(name, smiles, formula, mol)
        names.add(name)
        if problem is not None:
            print(f"drugs.txt line {number}: {name}: {problem}", file=sys.stderr)
            bad += 1
            continue
        drawn.append(drawing(name, Chem.Mol(mol)) + "$$$$\n")
    if bad:
        print(f"{bad} structures to mend; nothing written", file=sys.stderr)
        return 1
    open(os.path.join(HERE, "drugs_2d.sdf"), "w").write("".join(drawn))
    print(f"{len(drawn)} structures written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
