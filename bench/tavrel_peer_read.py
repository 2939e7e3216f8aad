#!/usr/bin/python3
"""What two common toolkits read of Tavrel's plain run (`Tavrel in.sdf
out.sdf`): RDKit (Debian package python3-rdkit) and, when its obabel
program is installed, Open Babel (Debian package openbabel). Run by
tavrel_bench when RDKit is installed.

  tavrel_peer_read.py TAVREL SET...

TAVREL is the console program, each SET an SD file of real records. Every
set is run once whole (how many of the records written each toolkit
reads), then entry by entry, so that each record written is known to come
from its entry. For every entry that was written whole (a record for each
of its fragments) the records read back are compared with the input entry
as the same toolkit reads it: the structure (atoms, bonds, charges,
isotopes, radicals, hydrogens; stereo left out), the configuration of every
centre and double bond the drawing defines (perceived from the 3D
coordinates written), the title and every data item (label and value).
Entries with radicals (as RDKit reads the input) are counted apart too,
written whole or not, since a refused entry has no record to compare.
Input records without "M  END" or "V2000" (files that Ormund wrote before
it wrote them) are completed before a toolkit reads them as the reference;
Tavrel itself reads them as they stand."""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

from sd_items import items
from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")


def records(text):
    """The records of an SD text, each with its "$$$$" line."""
    out, block = [], []
    for line in text.split("\n"):
        block.append(line)
        if line.rstrip() == "$$$$":
            out.append("\n".join(block) + "\n")
            block = []
    if any(line.strip() for line in block):
        out.append("\n".join(block).rstrip("\n") + "\n$$$$\n")
    return out


def completed(block):
    """The record as a V2000 record with "M  END", for the reference."""
    lines = block.split("\n")
    counts = lines[3]
    na, nb = int(counts[0:3]), int(counts[3:6])
    head = lines[:3] + [counts[:30].ljust(30) + "999 V2000"]
    table = lines[4:4 + na + nb]
    rest = lines[4 + na + nb:]
    props, k = [], 0
    while k < len(rest) and not rest[k].startswith(">") and rest[k].rstrip() not in ("M  END", "$$$$"):
        if rest[k].startswith("M  ") or rest[k].startswith("A  ") or rest[k].startswith("V  "):
            props.append(rest[k])
            if rest[k].startswith("A  ") and k + 1 < len(rest):
                k += 1
                props.append(rest[k])
        k += 1
    if k < len(rest) and rest[k].rstrip() == "M  END":
        k += 1
    tail = rest[k:]
    return "\n".join(head + table + props + ["M  END"] + tail)


def run_tavrel(tavrel, folder, block):
    """The plain run on one record: the records it wrote."""
    src, dst = os.path.join(folder, "in.sdf"), os.path.join(folder, "out.sdf")
    with open(src, "w") as f:
        f.write(block)
    if os.path.exists(dst):
        os.remove(dst)
    subprocess.run([tavrel, src, dst], cwd=folder, capture_output=True)
    return records(open(dst).read()) if os.path.exists(dst) else []


# ---------------------------------------------------------------- RDKit


def rdkit_read(text):
    """The molecules RDKit reads of an SD text, None where it reads none."""
    supplier = Chem.SDMolSupplier()
    supplier.SetData(text, sanitize=True, removeHs=False)
    return [supplier[i] for i in range(len(supplier))]


def without_h(mol):
    try:
        return Chem.RemoveHs(mol)
    except Exception:
        return mol


def structure_key(mol):
    """Canonical SMILES without stereo; read back once, so that the bond
    directions left by 3D coordinates do not change the atom order."""
    mol = Chem.Mol(mol)
    Chem.RemoveStereochemistry(mol)
    for bond in mol.GetBonds():
        bond.SetBondDir(Chem.BondDir.NONE)
    smiles = Chem.MolToSmiles(mol)
    again = Chem.MolFromSmiles(smiles)
    return Chem.MolToSmiles(again) if again is not None else smiles


def labels(mol):
    """Charges, isotopes, radicals (element and value, sorted) and the
    hydrogens of a molecule."""
    atoms = list(mol.GetAtoms())
    return {
        "charges": sorted((a.GetSymbol(), a.GetFormalCharge()) for a in atoms if a.GetFormalCharge()),
        "isotopes": sorted((a.GetSymbol(), a.GetIsotope()) for a in atoms if a.GetIsotope()),
        "radicals": sorted((a.GetSymbol(), a.GetNumRadicalElectrons()) for a in atoms if a.GetNumRadicalElectrons()),
        "hydrogens": sum(a.GetTotalNumHs() for a in atoms if a.GetAtomicNum() != 1)
        + sum(1 for a in atoms if a.GetAtomicNum() == 1),
    }


