#!/usr/bin/python3
"""Writes the stereo panel of the 2D layout from stereo_panel.txt:

- stereo_2d.sdf: every structure drawn in 2D as a drawing program writes it
  (RDKit's depiction, V2000, heavy atoms only unless the line notation
  names a hydrogen, each tetrahedral centre with one wedge or hash, double
  bonds drawn in their configuration, mirrored by hand where RDKit's
  depiction draws the other one);
- stereo_3d.sdf: the same structures at their lowest MMFF94 energy among
  20 ETKDG embeddings, heavy atoms in the order of the drawing, without any
  wedge: the configuration is in the coordinates only;
- stereo_zero.sdf: the same structures as the structure generator writes
  them: zero coordinates, no stereo fields, so no configuration at all;
- stereo_odd.sdf: drawings that say "either" or say less than they
  seem to: a crossed double bond (stereo field 3), a double bond drawn
  straight, wavy bonds at a centre and at a double bond, a wedge on an atom
  that is no centre, a centre with a wedge and a hash, a wedge whose narrow
  end is not at the centre; (E)-cyclooctene, drawn by hand; a 3D record
  with a wavy bond at a centre;
- stereo_reference.txt: what RDKit reads of every entry of these files and
  of the macrocycle and ring panels (tests/data/macrocycles,
  tests/data/coord3d/rings): one line per entry with the file, the entry
  number, the name, then "c" and the atoms (1-based) that carry a
  tetrahedral configuration, "d" and the double bonds (atom-atom) that
  carry a cis/trans configuration, "e" and the stereogenic double bonds
  whose configuration the entry leaves open.

Needs Debian's python3-rdkit (RDKit 2022.09). Usage, from anywhere:
  tests/data/coord2d/stereo/make_stereo_panel.py
"""
import os

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem, rdDepictor

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.abspath(os.path.join(HERE, "..", ".."))


def structures():
    for line in open(os.path.join(HERE, "stereo_panel.txt")):
        if line.strip() and not line.startswith("#"):
            name, smiles = line.split()
            yield name, Chem.MolFromSmiles(smiles, sanitize=True)


def drawing(name, mol):
    rdDepictor.SetPreferCoordGen(True)
    rdDepictor.Compute2DCoords(mol)
    redraw_double_bonds(mol)
    mol.SetProp("_Name", name)
    return Chem.MolToMolBlock(mol, kekulize=True)


def reached(mol, start, stop):
    """The atoms reached from start without going to stop directly."""
    seen, todo = {start}, [start]
    while todo:
        u = todo.pop()
        for n in mol.GetAtomWithIdx(u).GetNeighbors():
            k = n.GetIdx()
            if k not in seen and not (u == start and k == stop):
                seen.add(k)
                todo.append(k)
    return seen


def redraw_double_bonds(mol):
    """RDKit's depiction draws some double bonds in the other configuration
    (an exocyclic one on a ring whose two branches differ only by the
    configurations of their centres, as in cis-3,5-dimethylcyclohexylidene
    compounds): the smaller side of such a bond is mirrored about it, as
    one would redraw it by hand."""
    conf = mol.GetConformer()
    for bond in mol.GetBonds():
        if bond.GetStereo() not in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ,
                                    Chem.BondStereo.STEREOCIS, Chem.BondStereo.STEREOTRANS):
            continue
        a, b = bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()
        sa, sb = bond.GetStereoAtoms()
        pa, pb = conf.GetAtomPosition(a), conf.GetAtomPosition(b)

        def side(k):
            p = conf.GetAtomPosition(k)
            return (pb.x - pa.x) * (p.y - pa.y) - (pb.y - pa.y) * (p.x - pa.x)

        trans = bond.GetStereo() in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOTRANS)
        if (side(sa) * side(sb) < 0) == trans:
            continue
        # The atoms on each side of the bond (a ring bond has no sides).
        sides = [reached(mol, b, a), reached(mol, a, b)]
        if sides[0] & sides[1]:
            continue
        smaller = min(sides, key=len)
        ux, uy = pb.x - pa.x, pb.y - pa.y
        length2 = ux * ux + uy * uy
        for k in smaller:
            p = conf.GetAtomPosition(k)
            vx, vy = p.x - pa.x, p.y - pa.y
            along = (vx * ux + vy * uy) / length2
            conf.SetAtomPosition(k, (pa.x + 2 * along * ux - vx, pa.y + 2 * along * uy - vy, 0.0))


def without_wedges(block):
    """The block with every bond stereo field and atom parity set to 0."""
    lines = block.split("\n")
    na, nb = int(lines[3][0:3]), int(lines[3][3:6])
    for k in range(4, 4 + na):
        lines[k] = lines[k][:39] + "  0" + lines[k][42:]
    for k in range(4 + na, 4 + na + nb):
        lines[k] = lines[k][:9] + "  0" + lines[k][12:]
    return "\n".join(lines)


