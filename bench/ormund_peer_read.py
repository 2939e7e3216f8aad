#!/usr/bin/python3
"""What peer toolkits read of Ormund's output. Run by ormund_bench when
Debian's python3-rdkit is installed (Open Babel's obabel is used too when
it is there).

  ormund_peer_read.py prepare IN OUT    writes the molecules of IN as RDKit
                                        writes them (charges only in
                                        "M  CHG" lines, items with RDKit's
                                        headers)
  ormund_peer_read.py compare IN OUT    IN: the records given to Ormund,
                                        OUT: what Ormund wrote of them

  ormund_peer_read.py stereo IN OUT     counts the configurations RDKit reads
                                        of IN that it reads again of OUT
  ormund_peer_read.py draw SMILES OUT2D OUT3D
                                        draws the structures of a file of
                                        "name SMILES" lines as a drawing
                                        program writes them (OUT2D, wedges
                                        on every centre) and as one ETKDG
                                        conformation without wedges (OUT3D)
  ormund_peer_read.py protonated CSV OUT2D OUT3D
                                        the rows of the outside set's table
                                        (bench/data/outside/clintox.csv)
                                        that hold a protonated amine, with
                                        their charges as published: one
                                        ETKDG conformation without wedges
                                        (OUT3D) and a drawing with the
                                        configurations RDKit reads of it
                                        (OUT2D)
  ormund_peer_read.py hydrogens SRC DIR the molecules of SRC (an SD file, or
                                        "name SMILES" lines) as toolkits
                                        that add hydrogens write them, in
                                        DIR: plain.sdf without hydrogens
                                        (SRC itself, or drawn as by draw),
                                        h2d.sdf with every hydrogen
                                        explicit drawn by RDKit's own
                                        depictor (a wedge on every centre),
                                        h3d.sdf the same as one ETKDG
                                        conformation without wedges
  ormund_peer_read.py assign IN OUT     gives every tetrahedral centre and
                                        stereogenic double bond of the
                                        molecules of IN a configuration
                                        chosen at random (seeded) and draws
                                        them as a drawing program writes
                                        them

compare prints how many records each toolkit reads of OUT, for how many
the structure (atoms, bonds, charges, radicals, isotopes, hydrogens) is the
one it reads of the input, and for how many every data item of the input
came back with its value."""
import shutil
import subprocess
import sys

from sd_items import items
from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")


def records(path):
    return [b + "$$$$\n" for b in open(path).read().split("$$$$\n") if b.strip()]


def prepare(src, dst):
    with open(dst, "w") as out:
        writer = Chem.SDWriter(out)
        for block in records(src):
            mol = Chem.MolFromMolBlock(block)
            if mol is None:
                continue
            mol.SetProp("SOURCE", "bench set")
            writer.SetProps(list(mol.GetPropNames()))
            writer.write(mol)
        writer.close()


def rdkit_key(mol):
    """Canonical SMILES with charges, isotopes, radicals and hydrogens, without stereo."""
    mol = Chem.Mol(mol)
    Chem.RemoveStereochemistry(mol)
    # A double bond read as "either" keeps a mark that still steers RDKit's
    # canonical order.
    for bond in mol.GetBonds():
        bond.SetBondDir(Chem.BondDir.NONE)
        bond.SetStereo(Chem.BondStereo.STEREONONE)
    return Chem.MolToSmiles(mol)


def compare_rdkit(src, out):
    given = {}
    for block in records(src):
        mol = Chem.MolFromMolBlock(block)
        if mol is not None:
            given[mol.GetProp("_Name")] = (rdkit_key(mol), items(block))
    read = same = kept = 0
    blocks = records(out)
    for block in blocks:
        mol = Chem.MolFromMolBlock(block)
        if mol is None:
            continue
        read += 1
        got = items(block)
        key, wanted = given.get(got.get("name"), (None, {}))
        same += key == rdkit_key(mol)
        kept += all(got.get(label) == value for label, value in wanted.items())
    print(f"rdkit: reads {read} of {len(blocks)} Ormund records; same structure {same}, "
          f"every input item kept {kept} (of {len(given)} input records RDKit reads)")


