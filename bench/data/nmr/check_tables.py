#!/usr/bin/env python3
"""Checks the shift tables in nmr/tables against the rules the engine's readers follow.

Usage: check_tables.py [table folder]   (default: nmr/tables of this repository)

It parses substr.* and increm.* the way the readers do, parses every increment row's
substituent notation, and checks the table shapes the prediction models need. It prints
one line per problem and exits with 1 when there was any.
"""
import os
import re
import sys

ELEMENTS = ("He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn Ga Ge As Se "
            "Br Kr Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I Xe Cs Ba La Ce Pr Nd Pm Sm Eu Gd Tb "
            "Dy Ho Er Tm Yb Lu Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn Fr Ra Ac Th Pa U Np Pu Am "
            "Cm Bk Cf Es Fm Md No Lr").split()
VALENCE = {"C": 4, "N": 3, "O": 2, "F": 1, "Si": 4, "S": 2, "Cl": 1, "Br": 1, "I": 1, "R": 0}
CORRECTIONS = ("steric corrections", "alpha corrections", "gamma corrections")
MODEL_LETTER = {"b": 1, "c": 4, "d": 3, "e": 6, "s": 0, "t": 4}

problems = []


def problem(text):
    problems.append(text)


def known_symbol(sym):
    return sym == "R" or (sym in ELEMENTS and sym != "H")


def model_of(word):
    if not word or word.startswith("{"):
        return 0
    if word.startswith("al"):
        return 1
    if word.startswith("ax"):
        return 6
    if word[0] == "a":
        return 0
    if word[0] in MODEL_LETTER:
        return MODEL_LETTER[word[0]]
    return None


def bond_class(types_and_partners):
    """types_and_partners: list of (bond type, partner symbol)."""
    if not types_and_partners:
        return 100
    top = max(t for t, _ in types_and_partners)
    if top == 4:
        return 400
    if top == 1:
        return 100
    code = {"C": 7, "N": 10, "O": 13, "S": 23, "R": 0}
    partners = [code.get(p, 50) for t, p in types_and_partners if t == top]
    return 100 * top + max(partners)


def has_ring(n_atoms, bonds):
    parent = list(range(n_atoms))

    def find(a):
        while parent[a] != a:
            parent[a] = parent[parent[a]]
            a = parent[a]
        return a
    for a, b, _ in bonds:
        ra, rb = find(a), find(b)
        if ra == rb:
            return True
        parent[ra] = rb
    return False


def read_lines(path):
    data = open(path, "rb").read().decode("latin-1").replace("\r\n", "\n")
    if not data.endswith("\n"):
        problem(f"{path}: last line has no line end")
    return data.split("\n")[:-1]


def read_substructures(path):
    lines = read_lines(path)
    records, i = [], 0
    while i < len(lines):
        start = i
        name_line = lines[i]
        bang = name_line.startswith("!")
        name = name_line[1:] if bang else name_line
        name = name.split("{")[0]
        where = f"{os.path.basename(path)} line {start + 1} ({name!r})"
        if not name or name != name.strip():
            problem(f"{where}: empty name or blanks around it")
        if len(name) > 31:
            problem(f"{where}: name longer than 31 characters")
        fields = lines[i + 1].split()
        try:
            n_atoms, n_bonds, n_follow = (int(x) for x in fields[:3])
        except ValueError:
            problem(f"{where}: counts line {lines[i + 1]!r}")
            return records
        model = model_of(fields[3] if len(fields) > 3 else "")
        if model is None or n_atoms < 1:
            problem(f"{where}: bad model word or atom count")
        i += 2 + n_follow
        atoms = []
        for k in range(n_atoms):
            line = lines[i + k]
            m = re.fullmatch(r"(\S+)(?:[ \t]+([a-z])(-?\d+)(?:[ \t]+(-?\d+))?)?(?:[ \t]+(\d+))?", line)
            if not m or not known_symbol(m.group(1)):
                problem(f"{where}: atom line {line!r}")
                atoms.append({"sym": "?", "col": None, "base": None})
                continue
            atoms.append({"sym": m.group(1), "col": m.group(2), "base": m.group(3), "base2": m.group(4)})
            if m.group(4) and model != 6:
                problem(f"{where}: second base on a record that is not model 6")
        i += n_atoms
        bonds, open_bonds = [], [0] * n_atoms
        for k in range(n_bonds):
            m = re.fullmatch(r"(\d+) (\d+) ([1-4])", lines[i + k])
            if not m:
                problem(f"{where}: bond line {lines[i + k]!r}")
                continue
            a, b, t = (int(x) for x in m.groups())
            if a == 0 and b == 0 or a > n_atoms or b > n_atoms:
                problem(f"{where}: bond line {lines[i + k]!r} names no atom of the record")
                continue
            if a == 0 or b == 0:
                if t == 1:
                    open_bonds[max(a, b) - 1] += 1
            else:
                bonds.append((a - 1, b - 1, t))
        i += n_bonds
        if i >= len(lines) or len(lines[i]) != 1:
            problem(f"{where}: separator line of one character missing after the record")
        i += 1
        anchor = max((k for k in range(n_atoms) if open_bonds[k]), default=-1)
        for k, atom in enumerate(atoms):
            mine = [(t, atoms[b if a == k else a]["sym"]) for a, b, t in bonds if k in (a, b)]
            atom["bondClass"] = bond_class(mine)
            total = sum(1.5 if t == 4 else t for t, _ in mine) + open_bonds[k]
            if total == 4.5:
                total = 4.0
            atom["nH"] = max(0, int(VALENCE.get(atom["sym"], 0) - total))
        records.append({"name": name, "bang": bang, "model": model, "atoms": atoms, "bonds": bonds,
                        "anchor": anchor, "ring": has_ring(n_atoms, bonds) if n_atoms > 2 else False,
                        "where": where})
    return records


