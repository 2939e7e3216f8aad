#!/usr/bin/python3
"""Configurations Tavrel keeps where the input states them without wedges
or parities, as RDKit reads them back from the 3D coordinates written. Run
by tavrel_bench when Debian's python3-rdkit is installed.

  tavrel_configurations.py TAVREL OUTSIDE_SDF RINGS_SMI HYDRAZONE_SDF

1. The outside set (OUTSIDE_SDF, drawn in 2D with wedges): each molecule
   with a stereocentre or a stereo double bond embedded by RDKit (ETKDG,
   fixed seed) and written as a 3D record with every stereo field 0, with
   its hydrogens and without them, as crystal ligands, docking poses and
   other builders write such records.
2. The medium-ring panel (RINGS_SMI: SMILES and name per line): real
   molecules with double bonds in rings of 8 to 17 atoms, E and Z, drawn
   by RDKit (CoordGen) in 2D with wedges and embedded in 3D without stereo fields.
3. A rifampicin Z-hydrazone in 3D with atom parities (HYDRAZONE_SDF), its
   bond lines in 120 random orders (fixed seed): the orders whose record
   written keeps every configuration.

Every record goes through the console program alone (`Tavrel in.sdf
out.sdf`). The configuration of each centre and double bond of the input
(CIP labels, E/Z, as RDKit perceives them from the input's coordinates) is
compared with that of the record written: kept, inverted (the other label),
lost (none: the entry was refused, or the centre or bond written flat).
A 2D drawing whose configuration RDKit does not read back as the SMILES
states (a ring bond drawn the other way) is left out and counted."""
import concurrent.futures
import importlib.util
import os
import random
import shutil
import subprocess
import sys
import tempfile

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem, rdDepictor

from tavrel_peer_read import records

# A record's stereo fields all set to 0: the stereo panel's fixture script.
_spec = importlib.util.spec_from_file_location(
    "make_stereo_panel", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "coord2d",
                                      "stereo", "make_stereo_panel.py"))
_panel = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_panel)
unmarked = _panel.without_wedges

RDLogger.DisableLog("rdApp.*")
SEED = 20240611


def embedded(mol, name):
    """(record with hydrogens, record without) in 3D without stereo fields,
    or None when ETKDG finds no conformation that RDKit reads back with the
    configuration of the SMILES (it embeds some small trans rings cis;
    seeds after the first are tried)."""
    want = Chem.MolToSmiles(mol)
    for seed in range(SEED, SEED + 10):
        mh = Chem.AddHs(mol)
        params = AllChem.ETKDGv3()
        params.randomSeed = seed
        params.maxIterations = 200
        if AllChem.EmbedMolecule(mh, params) != 0:
            continue
        mh.SetProp("_Name", name)
        heavy = Chem.RemoveHs(mh)
        heavy.SetProp("_Name", name)
        pair = (unmarked(Chem.MolToMolBlock(mh, includeStereo=False)) + "$$$$\n",
                unmarked(Chem.MolToMolBlock(heavy, includeStereo=False)) + "$$$$\n")
        back = read_3d(pair[1])
        if back is not None and Chem.MolToSmiles(back) == want:
            return pair
    return None


def stereo_of(mol):
    """CIP labels of centres and E/Z of double bonds, by atom index."""
    centres = dict(Chem.FindMolChiralCenters(mol, includeUnassigned=False, useLegacyImplementation=True))
    doubles = {}
    for b in mol.GetBonds():
        if b.GetStereo() in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ):
            doubles[(b.GetBeginAtomIdx(), b.GetEndAtomIdx())] = str(b.GetStereo())
    return centres, doubles


def read_3d(block):
    mol = Chem.MolFromMolBlock(block, removeHs=False)
    if mol is None:
        return None
    Chem.AssignStereochemistryFrom3D(mol)
    try:
        mol = Chem.RemoveHs(mol)
    except Exception:
        pass
    Chem.AssignStereochemistry(mol, cleanIt=True, force=True)
    return mol