def stereo_elements(mol):
    """CIP labels of centres and E/Z of double bonds, by atom indices."""
    Chem.AssignStereochemistry(mol, cleanIt=True, force=True)
    centres = {a.GetIdx(): a.GetProp("_CIPCode") for a in mol.GetAtoms() if a.HasProp("_CIPCode")}
    doubles = {}
    for b in mol.GetBonds():
        if b.GetStereo() in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ):
            doubles[(b.GetBeginAtomIdx(), b.GetEndAtomIdx())] = b.GetStereo()
    return centres, doubles


def configuration(given, written):
    """(centres kept, centres, double bonds kept, double bonds) of the
    drawing `given` in the molecule `written`, both without stereo-free
    hydrogens and of the same structure."""
    centres, doubles = stereo_elements(given)
    if not centres and not doubles:
        return 0, 0, 0, 0
    got_centres, got_doubles = stereo_elements(written)
    match = written.GetSubstructMatch(given, useChirality=False)
    if not match:
        return 0, len(centres), 0, len(doubles)
    kept_c = sum(1 for i, code in centres.items() if got_centres.get(match[i]) == code)
    kept_d = 0
    for (i, j), stereo in doubles.items():
        bond = written.GetBondBetweenAtoms(match[i], match[j])
        if bond is None:
            continue
        key = (bond.GetBeginAtomIdx(), bond.GetEndAtomIdx())
        kept_d += got_doubles.get(key) == stereo
    return kept_c, len(centres), kept_d, len(doubles)


class Tally:
    def __init__(self, name):
        self.name = name
        self.read = self.records = 0
        self.entries = self.structure = self.config_entries = self.titles = self.items = 0
        self.item_entries = 0
        self.centres = [0, 0]
        self.doubles = [0, 0]
        self.kinds = {k: [0, 0] for k in ("charges", "isotopes", "radicals", "hydrogens")}

    def entry(self, given, got, title_ok, items_ok, has_items):
        """One entry written whole: `given` the input molecule, `got` the
        records read back combined (None when a record was not read)."""
        self.entries += 1
        self.item_entries += has_items
        self.titles += title_ok
        self.items += has_items and items_ok
        lg = labels(given)
        lw = labels(got) if got is not None else None
        for kind, pair in self.kinds.items():
            if kind == "hydrogens" or lg[kind]:
                pair[1] += 1
                pair[0] += lw is not None and lg[kind] == lw[kind]
        g = without_h(given)
        if got is None:
            self.centres[1] += len(stereo_elements(g)[0])
            self.doubles[1] += len(stereo_elements(g)[1])
            return
        w = without_h(got)
        same = structure_key(g) == structure_key(w)
        self.structure += same
        if not same:
            self.centres[1] += len(stereo_elements(g)[0])
            self.doubles[1] += len(stereo_elements(g)[1])
        else:
            kc, nc, kd, nd = configuration(g, w)
            self.centres[0] += kc
            self.centres[1] += nc
            self.doubles[0] += kd
            self.doubles[1] += nd
            self.config_entries += kc == nc and kd == nd

    def lines(self):
        k = self.kinds
        yield (f"{self.name}: reads {self.read} of {self.records} records written; "
               f"of {self.entries} entries written whole: same structure {self.structure}, "
               f"every drawn centre and double bond {self.config_entries}, title {self.titles}, "
               f"every data item {self.items} (of {self.item_entries} with items)")
        yield (f"  charges {k['charges'][0]} of {k['charges'][1]} charged entries, "
               f"isotopes {k['isotopes'][0]} of {k['isotopes'][1]} labelled, "
               f"radicals {k['radicals'][0]} of {k['radicals'][1]}, "
               f"hydrogens {k['hydrogens'][0]} of {k['hydrogens'][1]}; "
               f"drawn centres {self.centres[0]} of {self.centres[1]}, "
               f"double bonds {self.doubles[0]} of {self.doubles[1]}")


def rdkit_entry(tally, block, written):
    given = rdkit_read(completed(block))[0]
    if given is None:
        return
    mols = rdkit_read("".join(written))
    got = None
    if all(m is not None for m in mols):
        got = mols[0]
        for m in mols[1:]:
            got = Chem.CombineMols(got, m)
        Chem.AssignStereochemistryFrom3D(got)
    title = given.GetProp("_Name")
    want = {name: given.GetProp(name) for name in given.GetPropNames()}
    title_ok = all(m is not None and m.GetProp("_Name") == title for m in mols)
    items_ok = all(m is not None and all(m.HasProp(n) and m.GetProp(n) == v for n, v in want.items())
                   for m in mols)
    tally.entry(given, got, title_ok, items_ok, bool(want))


# ----------------------------------------------------------- Open Babel


def obabel(path, fmt):
    out = subprocess.run(["obabel", "-isdf", path, "-o" + fmt], capture_output=True, text=True)
    return out.stdout