def parse_notation(text):
    """Parses a substituent notation; returns (atoms, bonds) or raises ValueError."""
    atoms, bonds, stack, labels = [], [], [], {}
    branch, pending, colon_ok = None, None, False
    i = 0
    while i < len(text):
        c = text[i]
        if c.isupper():
            sym = c
            if i + 1 < len(text) and text[i + 1].islower():
                sym += text[i + 1]
                i += 1
            if sym == "H" or not known_symbol(sym):
                raise ValueError(f"element {sym}")
            atoms.append(sym)
            new = len(atoms) - 1
            start = branch if branch is not None else (new - 1 if new > 0 else -1)
            bonds.append((pending or 1, start, new))
            branch, pending = None, None
            for lab, at in labels.items():
                if at is None:
                    labels[lab] = new
            colon_ok = False
        elif c in "-=+*":
            pending = "-=+*".index(c) + 1
        elif c == "(":
            stack.append(branch if branch is not None else len(atoms) - 1)
        elif c == ")":
            if not stack:
                raise ValueError("brackets")
            branch = stack.pop()
        elif c.isdigit():
            if i + 1 < len(text) and text[i + 1].isdigit():
                raise ValueError("two-digit label")
            if c in labels:
                if pending is None or labels[c] is None:
                    raise ValueError("ring label")
                bonds.append((pending, len(atoms) - 1 if branch is None else branch, labels.pop(c)))
                pending, branch = None, None
            else:
                labels[c] = None
                colon_ok = True
        elif c == ":" and colon_ok:
            colon_ok = False
        else:
            raise ValueError(f"character {c!r}")
        i += 1
    if stack:
        raise ValueError("brackets")
    if labels or pending is not None:
        raise ValueError("ring labels or a dangling bond")
    if len(atoms) > 16 or len(bonds) > 16:
        raise ValueError("too many atoms or bonds")
    return atoms, bonds


def read_increments(path):
    lines = read_lines(path)
    tables, i = {}, 0
    while i < len(lines):
        name = lines[i].lstrip("!").split("{")[0]
        where = f"{os.path.basename(path)} line {i + 1} ({name!r})"
        m = re.match(r"(\d+)", lines[i + 1]) if i + 1 < len(lines) else None
        if not m or int(m.group(1)) == 0:
            problem(f"{where}: column count missing")
            return tables
        ncol = int(m.group(1))
        rows, i = [], i + 2
        while i < len(lines) and lines[i] != "*":
            fields = re.split(r"[ \t]+", lines[i])
            text = fields[0]
            if not text or text.startswith("*") or len(text) > 47:
                problem(f"{where}: row {lines[i]!r}")
            values = []
            for f in fields[1:1 + ncol]:
                if f == "_":
                    values.append(5000)
                elif re.fullmatch(r"-?\d+", f):
                    values.append(int(f))
                else:
                    problem(f"{where}: value {f!r} in row {lines[i]!r}")
            if len(values) != ncol:
                problem(f"{where}: row {lines[i]!r} has {len(values)} of {ncol} values")
            rows.append((text, values, i + 1))
            i += 1
        if i >= len(lines):
            problem(f"{where}: table not ended by a '*' line")
        if name in tables:
            problem(f"{where}: second table of that name")
        tables[name] = {"ncol": ncol, "rows": rows, "where": where}
        i += 1
    return tables