def obabel_smiles(path, ormund):
    """Canonical SMILES by name; Ormund's records carry the name in an item."""
    command = ["obabel", "-isdf", path, "-ocan"] + (["--append", "name"] if ormund else [])
    text = subprocess.run(command, capture_output=True, text=True).stdout
    out = {}
    for line in text.splitlines():
        smiles, _, title = line.partition("\t")
        if ormund:
            title = title.split(" ", 2)[2] if title.count(" ") >= 2 else ""
        out[title] = smiles
    return out, len(text.splitlines())


def compare_obabel(src, out):
    given, _ = obabel_smiles(src, False)
    got, n = obabel_smiles(out, True)
    same = sum(1 for name, smiles in got.items() if given.get(name) == smiles)
    print(f"openbabel: reads {n} of {len(records(out))} Ormund records; same structure {same}")


def _centre_parity(atom):
    """+1 or -1: the tetrahedral configuration of an atom with respect to
    its neighbours in increasing atom order (so that it does not depend on
    the order of the bond block), 0 when RDKit reads none."""
    tag = atom.GetChiralTag()
    if tag not in (Chem.ChiralType.CHI_TETRAHEDRAL_CW, Chem.ChiralType.CHI_TETRAHEDRAL_CCW):
        return 0
    order = [b.GetOtherAtomIdx(atom.GetIdx()) for b in atom.GetBonds()]
    swaps = sum(1 for i in range(len(order)) for j in range(i + 1, len(order)) if order[i] > order[j])
    sign = 1 if tag == Chem.ChiralType.CHI_TETRAHEDRAL_CW else -1
    return -sign if swaps % 2 else sign


def _bond_configurations(mol):
    """(atom, atom) -> 'E', 'Z' or 'either' for the double bonds RDKit reads
    as stereogenic."""
    out = {}
    for info in Chem.FindPotentialStereo(mol):
        if info.type != Chem.StereoType.Bond_Double:
            continue
        bond = mol.GetBondWithIdx(info.centeredOn)
        key = tuple(sorted((bond.GetBeginAtomIdx(), bond.GetEndAtomIdx())))
        st = bond.GetStereo()
        out[key] = {Chem.BondStereo.STEREOE: "E", Chem.BondStereo.STEREOTRANS: "E",
                    Chem.BondStereo.STEREOZ: "Z", Chem.BondStereo.STEREOCIS: "Z"}.get(st, "either")
    return out


def _read(block):
    return Chem.MolFromMolBlock(block, removeHs=False)


def _isomeric_key(mol):
    """Canonical isomeric SMILES; a double bond read as "either" counts as
    one without a configuration."""
    mol = Chem.Mol(mol)
    for bond in mol.GetBonds():
        if bond.GetStereo() == Chem.BondStereo.STEREOANY or bond.GetBondDir() == Chem.BondDir.EITHERDOUBLE:
            bond.SetStereo(Chem.BondStereo.STEREONONE)
            bond.SetBondDir(Chem.BondDir.NONE)
    return Chem.MolToSmiles(mol)


def stereo(src, out):
    """What RDKit reads of the configurations of IN and of Ormund's OUT,
    entry by entry (Ormund's "Entry N" is the N-th record of IN)."""
    given = records(src)
    c = dict(defined=0, kept=0, inverted=0, lost=0, refused=0, invented=0)
    charged_n = dict(defined=0, kept=0)
    d = dict(defined=0, kept=0, inverted=0, either=0, lost=0, invented=0, open=0, open_either=0)
    same = compared = refused = 0
    for block in records(out):
        first = block.split("\n", 1)[0].split()
        if len(first) != 2 or first[0] != "Entry" or not first[1].isdigit() or int(first[1]) > len(given):
            continue
        mol_in, mol_out = _read(given[int(first[1]) - 1]), _read(block)
        if mol_in is None or mol_out is None:
            continue
        compared += 1
        # Line 3 holds the reason when the layout refused the entry.
        failed = block.split("\n")[2].strip() != ""
        refused += failed
        same += _isomeric_key(mol_in) == _isomeric_key(mol_out)
        for a, b in zip(mol_in.GetAtoms(), mol_out.GetAtoms()):
            p, q = _centre_parity(a), _centre_parity(b)
            if p:
                c["defined"] += 1
                c["kept" if q == p else "inverted" if q else "lost"] += 1
                c["refused"] += failed and not q
                if a.GetSymbol() == "N" and a.GetFormalCharge() == 1:
                    charged_n["defined"] += 1
                    charged_n["kept"] += q == p
            elif q:
                c["invented"] += 1
        bin_, bout = _bond_configurations(mol_in), _bond_configurations(mol_out)
        for key, value in bin_.items():
            got = bout.get(key)
            if value == "either":
                d["open"] += 1
                if got in ("E", "Z"):
                    d["invented"] += 1
                elif got == "either":
                    d["open_either"] += 1
                continue
            d["defined"] += 1
            d["kept" if got == value else "either" if got == "either" else "inverted" if got else "lost"] += 1
        for key, value in bout.items():
            if key not in bin_ and value in ("E", "Z"):
                d["invented"] += 1
    print(f"rdkit: {compared} entries ({refused} refused by the layout); centres kept {c['kept']} of "
          f"{c['defined']} (inverted {c['inverted']}, lost {c['lost']}, {c['refused']} of them in refused entries; "
          f"invented {c['invented']}); "
          f"double bonds kept {d['kept']} of {d['defined']} (inverted {d['inverted']}, "
          f"written either {d['either']}, lost {d['lost']}); left open by the input {d['open']}, "
          f"written either {d['open_either']}, given a configuration {d['invented']}; "
          f"same isomeric SMILES {same} of {compared}" +
          (f"; charged nitrogen centres kept {charged_n['kept']} of {charged_n['defined']}"
           if charged_n["defined"] else ""))


