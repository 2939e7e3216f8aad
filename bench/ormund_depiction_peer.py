#!/usr/bin/python3
"""Ormund's drawings of macrocycles and cages beside RDKit's depiction of
the same molecules. Run by ormund_bench when Debian's python3-rdkit is
installed.

  ormund_depiction_peer.py IN OUT TIMES
  ormund_depiction_peer.py speed IN ROUNDS
  ormund_depiction_peer.py depict IN OUT
  ormund_depiction_peer.py hydrogens IN OUT
  ormund_depiction_peer.py summary IN OUT [PLAIN_OUT]

IN: the records given to Ormund; OUT: what Ormund wrote of them; TIMES: one
line per record, its name and Ormund's layout time in microseconds.
summary measures a whole set in a few lines: the heavy-atom skeleton of
Ormund's drawings and of RDKit's (the share of molecules with a bond more
than 1.3 times their median bond, the spread, crossings, atoms or bonds
inside rings) and, for records with explicit hydrogens, the hydrogens
(bonds over 1.1 or under 0.45 times the median bond, bonds drawn short at
0.45 to 0.9 times it, hydrogens nearer than 0.4 bond lengths to another
atom, bonds of hydrogens that cross a bond). PLAIN_OUT: Ormund's drawing
of the same molecules without hydrogens, to count the molecules whose
skeleton it draws less evenly, or with more crossings, when they carry
hydrogens, and the crossings over all bonds, hydrogens' too, that the
drawing without hydrogens does not have, molecule by molecule.

speed prints the number of records RDKit reads of IN and the time of its
depiction of all of them in microseconds, the fastest of ROUNDS rounds (the
machine may be shared): RDKit's own depictor (not CoordGen, which takes
about ten times as long), the molecules read beforehand, as Ormund's side
is timed without reading and writing. depict reads IN, depicts every record with that depictor and
writes them to OUT, as a user's run of RDKit would. hydrogens writes the
records of IN with explicit hydrogens placed by RDKit, as toolkits that add
hydrogens write them.

For each molecule RDKit computes its own 2D depiction (CoordGen, as the
macrocycle fixture was drawn), timed, and both drawings are measured alike:
the spread of bond lengths (standard deviation over mean), bonds that cross
or touch (pairs without a common atom), and atoms or bonds inside a ring of
at most 8 atoms without a chord that they are no part of (atoms of the same
ring system excepted)."""
import math
import sys
import time

from rdkit import Chem, RDLogger
from rdkit.Chem import rdDepictor

RDLogger.DisableLog("rdApp.*")


def records(path):
    return [b + "$$$$\n" for b in open(path).read().split("$$$$\n") if b.strip()]


def drawing(block, with_elements=False):
    """Name, positions and bonds of one V2000 record as written (and the
    element symbols)."""
    lines = block.split("\n")
    natoms, nbonds = int(lines[3][0:3]), int(lines[3][3:6])
    xy = [(float(l[0:10]), float(l[10:20])) for l in lines[4:4 + natoms]]
    bonds = [(int(l[0:3]) - 1, int(l[3:6]) - 1) for l in lines[4 + natoms:4 + natoms + nbonds]]
    name = lines[0].strip()
    if "> <name>" in block:
        name = block.split("> <name>\n")[1].split("\n")[0]
    if with_elements:
        return name, xy, bonds, [l[31:34].strip() for l in lines[4:4 + natoms]]
    return name, xy, bonds


def spread(xy, bonds):
    lengths = [math.dist(xy[a], xy[b]) for a, b in bonds]
    mean = sum(lengths) / len(lengths)
    return math.sqrt(sum((l - mean) ** 2 for l in lengths) / len(lengths)) / mean


def to_segment(p, s, e):
    ux, uy = e[0] - s[0], e[1] - s[1]
    len2 = ux * ux + uy * uy
    t = max(0.0, min(1.0, ((p[0] - s[0]) * ux + (p[1] - s[1]) * uy) / len2)) if len2 > 0 else 0.0
    return math.hypot(p[0] - s[0] - t * ux, p[1] - s[1] - t * uy)


