#!/usr/bin/env python3
"""Writes molecules_2d.sdf, the drawn molecules of the 3D benchmark and tests.

molecules.txt holds one structure per line: a name, then the structure in
SMILES line notation with its tetrahedral centres (@, @@). Each structure
is written as it stands and once more with its first centre inverted (an
epimer). The script

1. reads the line notation (organic subset and bracket atoms, aromatic
   atoms, ring closures, branches; '/' and '\\' are read as single bonds)
   and writes each structure with zero coordinates;
2. lays the structures out in 2D with the Ormund console program of this
   repository (build/coord2d/Ormund);
3. draws every centre: one bond from the centre (its narrow end there) gets
   a wedge or a hash, chosen so that the drawing has the configuration of
   the line notation. Double bonds keep the configuration of the layout.

Entries the layout could not place are left out. Usage, from the
repository root after `make build`:
  bench/data/coord3d/draw_molecules.py [molecules.txt] [molecules_2d.sdf]
"""
import importlib.util
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
# The 2D fixture's reader supplies the molecule record, the Kekule forms of
# aromatic rings, the valence check and the charge codes.
_spec = importlib.util.spec_from_file_location("coord2d_molecules",
                                               os.path.join(ROOT, "tests", "data", "coord2d", "make_molecules.py"))
_coord2d = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_coord2d)
Mol, kekulize, check_valence, CHARGE_CODE = _coord2d.Mol, _coord2d.kekulize, _coord2d.check_valence, _coord2d.CHARGE_CODE

ORGANIC = ["Cl", "Br", "B", "C", "N", "O", "P", "S", "F", "I"]
AROMATIC = "bcnops"


def parse(name, text):
    """Topology and tetrahedral centres: m.chiral maps an atom to its tag
    and its neighbours in the order of the line notation ('H' for the
    bracket hydrogen)."""
    m = Mol(name)
    m.chiral = {}
    order = []  # per atom: neighbours in line-notation order
    prev, stack, rings, bond = None, [], {}, None
    i = 0

    def add_bond(a, b, o):
        for k, (x, y, _) in enumerate(m.bonds):
            if {x, y} == {a, b}:
                raise ValueError(f"{name}: double bond entry {a}-{b}")
        m.bonds.append([a, b, o])

    while i < len(text):
        ch = text[i]
        if ch == "(":
            stack.append(prev)
            i += 1
            continue
        if ch == ")":
            prev = stack.pop()
            i += 1
            continue
        if ch == ".":
            prev = None
            i += 1
            continue
        if ch in "-=#/\\":
            bond = {"-": 1, "=": 2, "#": 3, "/": 1, "\\": 1}[ch]
            i += 1
            continue
        if ch.isdigit() or ch == "%":
            num = int(text[i + 1:i + 3]) if ch == "%" else int(ch)
            i += 3 if ch == "%" else 1
            if num in rings:
                a, b0, slot = rings.pop(num)
                o = bond or b0 or (4 if m.atoms[a]["arom"] and m.atoms[prev]["arom"] else 1)
                add_bond(a, prev, o)
                order[a][slot] = prev
                order[prev].append(a)
            else:
                order[prev].append(None)
                rings[num] = (prev, bond, len(order[prev]) - 1)
            bond = None
            continue
        tag = None
        if ch == "[":
            j = text.index("]", i)
            body = text[i + 1:j]
            i = j + 1
            k = 0
            while k < len(body) and body[k].isdigit():
                k += 1
            sym = body[k]
            k += 1
            if k < len(body) and body[k].islower() and body[k - 1].isupper() and body[k - 1:k + 1] in ("Cl", "Br", "Si", "Se"):
                sym += body[k]
                k += 1
            if body[k:k + 2] == "@@":
                tag, k = "@@", k + 2
            elif body[k:k + 1] == "@":
                tag, k = "@", k + 1
            hcount = 0
            if body[k:k + 1] == "H":
                k += 1
                hcount = 1
                if k < len(body) and body[k].isdigit():
                    hcount = int(body[k])
                    k += 1
            charge = 0
            if k < len(body) and body[k] in "+-":
                sign = 1 if body[k] == "+" else -1
                digits = body[k + 1:]
                charge = sign * (int(digits) if digits.isdigit() else len(body[k:]))
            arom = sym[0].islower()
            if arom:
                sym = sym.upper()
            atom = {"sym": sym, "arom": arom, "charge": charge, "hcount": hcount}
        else:
            sym = next((c for c in ORGANIC if text.startswith(c, i)), None)
            arom = False
            if sym is None and ch in AROMATIC:
                sym, arom = ch.upper(), True
            if sym is None:
                raise ValueError(f"{name}: unexpected '{ch}' at {i}")
            i += 1 if arom else len(sym)
            atom = {"sym": sym, "arom": arom, "charge": 0, "hcount": None}
        m.atoms.append(atom)
        cur = len(m.atoms) - 1
        order.append([])
        if prev is not None:
            o = bond or (4 if atom["arom"] and m.atoms[prev]["arom"] else 1)
            add_bond(prev, cur, o)
            order[prev].append(cur)
            order[cur].append(prev)
        if atom["hcount"]:
            order[cur].append("H")
        if tag:
            m.chiral[cur] = tag
        prev, bond = cur, None
    if rings or stack:
        raise ValueError(f"{name}: unclosed ring or branch")
    for a in m.chiral:
        if len(order[a]) != 4:
            raise ValueError(f"{name}: centre {a + 1} without four neighbours")
        m.chiral[a] = (m.chiral[a], order[a])
    kekulize(m)
    check_valence(m)
    return m