def geometry(name, mol):
    withH = Chem.AddHs(mol)
    params = AllChem.ETKDGv3()
    params.randomSeed = 11
    ids = list(AllChem.EmbedMultipleConfs(withH, 20, params))
    results = AllChem.MMFFOptimizeMoleculeConfs(withH, maxIters=5000)
    best = min((energy, cid) for cid, (status, energy) in zip(ids, results))[1]
    heavy = Chem.RemoveHs(withH)
    heavy.SetProp("_Name", name)
    return without_wedges(Chem.MolToMolBlock(heavy, confId=best, kekulize=True))


def zero_coordinates(name, mol):
    """As the structure generator writes a record: zero coordinates, no
    stereo fields."""
    mol = Chem.Mol(mol)
    Chem.Kekulize(mol, clearAromaticFlags=True)
    lines = [name, "  QzFixture", "", "%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (mol.GetNumAtoms(), mol.GetNumBonds())]
    codes = {0: 0, 1: 3, 2: 2, 3: 1, -1: 5, -2: 6, -3: 7}
    for a in mol.GetAtoms():
        lines.append("%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0  0  0  0  0  0  0  0" %
                     (0, 0, 0, a.GetSymbol(), codes[a.GetFormalCharge()]))
    for b in mol.GetBonds():
        lines.append("%3d%3d%3d  0  0  0  0" % (b.GetBeginAtomIdx() + 1, b.GetEndAtomIdx() + 1,
                                              int(b.GetBondTypeAsDouble())))
    return "\n".join(lines + ["M  END", ""])


def block_lines(block):
    lines = block.split("\n")
    return lines, int(lines[3][0:3]), int(lines[3][3:6])


def set_bond(block, a, b, stereo, begin=None):
    """Sets the stereo field of the bond between atoms a and b (1-based);
    with begin, the bond is written from that atom."""
    lines, na, nb = block_lines(block)
    for k in range(4 + na, 4 + na + nb):
        x, y = int(lines[k][0:3]), int(lines[k][3:6])
        if {x, y} == {a, b}:
            if begin is not None and x != begin:
                x, y = y, x
            lines[k] = "%3d%3d%s%3d%s" % (x, y, lines[k][6:9], stereo, lines[k][12:])
    return "\n".join(lines)


def move_atom(block, atom, x, y):
    lines, _, _ = block_lines(block)
    k = 3 + atom
    lines[k] = "%10.4f%10.4f%s" % (x, y, lines[k][20:])
    return "\n".join(lines)


def atom_xy(block, atom):
    lines, _, _ = block_lines(block)
    return float(lines[3 + atom][0:10]), float(lines[3 + atom][10:20])


def odd_records():
    out = []

    def drawn(name, smiles):
        return drawing(name, Chem.MolFromSmiles(smiles))

    # A crossed double bond: configuration "either".
    out.append(set_bond(drawn("but-2-ene_crossed", "C/C=C/C"), 2, 3, 3))
    # A double bond drawn straight: one end's substituent on the bond line.
    block = drawn("pent-2-ene_straight", "CC/C=C/C")
    (x3, y3), (x4, y4) = atom_xy(block, 3), atom_xy(block, 4)
    out.append(move_atom(block, 2, 2 * x3 - x4, 2 * y3 - y4))
    # A wavy bond at a centre: its configuration is open.
    out.append(set_bond(drawn("butan-2-ol_wavy", "CC[C@H](C)O"), 3, 5, 4, begin=3))
    # A wavy bond at a double bond: the double bond's configuration is open.
    out.append(set_bond(drawn("pent-2-ene_wavy", "CC/C=C/C"), 4, 5, 4, begin=4))
    # A wedge on an atom that is no centre: it means nothing.
    out.append(set_bond(drawn("propan-2-ol_wedged", "CC(C)O"), 2, 4, 1, begin=2))
    # A centre drawn with a wedge and a hash.
    block = without_wedges(drawn("isovaline_wedge_and_hash", "CC[C@](C)(N)C(=O)O"))
    ref = Chem.MolFromSmiles("CC[C@](C)(N)C(=O)O")
    Chem.AssignStereochemistry(ref)
    out.append(wedge_pair(block, ref, 3))
    # (E)-Cyclooctene, drawn by hand: RDKit's depiction draws the ring as
    # a regular octagon, where the double bond can only be cis.
    block = drawn("E-cyclooctene_drawn", "C1CCC/C=C\\CC1")
    for atom, (x, y) in {5: (0.0, 0.0), 6: (1.0, 0.0), 4: (-0.5, 0.866), 7: (1.5, -0.866), 3: (0.2, 1.6),
                         2: (1.2, 1.7), 1: (2.0, 1.1), 8: (2.2, 0.1)}.items():
        block = move_atom(block, atom, x, y)
    out.append(block)
    # A wedge whose wide end is at the centre: it says nothing about it.
    block = without_wedges(drawn("lactic_acid_backward_wedge", "C[C@H](O)C(=O)O"))
    out.append(set_bond(block, 1, 2, 1, begin=1))
    # A wavy bond at a centre of a 3D record: the centre is open here too,
    # though the coordinates would give it a configuration.
    block = geometry("butan-2-ol_wavy_3D", Chem.MolFromSmiles("CC[C@H](C)O"))
    out.append(set_bond(block, 3, 5, 4, begin=3))
    return out


def wedge_pair(block, ref, centre):
    """Draws centre (1-based) with a wedge and a hash on two of its bonds,
    chosen so that RDKit reads the configuration of ref."""
    lines, na, nb = block_lines(block)
    bonds = [(int(l[0:3]), int(l[3:6])) for l in lines[4 + na:4 + na + nb]]
    nbrs = [b if a == centre else a for a, b in bonds if centre in (a, b)]
    want = Chem.MolToSmiles(ref)
    for s1 in (1, 6):
        trial = set_bond(block, centre, nbrs[0], s1, begin=centre)
        trial = set_bond(trial, centre, nbrs[1], 7 - s1, begin=centre)
        mol = Chem.MolFromMolBlock(trial)
        if mol is not None and Chem.MolToSmiles(mol) == want:
            return trial
    raise RuntimeError("no wedge pair gives the configuration")


def reference_line(path, index, block, only=None):
    """What RDKit reads of one entry; with only, the centres among those
    atoms (0-based) alone."""
    mol = Chem.MolFromMolBlock(block, removeHs=False)
    name = block.split("\n")[0].strip() or "-"
    centres = [a.GetIdx() + 1 for a in mol.GetAtoms()
               if a.GetChiralTag() in (Chem.ChiralType.CHI_TETRAHEDRAL_CW, Chem.ChiralType.CHI_TETRAHEDRAL_CCW)
               and (only is None or a.GetIdx() in only)]
    defined, either = [], []
    for info in Chem.FindPotentialStereo(mol):
        if info.type != Chem.StereoType.Bond_Double:
            continue
        bond = mol.GetBondWithIdx(info.centeredOn)
        pair = "%d-%d" % tuple(sorted((bond.GetBeginAtomIdx() + 1, bond.GetEndAtomIdx() + 1)))
        if bond.GetStereo() in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ,
                                Chem.BondStereo.STEREOCIS, Chem.BondStereo.STEREOTRANS):
            defined.append(pair)
        else:
            either.append(pair)
    return "%s %d %s c %s d %s e %s" % (path, index, name, " ".join(map(str, centres)),
                                         " ".join(defined), " ".join(either))


