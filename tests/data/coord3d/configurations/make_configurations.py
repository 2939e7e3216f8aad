#!/usr/bin/python3
"""Writes the fixtures of the configuration tests of the 3D builder: records
that state their configurations by 3D coordinates alone, medium rings with
E and Z double bonds, and a hydrazone given in 3D with atom parities.

  space_3d.sdf         molecules with stereocentres (and double bonds)
                       embedded by RDKit (ETKDG, fixed seeds), every
                       stereo field 0; each once with its hydrogens and
                       once without them ("<name> no H")
  rings_2d.sdf         double bonds in rings of 8 to 17 atoms, E and Z,
                       drawn by RDKit's CoordGen in 2D with wedges; where
                       the drawing does not hold the configuration
                       ((E)-cyclooctene, zerumbone), the MMFF94 minimum
                       flattened onto a plane of its principal axes, as
                       toolkits flatten a 3D structure
  rings_3d.sdf         the same embedded in 3D without stereo fields; where
                       no embedding holds the configuration ((E)-
                       cyclooctene, germacrene A), the MMFF94 minimum
                       reached from random coordinates
  rings_mmff.sdf       their MMFF94 minima (heavy atoms, in the order of the
                       drawings), the reference of their angles
  hydrazone_3d.sdf     a rifampicin whose hydrazone is Z
                       (.../C=N\\N1CCN(C)CC1), embedded and MMFF94-optimised,
                       heavy atoms, with the atom parities RDKit writes

Each record is checked: RDKit must read back from it the configuration the
SMILES states (ETKDG embeds some small trans rings cis; other seeds are
tried, then random starting coordinates minimised with MMFF94). The
functions that make such records serve the medium-ring panel of the bench
too (bench/data/coord3d/make_medium_rings.py, bench/tavrel_configurations.py).
Needs Debian's python3-rdkit (RDKit 2022.09). Usage, from anywhere:
  tests/data/coord3d/configurations/make_configurations.py
"""
import importlib.util
import os
import random
import sys

import numpy
from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem, rdDepictor
from rdkit.Geometry import Point3D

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
    ("C1CCC/C=C/CC1", "(E)-cyclooctene"),
    ("C1CCC/C=C\\CCC1", "(Z)-cyclononene"),
    ("C1CCC/C=C/CCC1", "(E)-cyclononene"),
    ("C=C1CC/C=C(\\C)CC[C@@H]2[C@H]1CC2(C)C", "beta-caryophyllene"),
    ("C=C1CC/C=C(/C)CC[C@@H]2[C@H]1CC2(C)C", "isocaryophyllene"),
    ("C1CCCC/C=C\\CCC1", "(Z)-cyclodecene"),
    ("C1CCCC/C=C/CCC1", "(E)-cyclodecene"),
    ("C/C1=C\\CC/C(C)=C/C[C@@H](C(=C)C)CC1", "germacrene A"),
    ("C/C1=C/CC(C)(C)/C=C/C/C(C)=C/CC1", "alpha-humulene"),
    ("C/C1=C\\CC(C)(C)/C=C/C(=O)/C(C)=C/CC1", "zerumbone"),
    ("C1CCCCC/C=C/CCCC1", "(E)-cyclododecene"),
    ("C1CCCCCC/C=C/CCCCC1", "(E)-cyclotetradecene"),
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


def from_random_starts(smiles, name, starts=300, seed=5):
    """The lowest MMFF94 minimum, hydrogens included, reached from random
    starting coordinates (a cube of 5 Angstrom) that holds the configuration
    the SMILES states, with its energy; None when none does. ETKDG embeds no
    (E)-cyclooctene as stated."""
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    if AllChem.EmbedMolecule(mol, randomSeed=1, useRandomCoords=True) != 0:
        return None
    props = AllChem.MMFFGetMoleculeProperties(mol)
    rng = random.Random(seed)
    best = None
    for _ in range(starts):
        conf = mol.GetConformer()
        for i in range(mol.GetNumAtoms()):
            conf.SetAtomPosition(i, Point3D(*(rng.uniform(-2.5, 2.5) for _ in range(3))))
        field = AllChem.MMFFGetMoleculeForceField(mol, props)
        field.Minimize(maxIts=50000)
        energy = field.CalcEnergy()
        if (best is None or energy < best[1] - 1e-6) and holds(Chem.MolToMolBlock(mol), smiles, True):
            best = (Chem.Mol(mol), energy)
    if best is not None:
        best[0].SetProp("_Name", name)
    return best


def mmff_minimum(smiles, name, embeddings=60):
    """The lowest MMFF94 minimum, hydrogens included, among ETKDG embeddings
    (fixed seed) that holds the configuration the SMILES states, or reached
    from random starting coordinates when none does; with its energy."""
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    params = AllChem.ETKDGv3()
    params.randomSeed = 7
    ids = list(AllChem.EmbedMultipleConfs(mol, embeddings, params))
    results = AllChem.MMFFOptimizeMoleculeConfs(mol, maxIters=20000)
    best = None
    for cid, (status, energy) in zip(ids, results):
        one = Chem.Mol(mol, confId=cid)
        if status == 0 and (best is None or energy < best[1]) and holds(Chem.MolToMolBlock(one), smiles, True):
            best = (one, energy)
    if best is None:
        return from_random_starts(smiles, name)
    best[0].SetProp("_Name", name)
    return best


def flattened(mol3d, smiles, name):
    """A 2D record of the heavy atoms of a 3D structure projected onto a
    plane of its principal axes, the widest first, the first whose
    configurations RDKit reads back as the SMILES states; None when none
    does."""
    heavy = Chem.RemoveHs(mol3d)
    heavy.SetProp("_Name", name)
    xyz = heavy.GetConformer().GetPositions()
    xyz = xyz - xyz.mean(axis=0)
    axes = numpy.linalg.svd(xyz)[2]
    for plane in ((0, 1), (0, 2), (1, 2)):
        flat = xyz @ axes[list(plane)].T
        mol = Chem.Mol(heavy)
        conf = mol.GetConformer()
        for i in range(mol.GetNumAtoms()):
            conf.SetAtomPosition(i, Point3D(float(flat[i, 0]), float(flat[i, 1]), 0.0))
        conf.Set3D(False)
        block = Chem.MolToMolBlock(mol)
        if holds(block, smiles, False):
            return block
    return None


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
    found = from_random_starts(smiles, name)
    if found is not None:
        return found[0]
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
        found = mmff_minimum(smiles, name)
        block = flattened(found[0], smiles, name) if found is not None else None
    if block is None:
        print(f"{name}: no drawing holds its configuration, left out", file=sys.stderr)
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
    with open(os.path.join(HERE, "rings_mmff.sdf"), "w") as f:
        for smiles, name in RINGS:
            found = mmff_minimum(smiles, name)
            if found is not None:
                heavy = Chem.RemoveHs(found[0])
                heavy.SetProp("_Name", name)
                f.write(Chem.MolToMolBlock(heavy) + "$$$$\n")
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
