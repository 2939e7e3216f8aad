#!/usr/bin/python3
"""Geometry of common groups, for the 3D benchmark: how far the bond angles
and lengths of a 3D builder's molecules lie from the MMFF94 minimum that
the force field reaches from those very coordinates (RDKit's MMFF94, Debian
package python3-rdkit).

Usage: tavrel_groups.py DRAWINGS BUILT [BUILT ...] [outliers=DEGREES]
  DRAWINGS  SD file of the drawn molecules (heavy atoms);
  BUILT     SD files of Tavrel's molecules, one record per drawing that was
            built (with hydrogens, the drawn atoms first in their order),
            matched to the drawings by name. "etkdg" in place of a file
            embeds the drawings with RDKit's ETKDG instead (the peer).
  outliers=DEGREES  also counts, per source, the heavy-atom angles more
            than DEGREES off the minimum and lists Tavrel's, each with its
            molecule and atoms (element and number in the drawing).

For every group (a SMARTS pattern and what is measured on each match: an
angle, a bond length, or the sum of the three angles at a pyramidal atom)
it prints the number of matches, the median and the largest deviation of
the start from the minimum (degrees or Angstrom; the largest with its sign
and molecule), one column block per BUILT source. Then, for the sulfoxide
sulfurs drawn with a configuration, how many of them the start keeps."""
import math
import statistics
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem, rdMolTransforms
from rdkit.Chem.rdForceFieldHelpers import MMFFGetMoleculeForceField, MMFFGetMoleculeProperties

RDLogger.DisableLog("rdApp.*")

# name, SMARTS, what: ("angle", i, j, k), ("length", i, j), ("pyramid", centre, a, b, c)
GROUPS = [
    ("O=S=O sulfonyl", "[OX1]=[SX4]=[OX1]", ("angle", 0, 1, 2)),
    ("O=S-N sulfonamide", "[OX1]=[SX4](=[OX1])[#7]", ("angle", 0, 1, 3)),
    ("C-S-N sulfonamide", "[#6][SX4](=[OX1])(=[OX1])[#7]", ("angle", 0, 1, 4)),
    ("O=S-C sulfonyl", "[OX1]=[SX4](=[OX1])[#6]", ("angle", 0, 1, 3)),
    ("C-S-C sulfone", "[#6][SX4](=[OX1])(=[OX1])[#6]", ("angle", 0, 1, 4)),
    ("S=O sulfonyl", "[SX4]=[OX1]", ("length", 0, 1)),
    ("C-S-C thioether open", "[#6;!$(C=O)][SX2;!R][#6;!$(C=O)]", ("angle", 0, 1, 2)),
    ("C-S-C thioether ring", "[#6][SX2;R;!a][#6]", ("angle", 0, 1, 2)),
    ("C-S-C(=O) thioester", "[#6][SX2][CX3]=[OX1]", ("angle", 0, 1, 2)),
    ("C-S-C thiophene", "[#6][s][#6]", ("angle", 0, 1, 2)),
    ("C-S single", "[#6]-[SX2]", ("length", 0, 1)),
    ("sulfoxide angle sum", "[#6][SX3](=[OX1])[#6]", ("pyramid", 1, 0, 2, 3)),
    ("C-S-C sulfoxide", "[#6][SX3](=[OX1])[#6]", ("angle", 0, 1, 3)),
    ("O=S-C sulfoxide", "[#6][SX3]=[OX1]", ("angle", 0, 1, 2)),
    ("C=O pyridone, quinolone", "[#6;a]=[OX1]", ("length", 0, 1)),
    ("C=O amide, lactam", "[#6X3;!a](=[OX1])[#7]", ("length", 0, 1)),
    ("C=O other", "[#6X3;!a;!$(C[#7])]=[OX1]", ("length", 0, 1)),
    ("N-O ring", "[#7;R]~[#8;R]", ("length", 0, 1)),
    ("N-O exocyclic", "[#7]-,=[OX1]", ("length", 0, 1)),
    ("C-N aromatic", "[#6]:[#7]", ("length", 0, 1)),
    ("C=N, C-N amidine", "[#6X3](=[#7])-[#7]", ("length", 0, 2)),
    ("C-C-N tert-butyl", "[CH3][CX4]([CH3])([CH3])[#7]", ("angle", 0, 1, 4)),
    ("C-C-C tert-butyl on N", "[CH3][CX4]([CH3])([CH3])[#7]", ("angle", 0, 1, 2)),
    ("N-C-C isopropyl", "[CH3][CH1X4]([CH3])[#7]", ("angle", 0, 1, 3)),
    ("ring angle at lactam N", "[#6;R][#7;R][#6;R]=[OX1]", ("angle", 0, 1, 2)),
    ("C-N-C beta-lactam", "[#6][#7;r4]([#6])[#6]", ("angle", 0, 1, 2)),
    ("beta-lactam N angle sum", "[#6][#7;r4]([#6])[#6]", ("pyramid", 1, 0, 2, 3)),
    ("every heavy-atom angle", "[!#1]~[!#1]~[!#1]", ("angle", 0, 1, 2)),
    ("every heavy-atom bond", "[!#1]~[!#1]", ("length", 0, 1)),
]


