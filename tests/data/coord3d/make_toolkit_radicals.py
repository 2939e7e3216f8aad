#!/usr/bin/python3
"""Writes toolkit_radicals.sdf: radicals as two common toolkits write them,
their "M  RAD" lines holding the MDL multiplicity (2 doublet, 3 triplet):
RDKit's records, and the same molecules passed through Open Babel (which
also puts the charge code of a charged radical in the atom block). Every
record carries what RDKit reads of it, for the tests to compare with:
  RADICALS  one line per radical atom: atom number, unpaired electrons,
            hydrogens on it
  HYDROGENS the hydrogens of the whole molecule
Run by hand with Debian's python3-rdkit and openbabel:
  /usr/bin/python3 make_toolkit_radicals.py > toolkit_radicals.sdf"""
import io
import subprocess
import sys

from rdkit import Chem
from rdkit.Chem import AllChem

MOLECULES = [
    ("methyl radical", "[CH3]"),
    ("TEMPO", "CC1(C)CCCC(C)(C)N1[O]"),
    ("Wurster's blue", "CN(C)c1ccc(cc1)[N+](C)C"),  # radical cation: N+ with three bonds
    ("trityl radical", "[C](c1ccccc1)(c1ccccc1)c1ccccc1"),
    ("phenoxyl radical", "[O]c1ccccc1"),
    ("methylene", "[CH2]"),  # a triplet carbene
    ("dichlorocarbene", "Cl[C]Cl"),
    ("phenylnitrene", "[N]c1ccccc1"),
]


def rdkit_block(name, smiles):
    m = Chem.MolFromSmiles(smiles)
    AllChem.Compute2DCoords(m)
    m.SetProp("_Name", name)
    m.SetProp("RADICALS", "\n".join(
        "%d %d %d" % (a.GetIdx() + 1, a.GetNumRadicalElectrons(), a.GetTotalNumHs())
        for a in m.GetAtoms() if a.GetNumRadicalElectrons()))
    m.SetProp("HYDROGENS", str(sum(a.GetTotalNumHs() for a in m.GetAtoms())))
    text = io.StringIO()
    writer = Chem.SDWriter(text)
    writer.SetProps(list(m.GetPropNames()))
    writer.write(m)
    writer.close()
    return text.getvalue()


rdkit = [rdkit_block(name, smiles) for name, smiles in MOLECULES]
babel = subprocess.run(["obabel", "-isdf", "-osdf"], input="".join(rdkit), capture_output=True, text=True,
                       check=True).stdout
sys.stdout.write("".join(rdkit) + babel)