def zero_entry(m):
    lines = [m.name, "  QzFixture", "", "%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (len(m.atoms), len(m.bonds))]
    for atom in m.atoms:
        lines.append("%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0  0  0  0  0  0  0  0" %
                     (0, 0, 0, atom["sym"], CHARGE_CODE[atom["charge"]]))
    for a, b, o in m.bonds:
        lines.append("%3d%3d%3d  0  0  0  0" % (a + 1, b + 1, o))
    return "\n".join(lines + ["M  END", "$$$$"]) + "\n"


def read_coordinates(path):
    """Per entry of a molfile set: the (x, y) of its atoms."""
    out, lines = [], open(path).read().splitlines()
    i = 0
    while i + 3 < len(lines):
        n = int(lines[i + 3][0:3])
        out.append([(float(l[0:10]), float(l[10:20])) for l in lines[i + 4:i + 4 + n]])
        while lines[i] != "$$$$":
            i += 1
        i += 1
    return out


def volume(p):
    """Signed volume of four points: negative for '@' (seen from the first
    point, the other three turn anticlockwise)."""
    (a, b, c, d) = p
    u = [b[k] - a[k] for k in range(3)]
    v = [c[k] - a[k] for k in range(3)]
    w = [d[k] - a[k] for k in range(3)]
    return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
            u[2] * (v[0] * w[1] - v[1] * w[0]))


def draw_centres(m, xy):
    """The drawing of every centre: ({(centre, neighbour): 1 wedge or 6 hash},
    [(centre, x, y) of a hydrogen drawn explicitly]), or None. Each centre
    gets one mark with its narrow end there. The wide end goes to an atom
    that is no centre itself where the drawing allows (a mark read from both
    ends would describe that atom too), preferably out of the ring system;
    a centre with a hydrogen whose neighbours are all centres gets its
    hydrogen drawn, and the mark goes to it."""
    ring_bond = ring_bonds(m)
    marks, hydrogens = {}, []

    def rank(centre, n):
        kind = 0 if n not in m.chiral else (2 if "H" in m.chiral[n][1] else 1)
        return (kind, frozenset((centre, n)) in ring_bond)

    def points(centre, order, wedged, h_at=None):
        pts = []
        for x in order:
            if x == "H":
                p = h_at if h_at is not None else xy[centre]
                pts.append((p[0], p[1], 1.0 if wedged == "H" else 0.0))
            else:
                pts.append((xy[x][0], xy[x][1], 1.0 if x == wedged else 0.0))
        return pts

    for centre, (tag, order) in sorted(m.chiral.items()):
        want = -1 if tag == "@" else 1
        heavy = sorted((n for n in order if n != "H" and (n, centre) not in marks), key=lambda n: rank(centre, n))
        if "H" in order and (not heavy or rank(centre, heavy[0])[0] > 0):
            # The hydrogen, drawn opposite the other neighbours, or between
            # two of them when they are spread evenly around the centre.
            cx, cy = xy[centre]
            sx = sum(xy[n][0] - cx for n in order if n != "H")
            sy = sum(xy[n][1] - cy for n in order if n != "H")
            length = (sx * sx + sy * sy) ** 0.5
            if length < 0.1 and heavy:
                first, second = heavy[0], heavy[1 % len(heavy)]
                sx = -(xy[first][0] + xy[second][0] - 2 * cx)
                sy = -(xy[first][1] + xy[second][1] - 2 * cy)
                length = (sx * sx + sy * sy) ** 0.5
            if length > 1e-6:
                h_at = (cx - sx / length, cy - sy / length)
                v = volume(points(centre, order, "H", h_at))
                if abs(v) >= 0.05:
                    hydrogens.append((centre, h_at[0], h_at[1], 1 if (v > 0) == (want > 0) else 6))
                    continue
        for n in heavy:
            v = volume(points(centre, order, n))
            if abs(v) < 0.05:
                continue
            marks[(centre, n)] = 1 if (v > 0) == (want > 0) else 6
            break
        else:
            return None
    return marks, hydrogens


