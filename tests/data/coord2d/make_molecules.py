#!/usr/bin/env python3
"""Writes real_molecules.sdf from molecules.txt.

molecules.txt holds one structure per line: a name, then a line notation in
the usual SMILES conventions (organic subset, bracket atoms with charges,
ring-closure digits and %nn, branches, '.' between fragments, lower-case
aromatic atoms). Aromatic rings are written out with alternating single and
double bonds. Each structure is written once as it stands and, when it has
a free position, once more as an analogue with one extra substituent, so the
set covers more substitution patterns. Hydrogens stay implicit; coordinates
are zero (the layout computes them).
"""
import re
import sys

ORGANIC = ["Cl", "Br", "B", "C", "N", "O", "P", "S", "F", "I"]
AROMATIC = ["b", "c", "n", "o", "p", "s"]
VALENCE = {"B": 3, "C": 4, "N": 3, "O": 2, "P": 5, "S": 6, "F": 1, "Cl": 1, "Br": 1, "I": 1,
           "Se": 2, "Si": 4}
CHARGE_CODE = {0: 0, 3: 1, 2: 2, 1: 3, -1: 5, -2: 6, -3: 7}


class Mol:
    def __init__(self, name):
        self.name = name
        self.atoms = []  # dicts: sym, arom, charge, hcount (None when implicit)
        self.bonds = []  # [a, b, order] 0-based, order 4 = aromatic (kekulized later)


def parse(name, text):
    m = Mol(name)
    i = 0
    prev = None
    stack = []
    rings = {}
    bond = None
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
        if ch in "-=#:/\\":
            bond = {"-": 1, "=": 2, "#": 3, ":": 4, "/": 1, "\\": 1}[ch]
            i += 1
            continue
        if ch.isdigit() or ch == "%":
            if ch == "%":
                num = int(text[i + 1:i + 3])
                i += 3
            else:
                num = int(ch)
                i += 1
            if num in rings:
                a, b0 = rings.pop(num)
                order = bond or b0 or (4 if m.atoms[a]["arom"] and m.atoms[prev]["arom"] else 1)
                m.bonds.append([a, prev, order])
            else:
                rings[num] = (prev, bond)
            bond = None
            continue
        if ch == "[":
            j = text.index("]", i)
            body = text[i + 1:j]
            i = j + 1
            mm = re.match(r"(\d*)([A-Z][a-z]?|[a-z][a-z]?)(@*)(H\d*)?([+-]+\d*)?(:\d+)?$", body)
            if not mm:
                raise ValueError(f"{name}: bad bracket atom [{body}]")
            sym = mm.group(2)
            arom = sym[0].islower()
            if arom:
                sym = sym[0].upper() + sym[1:]
            h = mm.group(4)
            hcount = 0 if h is None else (1 if h == "H" else int(h[1:]))
            chg = 0
            if mm.group(5):
                s = mm.group(5)
                sign = 1 if s[0] == "+" else -1
                digits = s.lstrip("+-")
                chg = sign * (int(digits) if digits else len(s))
            atom = {"sym": sym, "arom": arom, "charge": chg, "hcount": hcount}
        else:
            sym = None
            for cand in ORGANIC:
                if text.startswith(cand, i):
                    sym = cand
                    break
            arom = False
            if sym is None and ch in AROMATIC:
                sym = ch.upper()
                arom = True
            if sym is None:
                raise ValueError(f"{name}: unexpected '{ch}' at {i}")
            i += len(sym) if not arom else 1
            atom = {"sym": sym, "arom": arom, "charge": 0, "hcount": None}
        m.atoms.append(atom)
        cur = len(m.atoms) - 1
        if prev is not None:
            order = bond or (4 if atom["arom"] and m.atoms[prev]["arom"] else 1)
            m.bonds.append([prev, cur, order])
        prev = cur
        bond = None
    if rings or stack:
        raise ValueError(f"{name}: unclosed ring or branch")
    kekulize(m)
    check_valence(m)
    return m


