#!/usr/bin/env python3
"""Writes crystal_2d.sdf, the drawn inputs of the conformation benchmark.

crystal_ligands.sdf holds ligands as found in crystal structures (heavy
atoms only, see README.md). For each of them the script writes a 2D drawing
with the configuration of the crystal structure, which is what the 3D
builder is given:

1. the skeleton, charges and bond orders of the entry (aromatic bonds made
   alternating; where the entry names no hydrogen on a five-ring nitrogen
   that the alternation needs, the first such nitrogen that allows it
   carries one);
2. every tetrahedral carbon whose four neighbours differ gets the
   configuration it has in the crystal structure;
3. the layout comes from the Ormund console program of this repository and
   the wedges from draw_molecules.py, as for the other 3D benchmark set.

The drawing keeps the atom order of the entry, so that atom i of a built
conformation is atom i of the crystal structure. Entries whose drawing
cannot keep the crystal configuration of a double bond outside rings are
left out (and named). Usage, from the repository root after `make build`:
  bench/data/coord3d/crystal/make_inputs.py
"""
import importlib.util
import itertools
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", "..", ".."))


def load(name, path):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


draw = load("draw_molecules", os.path.join(HERE, "..", "draw_molecules.py"))
Mol, kekulize, check_valence = draw.Mol, draw.kekulize, draw.check_valence
CHARGE = {0: 0, 1: 3, 2: 2, 3: 1, 5: -1, 6: -2, 7: -3}  # molfile charge code to charge
VALENCE = {"C": 4, "N": 3, "O": 2, "S": 2, "P": 3}


def read_entries(path):
    """Per entry: name, atoms [(symbol, charge, (x, y, z))], bonds [[a, b, order]]."""
    lines, out, i = open(path).read().splitlines(), [], 0
    while i + 3 < len(lines):
        na, nb = int(lines[i + 3][0:3]), int(lines[i + 3][3:6])
        atoms = []
        for l in lines[i + 4:i + 4 + na]:
            code = int(l[36:39]) if len(l) >= 39 and l[36:39].strip() else 0
            atoms.append((l[31:34].strip(), CHARGE.get(code, 0), tuple(float(l[k:k + 10]) for k in (0, 10, 20))))
        bonds = [[int(l[0:3]) - 1, int(l[3:6]) - 1, int(l[6:9])] for l in lines[i + 4 + na:i + 4 + na + nb]]
        out.append((lines[i].strip(), atoms, bonds))
        while lines[i] != "$$$$":
            i += 1
        i += 1
    return out


def molecule(name, atoms, bonds):
    """The skeleton with alternating bonds; five-ring nitrogens of aromatic
    rings get a hydrogen where the alternation needs one; nitro groups
    written with two double bonds get their charges."""
    atoms = [list(a) for a in atoms]
    bonds = [list(b) for b in bonds]
    for k, (sym, charge, _) in enumerate(atoms):
        doubles = [b for b in bonds if k in b[:2] and b[2] == 2 and atoms[b[0] + b[1] - k][0] == "O"]
        if sym == "N" and charge == 0 and len(doubles) == 2:
            atoms[k][1] = 1
            doubles[1][2] = 1
            atoms[doubles[1][0] + doubles[1][1] - k][1] = -1
    arom = {a for b in bonds if b[2] == 4 for a in b[:2]}
    candidates = [a for a in sorted(arom) if atoms[a][0] == "N" and atoms[a][1] == 0 and
                  sum(1 for b in bonds if a in b[:2]) == 2]
    for count in range(len(candidates) + 1):
        for nh in itertools.combinations(candidates, count):
            m = Mol(name)
            m.atoms = [{"sym": s, "arom": k in arom, "charge": c, "hcount": 1 if k in nh else None}
                       for k, (s, c, _) in enumerate(atoms)]
            m.bonds = [list(b) for b in bonds]
            m.chiral = {}
            try:
                kekulize(m)
                check_valence(m)
                return m
            except ValueError:
                continue
    raise ValueError(f"{name}: no alternation of its aromatic bonds")


def classes(m):
    """Atom classes refined by neighbour classes and bond orders."""
    n = len(m.atoms)
    nbrs = [[] for _ in range(n)]
    for a, b, o in m.bonds:
        nbrs[a].append((b, o))
        nbrs[b].append((a, o))
    cls = [(x["sym"], x["charge"], len(nbrs[k])) for k, x in enumerate(m.atoms)]
    while True:
        sig = [(cls[k], tuple(sorted((cls[b], o) for b, o in nbrs[k]))) for k in range(n)]
        ranks = {s: r for r, s in enumerate(sorted(set(sig)))}
        new = [ranks[s] for s in sig]
        if len(set(new)) == len(set(cls)):
            return new, nbrs
        cls = new