def ring_bonds(m):
    """Bonds on a cycle (removing them keeps their atoms connected)."""
    out = set()
    for k, (a, b, _) in enumerate(m.bonds):
        adj = {}
        for j, (x, y, _) in enumerate(m.bonds):
            if j != k:
                adj.setdefault(x, []).append(y)
                adj.setdefault(y, []).append(x)
        seen, todo = {a}, [a]
        while todo:
            for y in adj.get(todo.pop(), []):
                if y not in seen:
                    seen.add(y)
                    todo.append(y)
        if b in seen:
            out.add(frozenset((a, b)))
    return out


def drawn_entry(m, xy, drawing):
    marks, hydrogens = drawing
    atoms, bonds = len(m.atoms) + len(hydrogens), len(m.bonds) + len(hydrogens)
    lines = [m.name, "  QzFixture", "", "%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (atoms, bonds)]
    for (x, y), atom in zip(xy, m.atoms):
        lines.append("%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0  0  0  0  0  0  0  0" %
                     (x, y, 0, atom["sym"], CHARGE_CODE[atom["charge"]]))
    for _, x, y, _ in hydrogens:
        lines.append("%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0  0  0  0  0  0  0  0" % (x, y, 0, "H", 0))
    for k, (centre, _, _, stereo) in enumerate(hydrogens):
        lines.append("%3d%3d%3d%3d  0  0  0" % (centre + 1, len(m.atoms) + k + 1, 1, stereo))
    for a, b, o in m.bonds:
        stereo = 0
        if (a, b) in marks:
            stereo = marks[(a, b)]
        elif (b, a) in marks:
            a, b, stereo = b, a, marks[(b, a)]
        lines.append("%3d%3d%3d%3d  0  0  0" % (a + 1, b + 1, o, stereo))
    return "\n".join(lines + ["M  END", "$$$$"]) + "\n"


def epimer(m):
    """The structure with its first centre that is no ring fusion or bridge
    atom inverted (inverting a bridgehead gives no molecule); None when
    there is none."""
    ring_bond = ring_bonds(m)
    outside = [a for a in sorted(m.chiral)
               if sum(1 for x, y, _ in m.bonds if a in (x, y) and frozenset((x, y)) in ring_bond) <= 2]
    if not outside:
        return None
    e = Mol(m.name + "_epimer")
    e.atoms, e.bonds = m.atoms, m.bonds
    first = outside[0]
    e.chiral = dict(m.chiral)
    tag, order = m.chiral[first]
    e.chiral[first] = ("@@" if tag == "@" else "@", order)
    return e


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "molecules.txt")
    dst = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "molecules_2d.sdf")
    molecules = []
    for lineno, line in enumerate(open(src), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, text = line.split()
        try:
            m = parse(name, text)
        except ValueError as e:
            sys.exit(f"line {lineno}: {e}")
        molecules.append(m)
        e = epimer(m) if m.chiral else None
        if e is not None:
            molecules.append(e)
    ormund = os.path.join(ROOT, "build", "coord2d", "Ormund")
    with tempfile.TemporaryDirectory() as tmp:
        zero = os.path.join(tmp, "zero.sdf")
        laid = os.path.join(tmp, "laid.sdf")
        open(zero, "w").write("".join(zero_entry(m) for m in molecules))
        subprocess.run([ormund, zero, laid], cwd=tmp, check=True, stdout=subprocess.DEVNULL)
        coordinates = read_coordinates(laid)
    if len(coordinates) != len(molecules):
        sys.exit(f"layout returned {len(coordinates)} entries for {len(molecules)}")
    out, skipped = [], []
    for m, xy in zip(molecules, coordinates):
        placed = len(xy) < 2 or any(x != 0.0 or y != 0.0 for x, y in xy)
        drawing = draw_centres(m, xy) if placed else None
        if drawing is None:
            skipped.append(m.name)
            continue
        out.append(drawn_entry(m, xy, drawing))
    open(dst, "w").write("".join(out))
    print(f"{len(molecules)} structures, {len(out)} written" + (f", left out: {', '.join(skipped)}" if skipped else ""))


if __name__ == "__main__":
    main()
