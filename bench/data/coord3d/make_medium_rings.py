#!/usr/bin/python3
"""The MMFF94 references of the medium-ring panel of the 3D builder's bench
(medium_rings.smi: double bonds in rings of 8 to 17 atoms, E and Z), and
the trans-cyclooctene model of the builder's ring model table.

  make_medium_rings.py          writes medium_rings_mmff.sdf: per molecule of
                                the panel its lowest MMFF94 minimum with
                                hydrogens (heavy atoms first, in the order of
                                the SMILES), the energy as data item
  make_medium_rings.py --model  prints the ring torsions of (E)-cyclooctene
                                at its MMFF94 minimum, by ring bond from the
                                double bond on (degrees), and the model of
                                coord3d/geometry/RingModelTable.cpp made of
                                them (tenths of a degree)

The minimum of a molecule is the lowest among 60 ETKDG embeddings (seed 7)
minimised with MMFF94 that keep the configurations of the SMILES; ETKDG
embeds no (E)-cyclooctene as stated, whose minimum is reached from 300
random starting coordinates instead (the same functions make the
configuration fixtures of the tests:
tests/data/coord3d/configurations/make_configurations.py). Needs Debian's
python3-rdkit (RDKit 2022.09). Usage, from anywhere:
  bench/data/coord3d/make_medium_rings.py [--model]
"""
import importlib.util
import os
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import rdMolTransforms

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "make_configurations", os.path.join(HERE, "..", "..", "..", "tests", "data", "coord3d", "configurations",
                                        "make_configurations.py"))
_fixtures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_fixtures)


def panel():
    """(SMILES, name) of every line of medium_rings.smi."""
    for line in open(os.path.join(HERE, "medium_rings.smi")):
        line = line.split("#")[0].strip()
        if line:
            smiles, name = line.split()
            yield smiles, name


def references():
    out = []
    for smiles, name in panel():
        found = _fixtures.mmff_minimum(smiles, name)
        if found is None:
            print(f"{name}: no minimum holds its configuration, left out", file=sys.stderr)
            continue
        mol, energy = found
        out.append(Chem.MolToMolBlock(mol) + f"> <MMFF94 energy>\n{energy:.3f}\n\n$$$$\n")
    open(os.path.join(HERE, "medium_rings_mmff.sdf"), "w").write("".join(out))
    print(f"{len(out)} references written")


def model():
    """The ring torsions of (E)-cyclooctene's MMFF94 minimum from the double
    bond on, and the table model: those torsions rounded to whole degrees,
    the double bond's at most 45 degrees from trans (the twist a ring closure
    gives a trans bond), bounds 15 degrees either side, and the mirror image."""
    smiles = "C1=C/CCCCCC/1"
    mol, energy = _fixtures.mmff_minimum(smiles, "(E)-cyclooctene")
    conf = mol.GetConformer()
    ring = list(Chem.GetSymmSSSR(Chem.RemoveHs(mol))[0])
    n = len(ring)
    # Start the walk at the double bond: ring bond 0 joins ring[0] and ring[1].
    while mol.GetBondBetweenAtoms(ring[0], ring[1]).GetBondType() != Chem.BondType.DOUBLE:
        ring = ring[1:] + ring[:1]
    torsions = [rdMolTransforms.GetDihedralDeg(conf, ring[(k - 1) % n], ring[k], ring[(k + 1) % n], ring[(k + 2) % n])
                for k in range(n)]
    print(f"(E)-cyclooctene, MMFF94 energy {energy:.3f} kcal/mol; ring torsions by ring bond, the double bond first:")
    print("  " + ", ".join(f"{t:.1f}" for t in torsions))
    ideal = [round(t) * 10 for t in torsions]
    ideal[0] = min(-1350, ideal[0]) if ideal[0] < 0 else max(1350, ideal[0])
    for sign in (1, -1):
        values = [sign * v for v in ideal]
        print(f"  {n},")
        print("  " + ", ".join(str(v) for v in values) + ",")
        print("  " + ", ".join(str(v - 150) for v in values) + ",")
        print("  " + ", ".join(str(v + 150) for v in values) + ",")


if __name__ == "__main__":
    model() if "--model" in sys.argv[1:] else references()