def read_2d(block):
    mol = Chem.MolFromMolBlock(block)
    if mol is not None:
        Chem.AssignStereochemistry(mol, cleanIt=True, force=True)
    return mol


class Tally:
    def __init__(self):
        self.molecules = self.whole = self.refused = 0
        self.c = {"kept": 0, "inverted": 0, "lost": 0}
        self.d = {"kept": 0, "inverted": 0, "lost": 0}
        self.missed = []

    def add(self, name, given, written):
        centres, doubles = stereo_of(given)
        if not centres and not doubles:
            return
        self.molecules += 1
        got_c, got_d, matches = {}, {}, [()]
        if written is None:
            self.refused += 1
        else:
            # Every match of the input on the record written, the best one
            # counted: atoms that a symmetry of the constitution exchanges
            # (the bridgeheads of a tropane) have exchanged labels.
            matches = written.GetSubstructMatches(given, uniquify=False, maxMatches=2000)
            if not matches and Chem.MolToSmiles(written) == Chem.MolToSmiles(given):
                # The same molecule, configurations included, that the
                # substructure search fails to map (a rifamycin's fused
                # imidazopyridine): the identity.
                matches = [tuple(range(given.GetNumAtoms()))]
                written = given
            matches = matches or [()]
            got_c, got_d = stereo_of(written)

        def kinds(match):
            out = []
            for i, code in centres.items():
                got = got_c.get(match[i]) if match else None
                out.append(("c", f"centre {i + 1}", "kept" if got == code else "lost" if got is None else "inverted"))
            for (i, j), code in doubles.items():
                got = None
                if match:
                    bond = written.GetBondBetweenAtoms(match[i], match[j])
                    if bond is not None:
                        got = got_d.get((bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()))
                out.append(("d", f"double bond {i + 1}={j + 1}", "kept" if got == code else "lost" if got is None else "inverted"))
            return out

        best = max((kinds(m) for m in matches), key=lambda k: sum(x[2] == "kept" for x in k))
        for what, where, kind in best:
            (self.c if what == "c" else self.d)[kind] += 1
            if kind != "kept":
                self.missed.append(f"{name}: {where} {kind}")
        self.whole += all(kind == "kept" for _, _, kind in best)

    def line(self):
        c, d = self.c, self.d
        return (f"{self.molecules} molecules with configurations, all kept in {self.whole} "
                f"({self.refused} refused); centres kept {c['kept']} of {sum(c.values())} (inverted "
                f"{c['inverted']}, lost {c['lost']}); double bonds kept {d['kept']} of {sum(d.values())} "
                f"(inverted {d['inverted']}, lost {d['lost']})")


def run_all(tavrel, blocks, work):
    """The written record of every block (None when none was written)."""
    def one(k):
        folder = os.path.join(work, f"r{k}")
        os.makedirs(folder)
        src, dst = os.path.join(folder, "in.sdf"), os.path.join(folder, "out.sdf")
        with open(src, "w") as f:
            f.write(blocks[k])
        subprocess.run([tavrel, src, dst], cwd=folder, capture_output=True)
        text = open(dst).read() if os.path.exists(dst) else ""
        shutil.rmtree(folder, ignore_errors=True)
        out = records(text)
        return out[0] if len(out) == 1 else None

    with concurrent.futures.ThreadPoolExecutor(6) as pool:
        return list(pool.map(one, range(len(blocks))))


def panel(tavrel, work, title, named, reader, show_missed=False):
    """named: (name, input block) pairs."""
    written = run_all(tavrel, [b for _, b in named], work)
    tally = Tally()
    for (name, block), out in zip(named, written):
        given = reader(block)
        if given is None:
            continue
        tally.add(name, given, read_3d(out) if out is not None else None)
    print(f"  {title}: {tally.line()}")
    if show_missed:
        for m in tally.missed:
            print(f"      {m}")
    return tally