def kekulize(m):
    n = len(m.atoms)
    nbrs = [[] for _ in range(n)]
    for k, (a, b, o) in enumerate(m.bonds):
        nbrs[a].append((b, k))
        nbrs[b].append((a, k))
    need = [False] * n
    for a, atom in enumerate(m.atoms):
        if not atom["arom"]:
            continue
        has_double = any(m.bonds[k][2] == 2 for _, k in nbrs[a])
        if has_double:
            continue
        sym = atom["sym"]
        if sym == "C" or sym == "B":
            need[a] = atom["charge"] == 0
        elif sym in ("N", "P"):
            degree = len(nbrs[a])
            need[a] = (atom["hcount"] in (None, 0)) and (degree == 2 or atom["charge"] == 1)
        elif sym in ("O", "S", "Se"):
            need[a] = atom["charge"] == 1
    match = [-1] * n

    def solve(order):
        for a in order:
            if need[a] and match[a] < 0:
                break
        else:
            return True
        for b, k in nbrs[a]:
            if need[b] and match[b] < 0 and m.bonds[k][2] == 4:
                match[a], match[b] = b, a
                if solve(order):
                    return True
                match[a] = match[b] = -1
        return False

    if not solve(range(n)):
        raise ValueError(f"{m.name}: cannot place aromatic double bonds")
    for bd in m.bonds:
        if bd[2] == 4:
            bd[2] = 2 if match[bd[0]] == bd[1] else 1


def bond_sum(m, a):
    return sum(o for x, y, o in m.bonds if a in (x, y))


def check_valence(m):
    for a, atom in enumerate(m.atoms):
        limit = VALENCE.get(atom["sym"], 8) + abs(atom["charge"])
        if bond_sum(m, a) + (atom["hcount"] or 0) > limit:
            raise ValueError(f"{m.name}: atom {a + 1} {atom['sym']} over its valence")


def analogue(m, index):
    """One extra substituent on the first free carbon from a rotating start."""
    subs = [("C", 1), ("O", 1), ("Cl", 1), ("F", 1), ("N", 1)]
    sym, order = subs[index % len(subs)]
    n = len(m.atoms)
    for off in range(n):
        a = (index * 7 + off) % n
        atom = m.atoms[a]
        degree = sum(1 for x, y, o in m.bonds if a in (x, y))
        if atom["sym"] == "C" and atom["charge"] == 0 and atom["hcount"] is None and \
                bond_sum(m, a) + order <= 4 and degree < 4:
            c = Mol(m.name + " analogue")
            c.atoms = [dict(x) for x in m.atoms] + [{"sym": sym, "arom": False, "charge": 0, "hcount": None}]
            c.bonds = [list(b) for b in m.bonds] + [[a, n, order]]
            return c
    return None


def sd_entry(m):
    if len(m.atoms) > 255 or len(m.bonds) > 255:
        raise ValueError(f"{m.name}: too large")
    lines = [m.name, "  QzFixture", "", "%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (len(m.atoms), len(m.bonds))]
    for atom in m.atoms:
        lines.append("%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0  0  0  0  0  0  0  0" %
                     (0, 0, 0, atom["sym"], CHARGE_CODE[atom["charge"]]))
    for a, b, o in m.bonds:
        lines.append("%3d%3d%3d  0  0  0  0" % (a + 1, b + 1, o))
    lines += ["M  END", "> <name>", m.name, "", "$$$$"]
    return "\n".join(lines) + "\n"


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else "molecules.txt"
    dst = sys.argv[2] if len(sys.argv) > 2 else "real_molecules.sdf"
    out = []
    count = 0
    for lineno, line in enumerate(open(src), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, text = line.rsplit(None, 1)
        try:
            m = parse(name, text)
        except ValueError as e:
            sys.exit(f"line {lineno}: {e}")
        out.append(sd_entry(m))
        a = analogue(m, count)
        if a is not None:
            out.append(sd_entry(a))
        count += 1
    open(dst, "w").write("".join(out))
    print(f"{count} structures, {len(out)} entries")


if __name__ == "__main__":
    main()
