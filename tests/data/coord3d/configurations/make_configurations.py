#!/usr/bin/python3
"""Writes the fixtures of the configuration tests of the 3D builder: records
that state their configurations by 3D coordinates alone, medium rings with
E and Z double bonds, and a hydrazone given in 3D with atom parities.

  space_3d.sdf         molecules with stereocentres (and double bonds)
                       embedded by RDKit (ETKDG, fixed seeds), every
                       stereo field 0; each once with its hydrogens and
                       once without them ("<name> no H")
  rings_2d.sdf         double bonds in rings of 8 to 17 atoms, E and Z,
                       drawn by RDKit's CoordGen in 2D with wedges
  rings_3d.sdf         the same embedded in 3D without stereo fields
  hydrazone_3d.sdf     a rifampicin whose hydrazone is Z
                       (.../C=N\\N1CCN(C)CC1), embedded and MMFF94-optimised,
                       heavy atoms, with the atom parities RDKit writes

Each record is checked: RDKit must read back from it the configuration the
SMILES states (ETKDG embeds some small trans rings cis; other seeds are
tried, and a molecule none of them embeds as stated is left out with a
message). Needs Debian's python3-rdkit (RDKit 2022.09). Usage, from anywhere:
  tests/data/coord3d/configurations/make_configurations.py
"""
import importlib.util
import os
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem, rdDepictor

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))
# A record's stereo fields all set to 0: the stereo panel's fixture script.
_spec = importlib.util.spec_from_file_location(
    "make_stereo_panel", os.path.join(HERE, "..", "..", "coord2d", "stereo", "make_stereo_panel.py"))
_panel = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_panel)
unmarked = _panel.without_wedges

SPACE = [
    ("C[C@@H](O)CC", "(R)-butan-2-ol"),
    ("C[C@H](O)CC", "(S)-butan-2-ol"),
    ("C[C@H](N)C(=O)O", "L-alanine"),
    ("C[C@@H](N)C(=O)O", "D-alanine"),
    ("CC(C)[C@@H]1CC[C@@H](C)C[C@H]1O", "menthol"),
    ("C[C@@H](O)[C@H](NC)c1ccccc1", "pseudoephedrine"),
    ("C[S@@](=O)c1ccc(C)cc1", "(R)-methyl p-tolyl sulfoxide"),
    ("CN1[C@@H]2CC[C@H]1C[C@@H](OC(=O)[C@H](CO)c1ccccc1)C2", "hyoscyamine"),
    ("C[C@]12CC[C@H]3[C@@H](CCC4=CC(=O)CC[C@@]43C)[C@@H]1CC[C@@H]2O", "testosterone"),
    ("C/C=C/[C@@H](C)Cl", "(E)-4-chloropent-2-ene"),
    ("C/C=C\\[C@H](O)CC", "(Z)-hex-3-en-2-ol"),
    ("OC(=O)[C@@H]1CCCN1", "L-proline"),
    ("N[C@@H](Cc1ccccc1)C(=O)O", "L-phenylalanine"),
]

RINGS = [
    ("C1CCC/C=C\\CC1", "(Z)-cyclooctene"),
    ("C1CCC/C=C\\CCC1", "(Z)-cyclononene"),
    ("C1CCC/C=C/CCC1", "(E)-cyclononene"),
    ("C=C1CC/C=C(\\C)CC[C@@H]2[C@H]1CC2(C)C", "beta-caryophyllene"),
    ("C=C1CC/C=C(/C)CC[C@@H]2[C@H]1CC2(C)C", "isocaryophyllene"),
    ("C1CCCC/C=C\\CCC1", "(Z)-cyclodecene"),
    ("C1CCCC/C=C/CCC1", "(E)-cyclodecene"),
    ("C/C1=C\\CC/C(C)=C/C[C@@H](C(=C)C)CC1", "germacrene A"),
    ("C/C1=C/CC(C)(C)/C=C/C/C(C)=C/CC1", "alpha-humulene"),
    ("C1CCCCC/C=C/CCCC1", "(E)-cyclododecene"),
    ("C1CCCCCC/C=C/CCCCCC1", "(E)-cyclotetradecene"),
    ("O=C1CCC/C=C/CCCCCCCCCC1", "(E)-cyclohexadec-5-enone"),
    ("O=C1CCCCCCC/C=C\\CCCCCCC1", "civetone"),
    ("O=C1CCCCCCC/C=C/CCCCCCC1", "(E)-civetone"),
]