def _one_conformation(mol, hydrogens=False):
    """One ETKDG conformation of mol (seeded), its heavy atoms only unless
    hydrogens is set; None when none is found."""
    from rdkit.Chem import AllChem
    withH = Chem.AddHs(mol)
    params = AllChem.ETKDGv3()
    params.randomSeed = 5
    if AllChem.EmbedMolecule(withH, params) != 0:
        return None
    return withH if hydrogens else Chem.RemoveHs(withH)


def _without_wedges(mol):
    """mol's record without any wedge: the configuration is in the coordinates only."""
    lines = Chem.MolToMolBlock(mol, kekulize=True).split("\n")
    na, nb = int(lines[3][0:3]), int(lines[3][3:6])
    for k in range(4 + na, 4 + na + nb):
        lines[k] = lines[k][:9] + "  0" + lines[k][12:]
    return "\n".join(lines) + "$$$$\n"


def _drawings(src):
    """(name, molecule, record drawn as a drawing program writes it) of each
    structure of a file of "name SMILES" lines that RDKit reads."""
    from rdkit.Chem import rdDepictor
    rdDepictor.SetPreferCoordGen(True)
    out = []
    for line in open(src):
        if not line.strip() or line.startswith("#"):
            continue
        name, smiles = line.split()[:2]
        mol = Chem.MolFromSmiles(smiles)
        if mol is None:
            continue
        mol.SetProp("_Name", name)
        flat = Chem.Mol(mol)
        rdDepictor.Compute2DCoords(flat)
        out.append((name, mol, Chem.MolToMolBlock(flat, kekulize=True) + "$$$$\n"))
    rdDepictor.SetPreferCoordGen(False)
    return out


def draw(src, out2d, out3d):
    drawn, shaped = [], []
    for name, mol, block in _drawings(src):
        drawn.append(block)
        heavy = _one_conformation(mol)
        if heavy is None:
            continue
        heavy.SetProp("_Name", name)
        shaped.append(_without_wedges(heavy))
    open(out2d, "w").write("".join(drawn))
    open(out3d, "w").write("".join(shaped))


def protonated(table, out2d, out3d):
    import csv
    from rdkit.Chem import rdDepictor
    rdDepictor.SetPreferCoordGen(True)
    drawn, shaped = [], []
    for row, fields in enumerate(csv.reader(open(table)), 0):
        if row == 0 or not fields:
            continue
        smiles = fields[1] if len(fields) >= 4 else fields[0]
        mol = Chem.MolFromSmiles(smiles) if "[NH+]" in smiles else None
        if mol is None:
            continue
        mol = max(Chem.GetMolFrags(mol, asMols=True), key=lambda m: m.GetNumHeavyAtoms())
        if any(a.GetSymbol() not in ("C", "N", "O", "S", "P", "F", "Cl", "Br", "I") for a in mol.GetAtoms()):
            continue
        heavy = _one_conformation(mol)
        if heavy is None:
            continue
        Chem.AssignStereochemistryFrom3D(heavy)
        heavy.SetProp("_Name", "clintox_%04d" % row)
        shaped.append(_without_wedges(heavy))
        flat = Chem.Mol(heavy)
        rdDepictor.Compute2DCoords(flat)
        drawn.append(Chem.MolToMolBlock(flat, kekulize=True) + "$$$$\n")
    open(out2d, "w").write("".join(drawn))
    open(out3d, "w").write("".join(shaped))