def blocks(path):
    """The records of an SD file; a record without "M  END" (the 2D
    layout writes none) gets one before its data items."""
    out = []
    for b in open(path).read().split("$$$$\n"):
        if not b.strip():
            continue
        if "M  END" not in b:
            at = b.find("> <")
            b = b + "M  END\n" if at < 0 else b[:at] + "M  END\n" + b[at:]
        out.append(b + "$$$$\n")
    return out


def name_of(block):
    return block.split("\n", 1)[0].strip()


def value(conf, what, match):
    kind = what[0]
    at = [match[i] for i in what[1:]]
    if kind == "angle":
        return rdMolTransforms.GetAngleDeg(conf, *at)
    if kind == "length":
        return rdMolTransforms.GetBondLength(conf, *at)
    c, a, b, d = at
    return (rdMolTransforms.GetAngleDeg(conf, a, c, b) + rdMolTransforms.GetAngleDeg(conf, a, c, d)
            + rdMolTransforms.GetAngleDeg(conf, b, c, d))


def minimised(mol):
    """The MMFF94 minimum reached from the molecule's own coordinates, or
    None when the force field has no parameters for it."""
    props = MMFFGetMoleculeProperties(mol)
    if props is None:
        return None
    props.SetMMFFVariant("MMFF94")
    out = Chem.Mol(mol)
    field = MMFFGetMoleculeForceField(out, props)
    if field is None:
        return None
    field.Minimize(maxIts=20000)
    return out


def built_tavrel(block, drawn):
    """Tavrel's record as an RDKit molecule with hydrogens; charges taken
    from the drawing where the record has none."""
    mol = Chem.MolFromMolBlock(block, removeHs=False, sanitize=False)
    if mol is None:
        return None
    for atom in drawn.GetAtoms():
        if atom.GetIdx() < mol.GetNumAtoms() and atom.GetFormalCharge() != 0:
            mol.GetAtomWithIdx(atom.GetIdx()).SetFormalCharge(atom.GetFormalCharge())
    try:
        Chem.SanitizeMol(mol)
    except Exception:
        return None
    return mol


def built_etkdg(drawn_block):
    mol = Chem.MolFromMolBlock(drawn_block)
    if mol is None:
        return None
    mol = Chem.AddHs(mol, addCoords=True)
    params = AllChem.ETKDGv3()
    params.randomSeed = 42
    return mol if AllChem.EmbedMolecule(mol, params) == 0 else None


def sulfoxide_kept(drawn, start):
    """Per drawn sulfoxide sulfur with a configuration: whether the start
    has the same one."""
    Chem.AssignStereochemistry(drawn, cleanIt=True, force=True)
    want = {a.GetIdx(): a.GetChiralTag() for a in drawn.GetAtoms()
            if a.GetSymbol() == "S" and a.GetDegree() == 3 and a.GetChiralTag() != Chem.ChiralType.CHI_UNSPECIFIED}
    if not want:
        return []
    heavy = Chem.RemoveHs(start, sanitize=False)
    Chem.AssignStereochemistryFrom3D(heavy)
    out = []
    for idx, tag in want.items():
        d, b = drawn.GetAtomWithIdx(idx), heavy.GetAtomWithIdx(idx)
        # Same neighbour order in both (the drawn atoms come first, in order),
        # so equal tags mean equal configurations.
        dn = [n.GetIdx() for n in d.GetNeighbors()]
        bn = [n.GetIdx() for n in b.GetNeighbors() if n.GetIdx() < drawn.GetNumAtoms()]
        parity = 1
        perm = [bn.index(x) for x in dn] if sorted(dn) == sorted(bn) else None
        if perm is None or b.GetChiralTag() == Chem.ChiralType.CHI_UNSPECIFIED:
            out.append(False)
            continue
        for i in range(len(perm)):
            for j in range(i + 1, len(perm)):
                if perm[i] > perm[j]:
                    parity = -parity
        same = (b.GetChiralTag() == tag) == (parity == 1)
        out.append(same)
    return out


