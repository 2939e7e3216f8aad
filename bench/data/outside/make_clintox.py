#!/usr/bin/python3
"""Writes clintox_2d.sdf, the outside set of the 3D builder and the 2D
layout, from clintox.csv (MoleculeNet's ClinTox, see README.md).

Each row of the table is read by RDKit and then, in this order:

1. rows RDKit cannot read are left out;
2. rows holding an atom other than H, B, C, N, O, F, Si, P, S, Cl, Se, Br
   or I (metal complexes and metal salts: Pt, Fe, Co, Al, Bi, Au, Hg, ...)
   or a dummy atom ('*') are left out whole;
3. salts and solvates keep their largest fragment (most heavy atoms): the
   counter-ion (Cl, Ca, mesylate, tartrate, fumarate, water) is dropped;
4. charges are neutralised where a neutral form is standard (RDKit's
   Uncharger: carboxylates, phenolates, ammonium and iminium ions with a
   hydrogen, tetrazolides, sulfonamide anions, carbanions get their
   proton back or lose it); charges a neutral form cannot remove stay
   (nitro groups, N-oxides, quaternary ammonium, pyridinium, zwitterions
   with a quaternary nitrogen);
5. isotope labels (131I, 123I, 32P, ...) are removed, and so are the
   hydrogens written to hold a double bond's configuration;
6. what is left must hold at least two carbon atoms (nitrate, sulfate,
   iodine, nitric oxide, urea-like single carbons are not drug-like
   structures for a 3D builder);
7. a structure equal (same canonical isomeric SMILES) to one written
   before is written once: ClinTox lists many drugs twice, charged and
   neutral.

The structures left are drawn in 2D as a drawing program writes them,
with the drawing function of the ring panel
(tests/data/coord3d/rings/make_rings.py: RDKit's depiction, V2000, heavy
atoms only, every tetrahedral centre with one wedge or hash, double bonds
drawn with their configuration). Each entry is named clintox_NNNN, NNNN
being its row in clintox.csv (the header is row 0).

Needs Debian's python3-rdkit (RDKit 2022.09). Usage, from anywhere:
  bench/data/outside/make_clintox.py
"""
import collections
import csv
import importlib.util
import os
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem.MolStandardize import rdMolStandardize

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
_spec = importlib.util.spec_from_file_location(
    "make_rings", os.path.join(ROOT, "tests", "data", "coord3d", "rings", "make_rings.py"))
_rings = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_rings)
drawing = _rings.drawing

RDLogger.DisableLog("rdApp.*")

ORGANIC = {1, 5, 6, 7, 8, 9, 14, 15, 16, 17, 34, 35, 53}


def rows():
    """(row number, SMILES) of every data row; most rows carry no name,
    a few carry one before the SMILES."""
    with open(os.path.join(HERE, "clintox.csv"), newline="") as table:
        reader = csv.reader(table)
        next(reader)
        for number, fields in enumerate(reader, 1):
            yield number, fields[-3]


def standardise(smiles):
    """The structure to draw, or the reason it is left out."""
    mol = Chem.MolFromSmiles(smiles)
    if mol is None:
        return None, "not read by RDKit"
    elements = {atom.GetAtomicNum() for atom in mol.GetAtoms()}
    if 0 in elements:
        return None, "dummy atom"
    if not elements <= ORGANIC:
        return None, "metal or inorganic element"
    mol = rdMolStandardize.LargestFragmentChooser(preferOrganic=True).choose(mol)
    mol = rdMolStandardize.Uncharger(canonicalOrder=True).uncharge(mol)
    for atom in mol.GetAtoms():
        atom.SetIsotope(0)
    # Heavy atoms only: a hydrogen written to hold a double bond's
    # configuration ([H]/N=C) goes too, the bond keeps its configuration.
    params = Chem.RemoveHsParameters()
    params.removeDefiningBondStereo = True
    mol = Chem.RemoveHs(mol, params)
    Chem.SanitizeMol(mol)
    Chem.AssignStereochemistry(mol, cleanIt=True, force=True)
    if sum(atom.GetAtomicNum() == 6 for atom in mol.GetAtoms()) < 2:
        return None, "fewer than two carbon atoms"
    return mol, None


def main():
    drawn, seen, dropped = [], set(), collections.Counter()
    salts = charged = 0
    for number, smiles in rows():
        mol, reason = standardise(smiles)
        if mol is None:
            dropped[reason] += 1
            print(f"clintox.csv row {number}: {reason}: {smiles}", file=sys.stderr)
            continue
        key = Chem.MolToSmiles(mol)
        if key in seen:
            dropped["same structure as an earlier row"] += 1
            continue
        seen.add(key)
        salts += "." in smiles
        charged += any(atom.GetFormalCharge() for atom in mol.GetAtoms())
        drawn.append(drawing(f"clintox_{number:04d}", Chem.Mol(mol)) + "$$$$\n")
    open(os.path.join(HERE, "clintox_2d.sdf"), "w").write("".join(drawn))
    print(f"{len(drawn)} structures written ({salts} from salts, {charged} still charged)")
    for reason, count in sorted(dropped.items()):
        print(f"  left out, {reason}: {count}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
