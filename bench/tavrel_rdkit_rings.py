#!/usr/bin/python3
"""The peer of the ring panels of the 3D benchmark: RDKit's ETKDG embedding
(Debian package python3-rdkit) of every drawing of an SD file, with the
stereo of the drawing, one conformer each or as many as the third argument
asks for. Times reading, adding hydrogens and embedding per molecule (best
of three runs; one run for several conformers) and measures the embedded heavy atoms as the benchmark
measures Tavrel's: the largest difference of an angle between heavy atoms
from the reference geometry (second SD file, heavy atoms in the order of
the drawing) and the closest heavy atoms three or more bonds apart, over
all conformers. Prints one line per molecule: "name conformers ms
worst-angle closest". Run by tavrel_bench when RDKit is installed."""
import math
import sys
import time

from rdkit import Chem
from rdkit.Chem import AllChem, rdMolTransforms

from tavrel_rdkit_peer import blocks, embed, etkdg


def measure(mol, conf, reference):
    ref = reference.GetConformer()
    worst = 0.0
    for atom in reference.GetAtoms():
        c = atom.GetIdx()
        around = [n.GetIdx() for n in atom.GetNeighbors()]
        for x in range(len(around)):
            for y in range(x + 1, len(around)):
                i, j = around[x], around[y]
                d = abs(rdMolTransforms.GetAngleDeg(conf, i, c, j) - rdMolTransforms.GetAngleDeg(ref, i, c, j))
                worst = max(worst, d)
    distances = Chem.GetDistanceMatrix(reference)
    closest = math.inf
    heavy = reference.GetNumAtoms()
    for i in range(heavy):
        for j in range(i + 1, heavy):
            if distances[i][j] >= 3:
                closest = min(closest, (conf.GetAtomPosition(i) - conf.GetAtomPosition(j)).Length())
    return worst, closest


def embed_many(block, params, count):
    """Reads, adds hydrogens and embeds `count` conformers of one drawing,
    once (it takes seconds for a large macrocycle); the time in seconds and
    the embedded molecule with the ids of its conformers."""
    start = time.perf_counter()
    mol, ids = Chem.MolFromMolBlock(block), []
    if mol is not None:
        mol = Chem.AddHs(mol, addCoords=True)
        ids = list(AllChem.EmbedMultipleConfs(mol, count, params))
    return time.perf_counter() - start, mol, ids


def main():
    references = [Chem.MolFromMolBlock(b) for b in blocks(sys.argv[2])]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    params = etkdg()
    for block, reference in zip(blocks(sys.argv[1]), references):
        name = block.split("\n", 1)[0].strip()
        if count == 1:
            best, mol, ok = embed(block, params)
            conformers = [mol.GetConformer()] if ok else []
        else:
            best, mol, ids = embed_many(block, params, count)
            conformers = [mol.GetConformer(i) for i in ids]
        if conformers:
            worst, closest = 0.0, math.inf
            for conf in conformers:
                w, c = measure(mol, conf, reference)
                worst, closest = max(worst, w), min(closest, c)
            print(f"{name} {len(conformers)} {best * 1e3:.3f} {worst:.2f} {closest:.3f}", flush=True)
        else:
            print(f"{name} 0 {best * 1e3:.3f} - -", flush=True)


if __name__ == "__main__":
    main()