def ob_smiles(path):
    """(SMILES, title) of every record Open Babel reads."""
    out = []
    for line in obabel(path, "can").splitlines():
        smiles, _, title = line.partition("\t")
        out.append((smiles, title))
    return out


def from_smiles(smiles):
    mol = Chem.MolFromSmiles(smiles, sanitize=False)
    if mol is None:
        return None
    mol.UpdatePropertyCache(strict=False)
    try:
        Chem.SanitizeMol(mol)
    except Exception:
        pass
    return mol


def ob_entry(tally, folder, block, written):
    ref = os.path.join(folder, "ob_in.sdf")
    with open(ref, "w") as f:
        f.write(completed(block))
    given_read = ob_smiles(ref)
    if len(given_read) != 1 or from_smiles(given_read[0][0]) is None:
        return
    given = from_smiles(given_read[0][0])
    out = os.path.join(folder, "ob_out.sdf")
    with open(out, "w") as f:
        f.write("".join(written))
    read = ob_smiles(out)
    got = None
    if len(read) == len(written):
        mols = [from_smiles(s) for s, _ in read]
        if all(m is not None for m in mols):
            got = mols[0]
            for m in mols[1:]:
                got = Chem.CombineMols(got, m)
    title_ok = len(read) == len(written) and all(t == given_read[0][1] for _, t in read)
    want = items(block)
    back = records(obabel(out, "sdf"))
    items_ok = len(back) == len(written) and all(all(items(b).get(n) == v for n, v in want.items()) for b in back)
    tally.entry(given, got, title_ok, items_ok, bool(want))


# ----------------------------------------------------------------- main


def main():
    tavrel, sets = sys.argv[1], sys.argv[2:]
    peers = [Tally("rdkit")]
    with_ob = shutil.which("obabel") is not None
    if with_ob:
        peers.append(Tally("openbabel"))
    work = tempfile.mkdtemp(prefix="tavrel_peer_")
    try:
        total = 0
        written_records = 0
        written_entries = 0
        radical_entries = [0, 0]  # written whole, in the input
        for path in sets:
            entries = records(open(path).read())
            total += len(entries)
            # The whole set in one run, as a user runs it.
            whole = os.path.join(work, "whole")
            os.makedirs(whole, exist_ok=True)
            out = os.path.join(whole, "out.sdf")
            subprocess.run([tavrel, os.path.abspath(path), out], cwd=whole, capture_output=True)
            text = open(out).read() if os.path.exists(out) else ""
            n = len(records(text))
            written_records += n
            peers[0].records += n
            peers[0].read += sum(m is not None for m in rdkit_read(text))
            if with_ob:
                peers[1].records += n
                peers[1].read += len(ob_smiles(out)) if n else 0

            # Entry by entry, in parallel folders.
            def one(k):
                folder = os.path.join(work, f"e{k % 4}_{k}")
                os.makedirs(folder)
                written = run_tavrel(tavrel, folder, entries[k])
                return k, folder, written

            with concurrent.futures.ThreadPoolExecutor(4) as pool:
                runs = list(pool.map(one, range(len(entries))))

            def peer(run):
                k, folder, written = run
                given = rdkit_read(completed(entries[k]))[0]
                fragments = len(Chem.GetMolFrags(given)) if given is not None else None
                whole_entry = bool(written) and fragments is not None and len(written) == fragments
                radical = given is not None and any(a.GetNumRadicalElectrons() for a in given.GetAtoms())
                result = []
                if whole_entry:
                    for tally in peers:
                        part = Tally(tally.name)
                        if tally.name == "rdkit":
                            rdkit_entry(part, entries[k], written)
                        else:
                            ob_entry(part, folder, entries[k], written)
                        result.append(part)
                shutil.rmtree(folder, ignore_errors=True)
                return bool(written), result, radical, radical and whole_entry

            with concurrent.futures.ThreadPoolExecutor(4) as pool:
                for wrote, parts, radical, radical_whole in pool.map(peer, runs):
                    written_entries += wrote
                    radical_entries[0] += radical_whole
                    radical_entries[1] += radical
                    for tally, part in zip(peers, parts):
                        for field in ("entries", "structure", "config_entries", "titles", "items", "item_entries"):
                            setattr(tally, field, getattr(tally, field) + getattr(part, field))
                        for i in range(2):
                            tally.centres[i] += part.centres[i]
                            tally.doubles[i] += part.doubles[i]
                            for kind in tally.kinds:
                                tally.kinds[kind][i] += part.kinds[kind][i]
        print(f"plain run (Tavrel in.sdf out.sdf) over {total} records of {len(sets)} sets: "
              f"{written_records} records written, {written_entries} entries with a record; "
              f"of the {radical_entries[1]} entries with radicals {radical_entries[0]} written whole")
        for tally in peers:
            for line in tally.lines():
                print(line)
        if not with_ob:
            print("(Open Babel not installed: Debian package openbabel)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