def _with_hydrogens(item):
    """The records of one molecule with every hydrogen explicit: drawn by
    RDKit's own depictor (a wedge on every centre), and one ETKDG
    conformation without wedges (None when none is found)."""
    from rdkit.Chem import rdDepictor
    name, mol = item
    flat = Chem.AddHs(mol)
    rdDepictor.Compute2DCoords(flat)
    flat.SetProp("_Name", name)
    shaped = _one_conformation(mol, hydrogens=True)
    if shaped is None:
        return Chem.MolToMolBlock(flat, kekulize=True) + "$$$$\n", None
    shaped.SetProp("_Name", name)
    return Chem.MolToMolBlock(flat, kekulize=True) + "$$$$\n", _without_wedges(shaped)


def hydrogens(src, outdir):
    import multiprocessing
    import os
    mols = []
    if src.endswith(".sdf"):
        shutil.copyfile(src, os.path.join(outdir, "plain.sdf"))
        for k, block in enumerate(records(src), 1):
            mol = Chem.MolFromMolBlock(block)
            if mol is not None:
                mols.append((mol.GetProp("_Name") if mol.HasProp("_Name") else "m%d" % k, mol))
    else:
        drawn = _drawings(src)
        mols = [(name, mol) for name, mol, _ in drawn]
        open(os.path.join(outdir, "plain.sdf"), "w").write("".join(block for _, _, block in drawn))
    # Each molecule on its own and seeded, several at a time: ETKDG takes
    # minutes for a thousand.
    with multiprocessing.Pool(min(8, os.cpu_count() or 1)) as pool:
        done = pool.map(_with_hydrogens, mols, chunksize=4)
    open(os.path.join(outdir, "h2d.sdf"), "w").write("".join(d for d, _ in done))
    open(os.path.join(outdir, "h3d.sdf"), "w").write("".join(s for _, s in done if s is not None))


def assign(src, dst):
    import random
    from rdkit.Chem import rdDepictor
    rdDepictor.SetPreferCoordGen(True)
    rng = random.Random(1)
    out = []
    for k, block in enumerate(records(src), 1):
        mol = Chem.MolFromMolBlock(block)
        if mol is None:
            continue
        mol.RemoveAllConformers()
        for info in Chem.FindPotentialStereo(mol):
            if info.type == Chem.StereoType.Atom_Tetrahedral:
                mol.GetAtomWithIdx(info.centeredOn).SetChiralTag(
                    rng.choice([Chem.ChiralType.CHI_TETRAHEDRAL_CW, Chem.ChiralType.CHI_TETRAHEDRAL_CCW]))
            elif info.type == Chem.StereoType.Bond_Double:
                bond = mol.GetBondWithIdx(info.centeredOn)
                a, b = bond.GetBeginAtom(), bond.GetEndAtom()
                na = [x.GetIdx() for x in a.GetNeighbors() if x.GetIdx() != b.GetIdx()]
                nb = [x.GetIdx() for x in b.GetNeighbors() if x.GetIdx() != a.GetIdx()]
                if na and nb:
                    bond.SetStereoAtoms(na[0], nb[0])
                    bond.SetStereo(rng.choice([Chem.BondStereo.STEREOCIS, Chem.BondStereo.STEREOTRANS]))
        # Through line notation, so that RDKit settles the configurations.
        drawn = Chem.MolFromSmiles(Chem.MolToSmiles(mol))
        if drawn is None:
            continue
        drawn.SetProp("_Name", mol.GetProp("_Name") if mol.HasProp("_Name") else "m%d" % k)
        rdDepictor.Compute2DCoords(drawn)
        out.append(Chem.MolToMolBlock(drawn, kekulize=True) + "$$$$\n")
    open(dst, "w").write("".join(out))


def main():
    if sys.argv[1] == "assign":
        assign(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "prepare":
        prepare(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "stereo":
        stereo(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "draw":
        draw(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "protonated":
        protonated(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "hydrogens":
        hydrogens(sys.argv[2], sys.argv[3])
    else:
        compare_rdkit(sys.argv[2], sys.argv[3])
        if shutil.which("obabel"):
            compare_obabel(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
