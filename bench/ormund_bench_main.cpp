// Time per entry of the 2D layout over the set of real molecules: each
// entry is read once, then laid out repeatedly from a fresh copy.
#include <chrono>
#include <cstdio>
#include <vector>

extern "C" {
#include "Coordinates.h"
#include "Ormund.h"
#include "TextFile.h"
}

int main()
{
  const char *path = ORMUND_BENCH_DATA "/real_molecules.sdf";
  FILE *fp = fopen(path, "r");
  if (fp == nullptr) {
    fprintf(stderr, "ormund_bench: can't open %s\n", path);
    return 1;
  }
  std::vector<CTBlk *> entries;
  for (;;) {
    CTBlk *ct = InitCTBlk();
    if (ct == nullptr || ReadSDF(fp, ct, 0) != 0) {
      FreeCTBlk(ct);
      break;
    }
    entries.push_back(ct);
  }
  fclose(fp);

  const int rounds = 20;
  int refused = 0;
  int repairedBefore = RepairedLayouts();
  CTBlk *work = InitCTBlk();
  auto t0 = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; round++)
    for (CTBlk *ct : entries) {
      // The layout only writes coordinates, directions and working fields;
      // a fresh table per entry keeps the rounds alike.
      FreeCTBlk(work);
      work = InitCTBlk();
      work->natoms = ct->natoms;
      work->nbonds = ct->nbonds;
      for (int i = 1; i <= ct->natoms; i++) {
        work->nbrCount[i] = ct->nbrCount[i];
        for (int k = 1; k <= ct->nbrCount[i]; k++) work->nbr[i][k] = ct->nbr[i][k], work->nbrType[i][k] = ct->nbrType[i][k];
      }
      for (int b = 1; b <= ct->nbonds; b++)
        work->bondA[b] = ct->bondA[b], work->bondB[b] = ct->bondB[b], work->bondType[b] = ct->bondType[b];
      int code = coordi(work);
      if (code == 0) code = CheckCoordi(work);
      if (round == 0 && code != 0) refused++;
    }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  FreeCTBlk(work);
  size_t n = entries.size();
  printf("ormund_bench: %zu entries x %d rounds, %.1f us per entry (layout incl. overlap repair); "
         "%d refused, %d repaired per round\n",
         n, rounds, seconds * 1e6 / (double)(n * rounds), refused, (RepairedLayouts() - repairedBefore) / rounds);
  for (CTBlk *ct : entries) FreeCTBlk(ct);
  return 0;
}