def hydrogens(m, a, nbrs):
    valence = VALENCE.get(m.atoms[a]["sym"], 0) + m.atoms[a]["charge"]
    return max(0, valence - sum(o for _, o in nbrs[a]))


def centres(m, xyz):
    """Tetrahedral carbons with four different neighbours and the tag of
    their crystal configuration for the neighbour order given."""
    cls, nbrs = classes(m)
    for a, atom in enumerate(m.atoms):
        if atom["sym"] != "C" or any(o != 1 for _, o in nbrs[a]):
            continue
        h = hydrogens(m, a, nbrs)
        heavy = [b for b, _ in nbrs[a]]
        if len(heavy) + h != 4 or h > 1 or len({cls[b] for b in heavy}) != len(heavy):
            continue
        order = heavy + ["H"] * h
        pts = []
        for x in order:
            if x == "H":
                # The hydrogen points away from the three other neighbours.
                away = [0.0, 0.0, 0.0]
                for b in heavy:
                    d = [xyz[a][k] - xyz[b][k] for k in range(3)]
                    length = sum(c * c for c in d) ** 0.5
                    away = [away[k] + d[k] / length for k in range(3)]
                pts.append(tuple(xyz[a][k] + away[k] for k in range(3)))
            else:
                pts.append(xyz[x])
        m.chiral[a] = ("@" if draw.volume(pts) < 0 else "@@", order)


def dihedral_sign(p, q, r, s):
    b1 = [q[k] - p[k] for k in range(3)]
    b2 = [r[k] - q[k] for k in range(3)]
    b3 = [s[k] - r[k] for k in range(3)]
    n1 = [b1[1] * b2[2] - b1[2] * b2[1], b1[2] * b2[0] - b1[0] * b2[2], b1[0] * b2[1] - b1[1] * b2[0]]
    n2 = [b2[1] * b3[2] - b2[2] * b3[1], b2[2] * b3[0] - b2[0] * b3[2], b2[0] * b3[1] - b2[1] * b3[0]]
    return sum(n1[k] * n2[k] for k in range(3)) > 0  # cis


def double_bonds_kept(m, xyz, xy):
    """Each double bond outside rings with substituents at both ends has
    the same cis/trans relation in the drawing as in the crystal."""
    ring = draw.ring_bonds(m)
    for a, b, o in m.bonds:
        if o != 2 or frozenset((a, b)) in ring:
            continue
        left = [x for x, y, _ in m.bonds if y == a and x != b] + [y for x, y, _ in m.bonds if x == a and y != b]
        right = [x for x, y, _ in m.bonds if y == b and x != a] + [y for x, y, _ in m.bonds if x == b and y != a]
        if not left or not right:
            continue
        flat = [(p[0], p[1], 0.0) for p in xy]
        if dihedral_sign(xyz[left[0]], xyz[a], xyz[b], xyz[right[0]]) != \
                dihedral_sign(flat[left[0]], flat[a], flat[b], flat[right[0]]):
            return False
    return True


def main():
    src = os.path.join(HERE, "crystal_ligands.sdf")
    dst = os.path.join(HERE, "crystal_2d.sdf")
    entries = read_entries(src)
    molecules = []
    for name, atoms, bonds in entries:
        m = molecule(name, atoms, bonds)
        centres(m, [p for _, _, p in atoms])
        molecules.append((m, [p for _, _, p in atoms]))
    ormund = os.path.join(ROOT, "build", "coord2d", "Ormund")
    with tempfile.TemporaryDirectory() as tmp:
        zero, laid = os.path.join(tmp, "zero.sdf"), os.path.join(tmp, "laid.sdf")
        open(zero, "w").write("".join(draw.zero_entry(m) for m, _ in molecules))
        subprocess.run([ormund, zero, laid], cwd=tmp, check=True, stdout=subprocess.DEVNULL)
        coordinates = draw.read_coordinates(laid)
    out, skipped = [], []
    for (m, xyz), xy in zip(molecules, coordinates):
        drawing = draw.draw_centres(m, xy)
        if drawing is None or not double_bonds_kept(m, xyz, xy):
            skipped.append(m.name)
            continue
        out.append(draw.drawn_entry(m, xy, drawing))
    open(dst, "w").write("".join(out))
    print(f"{len(molecules)} ligands, {len(out)} drawn" + (f", left out: {', '.join(skipped)}" if skipped else ""))


if __name__ == "__main__":
    sys.exit(main())