def meet(p1, p2, p3, p4, tol):
    """The bonds cross, or an end of one lies within tol of the other."""
    def o(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    d1, d2, d3, d4 = o(p3, p4, p1), o(p3, p4, p2), o(p1, p2, p3), o(p1, p2, p4)
    if d1 * d2 < 0 and d3 * d4 < 0:
        return True
    return min(to_segment(p1, p3, p4), to_segment(p2, p3, p4), to_segment(p3, p1, p2), to_segment(p4, p1, p2)) < tol


def crossings(xy, bonds):
    mean = sum(math.dist(xy[a], xy[b]) for a, b in bonds) / len(bonds)
    tol = 1e-3 * mean  # the written coordinates have four decimals
    count = 0
    for i, (a, b) in enumerate(bonds):
        for c, d in bonds[i + 1:]:
            if len({a, b, c, d}) == 4 and meet(xy[a], xy[b], xy[c], xy[d], tol):
                count += 1
    return count


def rings(n, bonds):
    """Ring system per atom (-1 for none) and the chordless rings of up to 8 atoms."""
    adj = [set() for _ in range(n)]
    for a, b in bonds:
        adj[a].add(b)
        adj[b].add(a)

    def connected_without(a, b):
        seen, stack = {a}, [a]
        while stack:
            u = stack.pop()
            for v in adj[u]:
                if (u, v) in ((a, b), (b, a)) or v in seen:
                    continue
                if v == b:
                    return True
                seen.add(v)
                stack.append(v)
        return False

    parent = list(range(n))

    def find(a):
        while parent[a] != a:
            a = parent[a]
        return a

    in_ring = set()
    for a, b in bonds:
        if connected_without(a, b):
            parent[find(a)] = find(b)
            in_ring |= {a, b}
    system = [find(i) if i in in_ring else -1 for i in range(n)]
    found, small = set(), []

    def walk(start, path):
        for v in adj[path[-1]]:
            if v == start and len(path) >= 3:
                chordless = all(path[j] not in adj[path[i]] for i in range(len(path))
                                for j in range(i + 2, len(path)) if not (i == 0 and j == len(path) - 1))
                key = tuple(sorted(path))
                if chordless and key not in found:
                    found.add(key)
                    small.append(list(path))
                continue
            if v > start and v not in path and len(path) < 8:
                walk(start, path + [v])

    for s in range(n):
        walk(s, [s])
    return system, small


def inside(pt, poly, margin):
    hit = False
    for i in range(len(poly)):
        (xi, yi), (xj, yj) = poly[i], poly[i - 1]
        if (yi > pt[1]) != (yj > pt[1]) and pt[0] < xi + (pt[1] - yi) * (xj - xi) / (yj - yi):
            hit = not hit
        ex, ey = xi - xj, yi - yj
        t = max(0.0, min(1.0, ((pt[0] - xj) * ex + (pt[1] - yj) * ey) / (ex * ex + ey * ey or 1.0)))
        if math.hypot(pt[0] - xj - t * ex, pt[1] - yj - t * ey) < margin:
            return False
    return hit


def through_rings(xy, bonds):
    system, small = rings(len(xy), bonds)
    margin = 1e-3 * sum(math.dist(xy[a], xy[b]) for a, b in bonds) / len(bonds)
    count = 0
    for ring in small:
        sys_ = system[ring[0]]
        poly = [xy[i] for i in ring]
        count += sum(1 for i in range(len(xy)) if system[i] != sys_ and inside(xy[i], poly, margin))
        for a, b in bonds:
            if system[a] == sys_ and system[b] == sys_:
                continue
            if any(inside((xy[a][0] + t / 10 * (xy[b][0] - xy[a][0]), xy[a][1] + t / 10 * (xy[b][1] - xy[a][1])),
                          poly, margin) for t in range(1, 10)):
                count += 1
    return count


def speed(path, rounds):
    mols = [m for m in (Chem.MolFromMolBlock(b, removeHs=False) for b in records(path)) if m is not None]
    rdDepictor.SetPreferCoordGen(False)
    fastest = None
    for _ in range(rounds):
        start = time.perf_counter()
        for mol in mols:
            rdDepictor.Compute2DCoords(mol)
        took = time.perf_counter() - start
        fastest = took if fastest is None or took < fastest else fastest
    print(len(mols), round(fastest * 1e6))


def depict(src, dst):
    rdDepictor.SetPreferCoordGen(False)
    writer = Chem.SDWriter(dst)
    for block in records(src):
        mol = Chem.MolFromMolBlock(block, removeHs=False)
        if mol is not None:
            rdDepictor.Compute2DCoords(mol)
            writer.write(mol)
    writer.close()


def hydrogens(src, dst):
    writer = Chem.SDWriter(dst)
    for block in records(src):
        mol = Chem.MolFromMolBlock(block)
        if mol is not None:
            writer.write(Chem.AddHs(mol, addCoords=True))
    writer.close()


HYDROGENS = ("H", "D", "T")


def skeleton(xy, bonds, elements):
    """The heavy atoms and the bonds between them, numbered anew."""
    keep = [i for i, e in enumerate(elements) if e not in HYDROGENS]
    new = {old: k for k, old in enumerate(keep)}
    return [xy[i] for i in keep], [(new[a], new[b]) for a, b in bonds if a in new and b in new]


def quality(xy, bonds, elements):
    """Measures of one drawing: the skeleton's spread, its longest bond over
    its median bond, crossings and atoms or bonds inside rings; hydrogens
    off length, on an atom, and crossings of their bonds."""
    sxy, sbonds = skeleton(xy, bonds, elements)
    if not sbonds:
        return None
    lengths = sorted(math.dist(sxy[a], sxy[b]) for a, b in sbonds)
    median = lengths[len(lengths) // 2]
    q = dict(spread=spread(sxy, sbonds), longest=lengths[-1] / median, crossings=crossings(sxy, sbonds),
             inside=through_rings(sxy, sbonds), off=0, short=0, on=0, hcross=0,
             all_crossings=crossings(xy, bonds))
    hbonds = [(a, b) for a, b in bonds if elements[a] in HYDROGENS or elements[b] in HYDROGENS]
    for a, b in hbonds:
        length = math.dist(xy[a], xy[b]) / median
        q["off"] += length > 1.10 or length < 0.45
        q["short"] += 0.45 <= length < 0.90
        for c, d in bonds:
            if len({a, b, c, d}) == 4 and (c, d) != (a, b) and meet(xy[a], xy[b], xy[c], xy[d], 1e-3 * median):
                # a pair of hydrogen bonds is met twice
                q["hcross"] += 0.5 if (c, d) in hbonds else 1
    for h in (i for i, e in enumerate(elements) if e in HYDROGENS):
        q["on"] += any(j != h and math.dist(xy[h], xy[j]) < 0.4 * median for j in range(len(xy)))
    q["hcross"] = int(q["hcross"])
    return q


def rdkit_drawing(block):
    """RDKit's depiction (CoordGen) of a record, hydrogens as given."""
    mol = Chem.MolFromMolBlock(block, removeHs=False)
    if mol is None:
        return None
    rdDepictor.Compute2DCoords(mol)
    conf = mol.GetConformer()
    xy = [(conf.GetAtomPosition(i).x, conf.GetAtomPosition(i).y) for i in range(mol.GetNumAtoms())]
    bonds = [(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) for b in mol.GetBonds()]
    symbols = [a.GetSymbol() if a.GetIsotope() not in (2, 3) or a.GetSymbol() != "H" else "HDT"[a.GetIsotope() - 1]
               for a in mol.GetAtoms()]
    return xy, bonds, symbols


def p95(values):
    values = sorted(values)
    pos = 0.95 * (len(values) - 1)
    lo = int(pos)
    return values[lo] + (pos - lo) * (values[min(lo + 1, len(values) - 1)] - values[lo])


def summary_line(who, got, refused, hydrogens):
    n = len(got)
    if n == 0:
        return
    stretched = sum(1 for g in got if g["longest"] > 1.3)
    crossed = [g["crossings"] for g in got if g["crossings"] > 0]
    line = (f"    {who:6s}: {n} drawn{f' ({refused} refused)' if refused else ''}; bond > 1.3 x median in "
            f"{stretched} ({100.0 * stretched / n:.1f}%); spread at the 95th percentile {p95([g['spread'] for g in got]):.3f}; "
            f"{sum(crossed)} crossings in {len(crossed)}; {sum(g['inside'] for g in got)} atoms or bonds inside rings")
    if hydrogens:
        line += (f"; hydrogens off length {sum(g['off'] for g in got)}, drawn short (0.45 to 0.9 of the median) "
                 f"{sum(g['short'] for g in got)}, on an atom {sum(g['on'] for g in got)}, "
                 f"bonds crossing {sum(g['hcross'] for g in got)}")
    print(line)


def summary(given, written, plain):
    ormund, refused = {}, 0
    for block in records(written):
        name, xy, bonds, elements = drawing(block, True)
        if all(p == (0.0, 0.0) for p in xy):
            refused += 1
            continue
        ormund[name] = quality(xy, bonds, elements)
    rdkit = []
    hydrogens = False
    for block in records(given):
        name, xy, bonds, elements = drawing(block, True)
        hydrogens = hydrogens or any(e in HYDROGENS for e in elements)
        drawn = rdkit_drawing(block)
        if drawn is not None:
            rdkit.append(quality(*drawn))
    summary_line("Ormund", [q for q in ormund.values() if q is not None], refused, hydrogens)
    summary_line("RDKit", [q for q in rdkit if q is not None], 0, hydrogens)
    if plain is None:
        return
    without = {}
    for block in records(plain):
        name, xy, bonds, elements = drawing(block, True)
        if not all(p == (0.0, 0.0) for p in xy):
            without[name] = quality(xy, bonds, elements)
    pairs = [(ormund[k], without[k]) for k in ormund if k in without and ormund[k] and without[k]]
    wider = sum(1 for h, w in pairs if h["spread"] > w["spread"] + 0.01)
    more = sum(1 for h, w in pairs if h["crossings"] > w["crossings"])
    new = [h["all_crossings"] - w["all_crossings"] for h, w in pairs if h["all_crossings"] > w["all_crossings"]]
    print(f"    Ormund with hydrogens against without, {len(pairs)} molecules: skeleton spread wider by more than "
          f"0.01 in {wider}, more crossings in {more}; crossings over all bonds {sum(w['all_crossings'] for _, w in pairs)} "
          f"without hydrogens, {sum(h['all_crossings'] for h, _ in pairs)} with them: {sum(new)} new in {len(new)} "
          f"molecules")


def main():
    if sys.argv[1] == "speed":
        speed(sys.argv[2], int(sys.argv[3]))
        return
    if sys.argv[1] == "depict":
        depict(sys.argv[2], sys.argv[3])
        return
    if sys.argv[1] == "hydrogens":
        hydrogens(sys.argv[2], sys.argv[3])
        return
    if sys.argv[1] == "summary":
        summary(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
        return
    given, written, times_path = sys.argv[1:4]
    times = dict(line.rstrip("\n").split("\t") for line in open(times_path) if line.strip())
    ormund = {}
    for block in records(written):
        name, xy, bonds = drawing(block)
        ormund[name] = (xy, bonds)
    rdDepictor.SetPreferCoordGen(True)
    print(f"    {'molecule':24s} {'Ormund: us':>10s} {'spread':>6s} {'cross':>5s} {'in ring':>7s}   "
          f"{'RDKit: us':>9s} {'spread':>6s} {'cross':>5s} {'in ring':>7s}")
    sums = {"ormund": [], "rdkit": []}
    for block in records(given):
        mol = Chem.MolFromMolBlock(block)
        name = drawing(block)[0]
        if mol is None or name not in ormund:
            print(f"    {name:24s} (not laid out)")
            continue
        start = time.perf_counter()
        rdDepictor.Compute2DCoords(mol)
        rdkit_us = (time.perf_counter() - start) * 1e6
        conf = mol.GetConformer()
        rxy = [(conf.GetAtomPosition(i).x, conf.GetAtomPosition(i).y) for i in range(mol.GetNumAtoms())]
        rbonds = [(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) for b in mol.GetBonds()]
        oxy, obonds = ormund[name]
        if all(p == (0.0, 0.0) for p in oxy):
            print(f"    {name:24s} (refused by Ormund)")
            continue
        o = (spread(oxy, obonds), crossings(oxy, obonds), through_rings(oxy, obonds))
        r = (spread(rxy, rbonds), crossings(rxy, rbonds), through_rings(rxy, rbonds))
        sums["ormund"].append(o)
        sums["rdkit"].append(r)
        print(f"    {name:24s} {float(times.get(name, 'nan')):10.0f} {o[0]:6.3f} {o[1]:5d} {o[2]:7d}   "
              f"{rdkit_us:9.0f} {r[0]:6.3f} {r[1]:5d} {r[2]:7d}")
    for who in ("ormund", "rdkit"):
        got = sums[who]
        if not got:
            continue
        spreads = sorted(g[0] for g in got)
        pos = 0.95 * (len(spreads) - 1)
        lo = int(pos)
        p95 = spreads[lo] + (pos - lo) * (spreads[min(lo + 1, len(spreads) - 1)] - spreads[lo])
        crossed = [g[1] for g in got if g[1] > 0]
        print(f"    {'Ormund' if who == 'ormund' else 'RDKit':6s}: spread at the 95th percentile {p95:.3f}; "
              f"{sum(crossed)} crossings in {len(crossed)} of {len(got)}; "
              f"{sum(g[2] for g in got)} atoms or bonds inside rings")


if __name__ == "__main__":
    main()