def label(mol, atoms):
    return "-".join(f"{mol.GetAtomWithIdx(i).GetSymbol()}{i + 1}" for i in atoms)


def measure(drawings, source, outliers=None):
    """Deviations per group for one source: {group: [(dev, molecule)]},
    molecules measured, sulfoxides kept / drawn; with `outliers` (degrees)
    the heavy-atom angles off by more, as (molecule, atoms, start, minimum)
    appended to the list `found`."""
    by_name = {}
    if source != "etkdg":
        for block in blocks(source):
            by_name.setdefault(name_of(block).split("  #")[0], []).append(block)
    devs = {g[0]: [] for g in GROUPS}
    count, kept, sulfoxides = 0, 0, 0
    patterns = [(g[0], Chem.MolFromSmarts(g[1]), g[2]) for g in GROUPS]
    for block in drawings:
        name = name_of(block)
        drawn = Chem.MolFromMolBlock(block)
        if drawn is None:
            continue
        if source == "etkdg":
            start = built_etkdg(block)
        else:
            found = by_name.get(name)
            start = built_tavrel(found.pop(0), drawn) if found else None
        if start is None:
            continue
        end = minimised(start)
        if end is None:
            continue
        count += 1
        for k in sulfoxide_kept(Chem.Mol(drawn), start):
            sulfoxides += 1
            kept += k
        c0, c1 = start.GetConformer(), end.GetConformer()
        for gname, pattern, what in patterns:
            seen = set()
            for match in drawn.GetSubstructMatches(pattern, uniquify=False):
                at = tuple(match[i] for i in what[1:])
                key = (at[1],) + tuple(sorted(at[:1] + at[2:])) if what[0] == "angle" else (
                    tuple(sorted(at)) if what[0] == "length" else (at[0],))
                if key in seen:
                    continue
                seen.add(key)
                start_value, end_value = value(c0, what, match), value(c1, what, match)
                devs[gname].append((start_value - end_value, name))
                if outliers is not None and gname == "every heavy-atom angle" and \
                        abs(start_value - end_value) > outliers[0]:
                    outliers[1].append((name, label(drawn, match[:3]), start_value, end_value))
    return devs, count, kept, sulfoxides


def main():
    drawings = blocks(sys.argv[1])
    sources = [a for a in sys.argv[2:] if not a.startswith("outliers=")]
    limit = [float(a.split("=", 1)[1]) for a in sys.argv[2:] if a.startswith("outliers=")]
    found = {source: [] for source in sources}
    results = [measure(drawings, source, (limit[0], found[source]) if limit else None) for source in sources]
    labels = ["ETKDG" if s == "etkdg" else "Tavrel" for s in sources]
    head = "".join(f"  {label + ': n':>9} {'median':>7} {'worst':>8} {'in':<22}" for label in labels)
    print(f"  {'group':<26}{head}")
    for gname, _, what in GROUPS:
        unit = "%8.3f" if what[0] == "length" else "%8.1f"
        line = f"  {gname:<26}"
        for devs, *_ in results:
            d = devs[gname]
            if not d:
                line += f"  {0:>9} {'-':>7} {'-':>8} {'':<22}"
                continue
            med = statistics.median(abs(x) for x, _ in d)
            worst, where = max(d, key=lambda t: abs(t[0]))
            line += f"  {len(d):>9} {(unit % med).strip():>7} {(unit % worst).strip():>8} {where[:22]:<22}"
        print(line)
    for name, (_, count, kept, sulfoxides) in zip(labels, results):
        print(f"  {name}: {count} molecules measured; drawn sulfoxide configurations kept {kept} of {sulfoxides}")
    for name, source in zip(labels, sources):
        if not limit:
            continue
        molecules = len({entry[0] for entry in found[source]})
        listed = found[source] if source != "etkdg" else []
        print(f"  {name}: {len(found[source])} heavy-atom angles more than {limit[0]:g} degrees off the minimum, "
              f"in {molecules} molecules" + (":" if listed else ""))
        for molecule, atoms, start_value, end_value in listed:
            print(f"    {molecule} {atoms}: {start_value:.1f}, minimum {end_value:.1f} ({start_value - end_value:+.1f})")


if __name__ == "__main__":
    main()
