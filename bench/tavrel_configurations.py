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
   by RDKit (CoordGen) in 2D with wedges and embedded in 3D without stereo
   fields. Where CoordGen's drawing does not hold the configuration, the
   MMFF94 minimum flattened onto a plane of its principal axes is the
   drawing; where ETKDG embeds no conformation as stated, the MMFF94
   minimum reached from random coordinates is the 3D record (the functions
   of tests/data/coord3d/configurations/make_configurations.py). Per
   molecule and form: built or refused, the configurations read back, the
   torsion of each ring double bond (between its ring neighbours) and the
   largest difference of an angle between heavy atoms, against the MMFF94
   minimum of the molecule (RINGS_SMI's neighbour medium_rings_mmff.sdf,
   made by make_medium_rings.py).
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
from rdkit.Chem import AllChem, rdDepictor, rdMolTransforms

from tavrel_peer_read import records


def _load(name, *path):
    """A fixture script of the tests as a module."""
    spec = importlib.util.spec_from_file_location(
        name, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", *path))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


# A record's stereo fields all set to 0: the stereo panel's fixture script;
# drawings and 3D records where RDKit's depiction and embedding do not hold
# a configuration: the configuration fixtures' script.
unmarked = _load("make_stereo_panel", "coord2d", "stereo", "make_stereo_panel.py").without_wedges
_fixtures = _load("make_configurations", "coord3d", "configurations", "make_configurations.py")

RDLogger.DisableLog("rdApp.*")
SEED = 20240611


def unmarked_pair(mh, name):
    """(record with hydrogens, record without) of a 3D structure, without
    stereo fields."""
    mh.SetProp("_Name", name)
    heavy = Chem.RemoveHs(mh)
    heavy.SetProp("_Name", name)
    return (unmarked(Chem.MolToMolBlock(mh, includeStereo=False)) + "$$$$\n",
            unmarked(Chem.MolToMolBlock(heavy, includeStereo=False)) + "$$$$\n")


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
        pair = unmarked_pair(mh, name)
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


def panel(tavrel, work, title, named, reader, show_missed=False, outputs=None):
    """named: (name, input block) pairs; `outputs` (a dictionary) receives
    the record written of each name (None when refused) and what the tally
    says of it."""
    written = run_all(tavrel, [b for _, b in named], work)
    tally = Tally()
    for (name, block), out in zip(named, written):
        given = reader(block)
        if given is None:
            continue
        missed = len(tally.missed)
        tally.add(name, given, read_3d(out) if out is not None else None)
        if outputs is not None:
            kinds = [m.rsplit(" ", 1)[1] for m in tally.missed[missed:]]
            outputs[name] = (out, "refused" if out is None else "inverted" if "inverted" in kinds
                             else "lost" if kinds else "kept")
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


def ring_double_bonds(mol):
    """(atoms a, b, c, d) of every double bond of a ring of eight or more
    atoms with a configuration: the bond b=c and a ring neighbour of each
    end, in the order of the SMILES."""
    info = mol.GetRingInfo()
    out = []
    for bond in mol.GetBonds():
        if bond.GetStereo() not in (Chem.BondStereo.STEREOE, Chem.BondStereo.STEREOZ) or not bond.IsInRing():
            continue
        ring = min((r for r in info.BondRings() if bond.GetIdx() in r), key=len)
        if len(ring) < 8:
            continue
        b, c = bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()
        ends = []
        for x, y in ((b, c), (c, b)):
            for n in mol.GetAtomWithIdx(x).GetNeighbors():
                other = mol.GetBondBetweenAtoms(x, n.GetIdx())
                if n.GetIdx() != y and other.GetIdx() in ring:
                    ends.append(n.GetIdx())
        out.append((ends[0], b, c, ends[1]))
    return out


def worst_angle(built, reference):
    """The largest difference of an angle between heavy atoms, degrees."""
    worst = 0.0
    cb, cr = built.GetConformer(), reference.GetConformer()
    for atom in reference.GetAtoms():
        if atom.GetAtomicNum() == 1:
            continue
        around = [n.GetIdx() for n in atom.GetNeighbors() if n.GetAtomicNum() > 1]
        for i in range(len(around)):
            for j in range(i + 1, len(around)):
                x, y, z = around[i], atom.GetIdx(), around[j]
                worst = max(worst, abs(rdMolTransforms.GetAngleDeg(cb, x, y, z) -
                                       rdMolTransforms.GetAngleDeg(cr, x, y, z)))
    return worst


def ring_geometry(ring_panel, minima, outputs):
    """Per molecule of the medium-ring panel and form: what became of it,
    the torsions of its ring double bonds (between their ring neighbours,
    degrees, "/" between bonds) and the largest difference of an angle
    between heavy atoms, against the MMFF94 minimum."""
    forms = list(outputs)
    print("    per molecule: configurations read back, ring double-bond torsions (degrees) and worst heavy-atom "
          "angle against the MMFF94 minimum")
    print(f"    {'molecule':32s} " + " ".join(f"{f:28s}" for f in forms) + " MMFF94")
    twists = {f: [] for f in forms}
    for smiles, name in ring_panel:
        if name not in minima:
            continue
        reference = Chem.MolFromMolBlock(minima[name], removeHs=False)
        bonds = ring_double_bonds(Chem.MolFromSmiles(smiles))
        torsion = lambda m, t: rdMolTransforms.GetDihedralDeg(m.GetConformer(), *t)
        cells = []
        for f in forms:
            out, kind = outputs[f].get(name, (None, "left out"))
            if out is None:
                cells.append(f"{kind:28s}")
                continue
            built = Chem.MolFromMolBlock(out, removeHs=False)
            values = [torsion(built, t) for t in bonds]
            for t, v in zip(bonds, values):
                twists[f].append((min(abs(v), 180 - abs(v)), min(abs(torsion(reference, t)), 180 - abs(torsion(reference, t)))))
            text = f"{kind} {'/'.join(f'{v:.0f}' for v in values)} {worst_angle(built, reference):.1f}"
            cells.append(f"{text:28s}")
        print(f"    {name:32s} " + " ".join(cells) + " " + "/".join(f"{torsion(reference, t):.0f}" for t in bonds))
    for f in forms:
        pairs = twists[f]
        if pairs:
            worst = max(pairs, key=lambda p: p[0] - p[1])
            print(f"    {f}: {len(pairs)} ring double bonds built, twist (degrees from planar) at most "
                  f"{max(p[0] for p in pairs):.0f} (MMFF94 {max(p[1] for p in pairs):.0f}), at most "
                  f"{worst[0] - worst[1]:.0f} beyond the MMFF94 minimum's")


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
        minima = {Chem.MolFromMolBlock(b).GetProp("_Name"): b
                  for b in records(open(os.path.splitext(rings)[0] + "_mmff.sdf").read())}
        named_2d, named_h, named_n, flattened, from_random, skipped = [], [], [], [], [], []
        ring_panel = []
        for line in open(rings):
            line = line.split("#")[0].strip()
            if not line:
                continue
            smiles, name = line.split()
            ring_panel.append((smiles, name))
            mol = Chem.MolFromSmiles(smiles)
            # CoordGen draws a trans ring bond as trans, mostly; RDKit's own
            # depiction draws medium rings as regular polygons.
            rdDepictor.SetPreferCoordGen(True)
            rdDepictor.Compute2DCoords(mol)
            mol.SetProp("_Name", name)
            block = Chem.MolToMolBlock(mol) + "$$$$\n"
            reference = Chem.MolFromMolBlock(minima[name], removeHs=False) if name in minima else None
            if Chem.MolToSmiles(read_2d(block)) != Chem.MolToSmiles(mol):
                flat = _fixtures.flattened(reference, smiles, name) if reference is not None else None
                block = flat + "$$$$\n" if flat is not None else None
                (flattened if flat is not None else skipped).append(name)
            if block is not None:
                named_2d.append((name, block))
            m = embed_job((smiles, name))
            if m is None and reference is not None:
                m = unmarked_pair(Chem.Mol(reference), name)
                from_random.append(name)
            if m is not None:
                named_h.append((name, m[0]))
                named_n.append((name, m[1]))
        print(f"  medium rings (8 to 17 atoms, E and Z), {len(ring_panel)} molecules:")
        outputs = {"drawn": {}, "3D with H": {}, "3D without H": {}}
        panel(tavrel, work, "drawn in 2D", named_2d, read_2d, True, outputs["drawn"])
        if flattened:
            print(f"      (CoordGen's drawing does not hold the configuration; the MMFF94 minimum flattened: "
                  f"{', '.join(flattened)})")
        if skipped:
            print(f"      (no drawing holds the configuration, left out: {', '.join(skipped)})")
        panel(tavrel, work, "3D with hydrogens", named_h, read_3d, True, outputs["3D with H"])
        panel(tavrel, work, "3D without hydrogens", named_n, read_3d, True, outputs["3D without H"])
        if from_random:
            print(f"      (not embedded by ETKDG as stated; the MMFF94 minimum from random coordinates: "
                  f"{', '.join(from_random)})")
        ring_geometry(ring_panel, minima, outputs)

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