HYDRAZONE = ("C[C@H]1/C=C/C=C(\\C)/C(=O)NC2=C(/C=N\\N3CCN(C)CC3)C(O)=C3C(=C2O)C(O)=C(C)C2=C3C(=O)"
             "[C@](C)(O2)O/C=C/[C@H](OC)[C@@H](C)[C@@H](OC(C)=O)[C@H](C)[C@H](O)[C@H](C)[C@@H]1O")


def holds(block, smiles, three_d):
    """RDKit reads the configuration the SMILES states back from the record."""
    mol = Chem.MolFromMolBlock(block, removeHs=False)
    if mol is None:
        return False
    if three_d:
        Chem.AssignStereochemistryFrom3D(mol)
    mol = Chem.RemoveHs(mol)
    return Chem.MolToSmiles(mol) == Chem.MolToSmiles(Chem.MolFromSmiles(smiles))


def embedded(smiles, name, optimise=False):
    """The molecule with hydrogens in 3D as the SMILES states it, or None."""
    for seed in range(1, 31):
        mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
        params = AllChem.ETKDGv3()
        params.randomSeed = seed
        if AllChem.EmbedMolecule(mol, params) != 0:
            continue
        if optimise:
            AllChem.MMFFOptimizeMolecule(mol)
        mol.SetProp("_Name", name)
        if holds(Chem.MolToMolBlock(mol), smiles, True):
            return mol
    print(f"{name}: no embedding holds its configuration, left out", file=sys.stderr)
    return None


def space_records(smiles, name):
    mol = embedded(smiles, name)
    if mol is None:
        return []
    heavy = Chem.RemoveHs(mol)
    heavy.SetProp("_Name", f"{name} no H")
    return [unmarked(Chem.MolToMolBlock(m, includeStereo=False)) + "$$$$\n" for m in (mol, heavy)]


def drawing(smiles, name):
    mol = Chem.MolFromSmiles(smiles)
    rdDepictor.SetPreferCoordGen(True)
    rdDepictor.Compute2DCoords(mol)
    mol.SetProp("_Name", name)
    block = Chem.MolToMolBlock(mol)
    if not holds(block, smiles, False):
        print(f"{name}: the drawing does not hold its configuration, left out", file=sys.stderr)
        return []
    return [block + "$$$$\n"]


def main():
    with open(os.path.join(HERE, "space_3d.sdf"), "w") as f:
        for smiles, name in SPACE:
            f.writelines(space_records(smiles, name))
    with open(os.path.join(HERE, "rings_2d.sdf"), "w") as f:
        for smiles, name in RINGS:
            f.writelines(drawing(smiles, name))
    with open(os.path.join(HERE, "rings_3d.sdf"), "w") as f:
        for smiles, name in RINGS:
            mol = embedded(smiles, name)
            if mol is not None:
                heavy = Chem.RemoveHs(mol)
                heavy.SetProp("_Name", name)
                f.write(unmarked(Chem.MolToMolBlock(heavy, includeStereo=False)) + "$$$$\n")
    mol = embedded(HYDRAZONE, "rifampicin Z-hydrazone", optimise=True)
    heavy = Chem.RemoveHs(mol)
    heavy.SetProp("_Name", "rifampicin Z-hydrazone")
    block = Chem.MolToMolBlock(heavy)
    if not any(line[39:42].strip() not in ("", "0") for line in block.split("\n")[4:4 + heavy.GetNumAtoms()]):
        sys.exit("the hydrazone record has no atom parities")
    with open(os.path.join(HERE, "hydrazone_3d.sdf"), "w") as f:
        f.write(block + "$$$$\n")


if __name__ == "__main__":
    main()