def reordered(block, rng):
    """The record with its bond lines shuffled."""
    lines = block.split("\n")
    na, nb = int(lines[3][0:3]), int(lines[3][3:6])
    bonds = lines[4 + na:4 + na + nb]
    rng.shuffle(bonds)
    return "\n".join(lines[:4 + na] + bonds + lines[4 + na + nb:])


def embed_job(args):
    smiles, name = args
    mol = Chem.MolFromSmiles(smiles)
    if mol is None:
        return None
    try:
        return embedded(mol, name)
    except Exception:
        return None


def main():
    tavrel, outside, rings, hydrazone = sys.argv[1:5]
    work = tempfile.mkdtemp(prefix="tavrel_config_")
    try:
        # 1. The outside set in 3D without marks.
        jobs = []
        for k, block in enumerate(records(open(outside).read())):
            mol = read_2d(block)
            if mol is None:
                continue
            centres, doubles = stereo_of(mol)
            if centres or doubles:
                jobs.append((Chem.MolToSmiles(mol), f"{mol.GetProp('_Name') or 'entry'} {k + 1}"))
        with concurrent.futures.ProcessPoolExecutor(6) as pool:
            made = list(pool.map(embed_job, jobs, chunksize=8))
        with_h = [(name, m[0]) for (s, name), m in zip(jobs, made) if m is not None]
        without = [(name, m[1]) for (s, name), m in zip(jobs, made) if m is not None]
        print(f"tavrel_bench: configurations RDKit reads of the input and of the record written (plain run)\n"
              f"  outside set (ClinTox) given in 3D without any stereo field: {len(jobs)} molecules with "
              f"configurations, {len(with_h)} embedded by ETKDG as stated")
        panel(tavrel, work, "3D with hydrogens", with_h, read_3d)
        panel(tavrel, work, "3D without hydrogens", without, read_3d)

        # 2. The medium-ring panel, from 2D drawings and from 3D.
        named_2d, named_h, named_n, skipped, unembedded = [], [], [], [], []
        for line in open(rings):
            line = line.split("#")[0].strip()
            if not line:
                continue
            smiles, name = line.split()
            mol = Chem.MolFromSmiles(smiles)
            # CoordGen draws a trans ring bond as trans; RDKit's own
            # depiction draws medium rings as regular polygons.
            rdDepictor.SetPreferCoordGen(True)
            rdDepictor.Compute2DCoords(mol)
            mol.SetProp("_Name", name)
            block = Chem.MolToMolBlock(mol) + "$$$$\n"
            if Chem.MolToSmiles(read_2d(block)) != Chem.MolToSmiles(mol):
                skipped.append(name)
            else:
                named_2d.append((name, block))
            m = embed_job((smiles, name))
            if m is not None:
                named_h.append((name, m[0]))
                named_n.append((name, m[1]))
            else:
                unembedded.append(name)
        print(f"  medium rings (8 to 17 atoms, E and Z), {len(named_h)} of {len(named_h) + len(unembedded)} molecules "
              f"embedded as stated:")
        panel(tavrel, work, "drawn in 2D", named_2d, read_2d, True)
        if skipped:
            print(f"      (drawings that do not hold their configuration, left out: {', '.join(skipped)})")
        if unembedded:
            print(f"      (not embedded by ETKDG as stated, left out in 3D: {', '.join(unembedded)})")
        panel(tavrel, work, "3D with hydrogens", named_h, read_3d, True)
        panel(tavrel, work, "3D without hydrogens", named_n, read_3d, True)

        # 3. One record in many orders of its bond lines.
        block = records(open(hydrazone).read())[0]
        rng = random.Random(SEED)
        orders = [(f"order {k + 1}", reordered(block, rng)) for k in range(120)]
        tally = panel(tavrel, work, "rifampicin Z-hydrazone in 3D with parities, 120 orders of its bond lines",
                      orders, read_3d)
        print(f"      orders with every configuration kept: {tally.whole} of {len(orders)}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
