#!/usr/bin/python3
"""The peer of the conformation benchmark: RDKit's ETKDG embedding (Debian
package python3-rdkit) of ten conformers of every molecule of an SD file of
drawings, with the stereo of the drawing. Writes the conformers (heavy
atoms, in the order of the drawing) as records named like their molecule
to the output SD file, and prints "time <name> <ms>" per molecule for
reading, adding hydrogens and embedding. Run by tavrel_bench when RDKit is
installed."""
import sys
import time

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem

RDLogger.DisableLog("rdApp.*")


def main():
    blocks = [b + "$$$$\n" for b in open(sys.argv[1]).read().split("$$$$\n") if b.strip()]
    writer = Chem.SDWriter(sys.argv[2])
    for block in blocks:
        name = block.split("\n", 1)[0].strip()
        start = time.perf_counter()
        mol = Chem.MolFromMolBlock(block)
        ids = []
        if mol is not None:
            mol = Chem.AddHs(mol, addCoords=True)
            params = AllChem.ETKDGv3()
            params.randomSeed = 42
            ids = list(AllChem.EmbedMultipleConfs(mol, 10, params))
        elapsed = time.perf_counter() - start
        if ids:
            heavy = Chem.RemoveHs(mol)
            heavy.SetProp("_Name", name)
            for cid in ids:
                writer.write(heavy, confId=cid)
        print(f"time {name} {elapsed * 1e3:.1f}", flush=True)
    writer.close()


if __name__ == "__main__":
    main()