def check_element_list(text):
    return re.fullmatch(r"(?:[A-Z][a-z]?){1,4}", text) and all(
        known_symbol(s) and s != "R" for s in re.findall(r"[A-Z][a-z]?", text))


def check_pair(folder, suffix):
    records = read_substructures(os.path.join(folder, "substr." + suffix))
    tables = read_increments(os.path.join(folder, "increm." + suffix))
    names = [r["name"] for r in records]
    seen_ring_free = False
    for r in records:
        if not r["ring"]:
            seen_ring_free = True
        elif seen_ring_free:
            problem(f"{r['where']}: a record with a ring after the first ring-free record")
    for name in tables:
        if name not in names:
            problem(f"{tables[name]['where']}: no substructure of that name")
    for k, r in enumerate(records):
        table = tables.get(r["name"]) if r["name"] not in names[:k] else None
        if r["model"] in (1, 3, 4, 6) and r["anchor"] < 0:
            problem(f"{r['where']}: model {r['model']} needs an anchor")
        if r["model"] in (1, 3, 4, 6) and not table:
            problem(f"{r['where']}: model {r['model']} needs an increment table")
        if not table:
            continue
        ncol = table["ncol"]
        cols = [ord(a["col"]) - ord("a") for a in r["atoms"] if a["col"]]
        if r["model"] in (0, 4) and cols and max(cols) >= ncol:
            problem(f"{r['where']}: column letter beyond the table's {ncol} columns")
        if r["model"] == 1 and ncol != 2:
            problem(f"{r['where']}: alpha/beta table needs exactly 2 columns")
        if r["model"] == 3:
            if ncol < 5:
                problem(f"{r['where']}: model 3 table needs 5 columns")
            for text, values, line in table["rows"]:
                if len(values) > 4 and values[4] not in (0, 1):
                    problem(f"increm.{suffix} line {line}: steric flag must be 0 or 1")
            later = names[k + 1:]
            for c in CORRECTIONS:
                if c not in later:
                    problem(f"{r['where']}: no '{c}' record after this model 3 record")
        if r["model"] == 4 and ncol != 6:
            problem(f"{r['where']}: model 4 table needs 6 columns")
        if r["model"] == 6:
            rows = table["rows"]
            if ncol < 7 or len(rows) % 2:
                problem(f"{r['where']}: model 6 table needs 7 columns and pairs of rows")
            for j in range(0, len(rows) - 1, 2):
                if rows[j][0] != rows[j + 1][0]:
                    problem(f"increm.{suffix} line {rows[j][2]}: pair rows differ")
        if r["name"] == "steric corrections":
            if ncol < 4 or len(table["rows"]) < 20:
                problem(f"{r['where']}: steric table needs 20 rows of 4 columns")
            continue
        if r["name"] == "gamma corrections":
            if ncol < 4 or not table["rows"]:
                problem(f"{r['where']}: gamma table needs a row of 4 columns")
            continue
        if r["name"] == "alpha corrections":
            for text, values, line in table["rows"]:
                if not check_element_list(text):
                    problem(f"increm.{suffix} line {line}: element list {text!r}")
            continue
        for text, values, line in table["rows"]:
            try:
                parse_notation(text)
            except ValueError as e:
                problem(f"increm.{suffix} line {line}: notation {text!r}: {e}")
    return records, tables


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "..", "nmr", "tables")
    for suffix in ("c13", "h1"):
        records, tables = check_pair(folder, suffix)
        rows = sum(len(t["rows"]) for t in tables.values())
        print(f"{suffix}: {len(records)} substructures, {len(tables)} increment tables, {rows} rows")
    for p in problems:
        print("problem:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
