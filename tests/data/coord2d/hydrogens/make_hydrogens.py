#!/usr/bin/python3
"""Writes the panel of molecules with explicit hydrogens from hydrogens.txt,
as the layout gets them from toolkits that add hydrogens:

- hydrogens_plain.sdf: every structure drawn without hydrogens (RDKit's
  depiction, V2000, each tetrahedral centre with one wedge or hash), the
  drawing the others are held against;
- hydrogens_2d.sdf: the same with every hydrogen explicit, drawn by RDKit
  (AddHs, Compute2DCoords, a wedge or hash on each centre);
- hydrogens_3d.sdf: the same with every hydrogen explicit, one ETKDG
  conformation (seeded), without any wedge: the configuration is in the
  coordinates only;
- hydrogens_tavrel.sdf: what the 3D builder Tavrel writes of
  hydrogens_plain.sdf with hydrogen filling (HFILL=ON, V2000 output);
  written only when the path of the Tavrel program is given;
- hydrogens_reference.txt: what RDKit reads of every entry of the last
  three files, in the format of ../stereo/stereo_reference.txt: the file,
  the entry number, the name, then "c" and the atoms (1-based) that carry a
  tetrahedral configuration, "d" and the double bonds that carry a
  cis/trans configuration, "e" and the stereogenic double bonds left open.

Heavy atoms keep the order of hydrogens_plain.sdf in every file. The
hydrogens follow them, but for those the line notation names (the
deuterium of ethanol_1d_R comes first). Tavrel writes each fragment of an
entry as an entry of its own (the mixture's three).

Only centres that the line notation gives a configuration are listed: a 3D
record gives every potential centre one, and the layout draws those of cage
bridgeheads only where a wedge says so.

Needs Debian's python3-rdkit (RDKit 2022.09). Usage, from anywhere:
  tests/data/coord2d/hydrogens/make_hydrogens.py [build/coord3d/Tavrel]
"""
import os
import subprocess
import sys
import tempfile

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem, rdDepictor

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(HERE, "..", "stereo"))
from make_stereo_panel import records, reference_line, write_reference  # noqa: E402


def structures():
    for line in open(os.path.join(HERE, "hydrogens.txt")):
        if line.strip() and not line.startswith("#"):
            name, smiles = line.split()
            yield name, Chem.MolFromSmiles(smiles)


def block(name, mol):
    mol.SetProp("_Name", name)
    return Chem.MolToMolBlock(mol, kekulize=True) + "$$$$\n"


def drawn(name, mol):
    rdDepictor.Compute2DCoords(mol)
    return block(name, mol)


def shaped(name, mol):
    """One ETKDG conformation; the bond block says nothing of configurations."""
    params = AllChem.ETKDGv3()
    params.randomSeed = 7
    if AllChem.EmbedMolecule(mol, params) != 0:
        raise RuntimeError("no conformation of " + name)
    lines = block(name, mol).split("\n")
    na, nb = int(lines[3][0:3]), int(lines[3][3:6])
    for k in range(4 + na, 4 + na + nb):
        lines[k] = lines[k][:9] + "  0" + lines[k][12:]
    return "\n".join(lines)


def tavrel(program, plain):
    """Tavrel's output of the plain drawings, hydrogens filled in."""
    with tempfile.TemporaryDirectory() as work:
        options = os.path.join(work, "options.txt")
        out = os.path.join(work, "out.sdf")
        open(options, "w").write(f"INPUT(MOLFILE)={plain}\nOUTPUT(V2000)={out}\nHFILL=ON\nEXECUTE\n")
        subprocess.run([os.path.abspath(program), options], cwd=work, check=True, capture_output=True)
        return open(out).read()


CHIRAL = (Chem.ChiralType.CHI_TETRAHEDRAL_CW, Chem.ChiralType.CHI_TETRAHEDRAL_CCW)


def main():
    plain, flat, shape = [], [], []
    for name, mol in structures():
        plain.append(drawn(name, Chem.Mol(mol)))
        flat.append(drawn(name, Chem.AddHs(mol)))
        shape.append(shaped(name, Chem.AddHs(mol)))
    files = {"hydrogens_plain.sdf": plain, "hydrogens_2d.sdf": flat, "hydrogens_3d.sdf": shape}
    for file, blocks in files.items():
        open(os.path.join(HERE, file), "w").write("".join(blocks))
    if len(sys.argv) > 1:
        text = tavrel(sys.argv[1], os.path.join(HERE, "hydrogens_plain.sdf"))
        open(os.path.join(HERE, "hydrogens_tavrel.sdf"), "w").write(text)
    specified = {name: {a.GetIdx() for a in mol.GetAtoms() if a.GetChiralTag() in CHIRAL}
                 for name, mol in structures()}
    lines = []
    for file in ("hydrogens_2d.sdf", "hydrogens_3d.sdf", "hydrogens_tavrel.sdf"):
        path = "coord2d/hydrogens/" + file
        for k, text in enumerate(records(os.path.join(DATA, path)), 1):
            lines.append(reference_line(path, k, text, specified[text.split("\n")[0].strip()]))
    write_reference(os.path.join(HERE, "hydrogens_reference.txt"), lines, "make_hydrogens.py")
    print(f"{len(plain)} structures, {len(lines)} reference lines")


if __name__ == "__main__":
    main()