def records(path):
    return [b for b in open(path).read().split("$$$$\n") if b.strip()]


def write_reference(path, lines, script):
    header = ("# What RDKit reads of each entry: file (under tests/data), entry number, name,\n"
              "# c: atoms with a tetrahedral configuration, d: double bonds with a cis/trans\n"
              "# configuration, e: stereogenic double bonds left open. Written by\n"
              "# %s.\n" % script)
    open(path, "w").write(header + "\n".join(lines) + "\n")


def main():
    drawn, shaped, zero = [], [], []
    for name, mol in structures():
        drawn.append(drawing(name, Chem.Mol(mol)) + "$$$$\n")
        shaped.append(geometry(name, Chem.Mol(mol)) + "$$$$\n")
        zero.append(zero_coordinates(name, mol) + "$$$$\n")
    odd = [b + "$$$$\n" for b in odd_records()]
    files = {"stereo_2d.sdf": drawn, "stereo_3d.sdf": shaped, "stereo_zero.sdf": zero,
             "stereo_odd.sdf": odd}
    for file, blocks in files.items():
        open(os.path.join(HERE, file), "w").write("".join(blocks))
    lines = []
    sets = ["coord2d/stereo/" + f for f in files] + [
        "macrocycles/macrocycles_2d.sdf", "macrocycles/macrocycles_mmff.sdf",
        "coord3d/rings/rings_2d.sdf", "coord3d/rings/rings_mmff.sdf"]
    for path in sets:
        for k, block in enumerate(records(os.path.join(DATA, path)), 1):
            lines.append(reference_line(path, k, block))
    write_reference(os.path.join(HERE, "stereo_reference.txt"), lines, "make_stereo_panel.py")
    print(f"{len(drawn)} structures, {len(odd)} odd records, {len(lines)} reference lines")


if __name__ == "__main__":
    main()
