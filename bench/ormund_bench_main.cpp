// Time per entry of the 2D layout over the set of real molecules: each
// entry is read once, then laid out repeatedly from a fresh copy. Then what
// peer toolkits read of Ormund's output, when Debian's RDKit is installed:
// the set as RDKit writes it (charges only in "M  CHG" lines) and the
// toolkit records of the tests, each run through Ormund and read back; and
// how many drawn configurations (tetrahedral centres, cis/trans double
// bonds) RDKit reads of the output as it reads them of the input: the
// stereo panel of the tests, the macrocycle and ring panels, the drug-like
// molecules of the 3D bench drawn by RDKit, the real molecules with every
// centre and double bond given a configuration at random, and the real
// molecules with zero coordinates (which define no configuration), the
// outside set ClinTox (bench/data/outside), and its rows that hold a
// protonated amine, with their charges as published (drawn and in 3D).
// Last, the macrocycle panel and the cages of the tests: the time of each
// entry as mode 0 handles it (the input's configuration perceived, the
// layout, the configuration drawn) and, with RDKit, Ormund's drawing beside
// RDKit's depiction (spread of bond lengths, crossing bonds, atoms and
// bonds inside rings).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include "Coordinates.h"
#include "DrawnConfiguration.h"
#include "Ormund.h"
#include "TextFile.h"
int OrmundMain(int argc, char *argv[]);
}

namespace {

// Runs Ormund on one file as the host does; its exit code.
int RunOrmund(std::string in, std::string out)
{
  std::string program;
  char *argv[] = {program.data(), in.data(), out.data(), nullptr};
  return OrmundMain(3, argv);
}

void Print(const std::string &command)
{
  FILE *p = popen(command.c_str(), "r");
  char line[512];
  while (p != nullptr && std::fgets(line, sizeof line, p) != nullptr) std::printf("    %s", line);
  if (p != nullptr) pclose(p);
}

bool RdkitInstalled() { return std::system("/usr/bin/python3 -c 'import rdkit' >/dev/null 2>&1") == 0; }

// A new folder for a section's files, removed by the section; empty when
// none could be made.
std::string TempFolder()
{
  char folder[] = "/tmp/ormund_bench_XXXXXX";
  return mkdtemp(folder) != nullptr ? folder : "";
}

std::vector<CTBlk *> ReadAll(const char *path)
{
  std::vector<CTBlk *> entries;
  FILE *fp = fopen(path, "r");
  if (fp == nullptr) return entries;
  // An entry the reader refuses (too many atoms) is skipped, as a run does.
  for (;;) {
    CTBlk *ct = InitCTBlk();
    uint8_t code = ct != nullptr ? ReadSDF(fp, ct, 0) : (uint8_t)SDF_NO_MEMORY;
    if (code == SDF_OK) {
      entries.push_back(ct);
      continue;
    }
    FreeCTBlk(ct);
    if (code == SDF_NO_MEMORY || code == SDF_EOF_IN_ENTRY || code == SDF_EOF_BEFORE_ENTRY) break;
  }
  fclose(fp);
  return entries;
}

// A fresh copy of what mode 0 reads of an entry (the layout and the
// configuration step write coordinates, directions, stereo fields and
// working fields).
CTBlk *CopyEntry(const CTBlk *ct)
{
  CTBlk *work = InitCTBlk();
  if (work == nullptr) return nullptr;
  work->natoms = ct->natoms;
  work->nbonds = ct->nbonds;
  for (int i = 1; i <= ct->natoms; i++) {
    work->nbrCount[i] = ct->nbrCount[i];
    for (int k = 1; k <= ct->nbrCount[i]; k++) work->nbr[i][k] = ct->nbr[i][k], work->nbrType[i][k] = ct->nbrType[i][k];
    work->element[i] = ct->element[i], work->formalCharge[i] = ct->formalCharge[i], work->radical[i] = ct->radical[i];
    work->valence[i] = ct->valence[i], work->hField[i] = ct->hField[i], work->charge[i] = ct->charge[i];
    work->inX[i] = ct->inX[i], work->inY[i] = ct->inY[i], work->inZ[i] = ct->inZ[i];
  }
  for (int b = 1; b <= ct->nbonds; b++) {
    work->bondA[b] = ct->bondA[b], work->bondB[b] = ct->bondB[b], work->bondType[b] = ct->bondType[b];
    work->bondStereo[b] = ct->bondStereo[b];
  }
  return work;
}

// Handles a fresh copy of the entry as mode 0 does: its configuration
// perceived, the layout, the configuration drawn; the layout's code.
int ModeZeroCopy(const CTBlk *ct)
{
  CTBlk *work = CopyEntry(ct);
  StereoInfo *s = work != nullptr ? InputConfiguration(work) : nullptr;
  int code = 1;
  if (s != nullptr) {
    code = coordiKeeping(work, s);
    if (code == 0) code = CheckCoordi(work);
    KeepConfiguration(work, s, code == 0);
  }
  free(s);
  FreeCTBlk(work);
  return code;
}

void Depictions(bool rdkit)
{
  const std::string dir = TempFolder(), script = "/usr/bin/python3 " ORMUND_BENCH_SCRIPTS "/ormund_depiction_peer.py ";
  if (dir.empty()) return;
  struct Set {
    const char *what, *file;
  } sets[] = {{"macrocycle panel", ORMUND_BENCH_DATA "/../macrocycles/macrocycles_2d.sdf"},
              {"cages and bridged systems", ORMUND_BENCH_DATA "/cages.sdf"}};
  for (const auto &set : sets) {
    std::vector<CTBlk *> entries = ReadAll(set.file);
    const std::string times = dir + "/times.txt", out = dir + "/ormund_out.sdf";
    FILE *tf = fopen(times.c_str(), "w");
    if (tf == nullptr) break;
    std::printf("  %s (%zu entries), time per entry as mode 0 handles it (configuration, layout, configuration "
                "drawn):\n",
                set.what, entries.size());
    const int rounds = 10;
    for (CTBlk *ct : entries) {
      auto t0 = std::chrono::steady_clock::now();
      int code = 0;
      for (int round = 0; round < rounds; round++) code = ModeZeroCopy(ct);
      double us = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e6 / rounds;
      std::fprintf(tf, "%s\t%.0f\n", ct->name, us);
      if (!rdkit) std::printf("    %-24s %8.0f us%s\n", ct->name, us, code != 0 ? " (refused)" : "");
      FreeCTBlk(ct);
    }
    fclose(tf);
    if (rdkit) {
      RunOrmund(set.file, out);
      Print(script + "'" + set.file + "' '" + out + "' '" + times + "'");
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

void PeerRead()
{
  if (!RdkitInstalled()) {
    std::printf("  (RDKit not installed: no peer reading of the output; Debian package python3-rdkit)\n");
    return;
  }
  const std::string dir = TempFolder(), script = "/usr/bin/python3 " ORMUND_BENCH_SCRIPTS "/ormund_peer_read.py ";
  if (dir.empty()) return;
  const std::string real = dir + "/real_rdkit.sdf";
  std::system((script + "prepare " ORMUND_BENCH_DATA "/real_molecules.sdf " + real).c_str());
  struct Set {
    const char *what;
    std::string in;
  } sets[] = {{"real molecules as RDKit writes them", real},
              {"toolkit records of the tests", ORMUND_BENCH_DATA "/toolkit_records.sdf"}};
  for (const auto &set : sets) {
    std::string out = dir + "/ormund_out.sdf";
    int code = RunOrmund(set.in, out);
    std::printf("  peer reading, %s (Ormund exit code %d):\n", set.what, code);
    Print(script + "compare '" + set.in + "' '" + out + "'");
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

void StereoRead()
{
  if (!RdkitInstalled()) return;
  const std::string dir = TempFolder(), script = "/usr/bin/python3 " ORMUND_BENCH_SCRIPTS "/ormund_peer_read.py ";
  if (dir.empty()) return;
  const std::string tests = ORMUND_BENCH_DATA "/..";
  std::system((script + "draw " ORMUND_BENCH_SCRIPTS "/data/coord3d/molecules.txt " + dir + "/drug_2d.sdf " + dir +
               "/drug_3d.sdf")
                  .c_str());
  std::system((script + "assign " ORMUND_BENCH_DATA "/real_molecules.sdf " + dir + "/real_assigned.sdf").c_str());
  std::system((script + "protonated " ORMUND_BENCH_SCRIPTS "/data/outside/clintox.csv " + dir + "/protonated_2d.sdf " +
               dir + "/protonated_3d.sdf")
                  .c_str());
  struct Set {
    const char *what;
    std::string in;
  } sets[] = {{"stereo panel, drawn", tests + "/coord2d/stereo/stereo_2d.sdf"},
              {"stereo panel, 3D without wedges", tests + "/coord2d/stereo/stereo_3d.sdf"},
              {"stereo panel, zero coordinates", tests + "/coord2d/stereo/stereo_zero.sdf"},
              {"stereo panel, either and odd drawings", tests + "/coord2d/stereo/stereo_odd.sdf"},
              {"macrocycles, drawn", tests + "/macrocycles/macrocycles_2d.sdf"},
              {"macrocycles, 3D", tests + "/macrocycles/macrocycles_mmff.sdf"},
              {"rings of 8 to 18 atoms, drawn", tests + "/coord3d/rings/rings_2d.sdf"},
              {"rings of 8 to 18 atoms, 3D", tests + "/coord3d/rings/rings_mmff.sdf"},
              {"drug-like molecules drawn by RDKit", dir + "/drug_2d.sdf"},
              {"drug-like molecules, one ETKDG conformation", dir + "/drug_3d.sdf"},
              {"real molecules, configurations chosen at random, drawn by RDKit", dir + "/real_assigned.sdf"},
              {"real molecules, zero coordinates", ORMUND_BENCH_DATA "/real_molecules.sdf"},
              {"outside set (ClinTox, bench/data/outside), drawn by RDKit",
               ORMUND_BENCH_SCRIPTS "/data/outside/clintox_2d.sdf"},
              {"outside set, rows with a protonated amine as published, drawn by RDKit", dir + "/protonated_2d.sdf"},
              {"outside set, rows with a protonated amine as published, one ETKDG conformation",
               dir + "/protonated_3d.sdf"}};
  std::printf("  configurations RDKit reads of the input and again of Ormund's output:\n");
  for (const auto &set : sets) {
    std::string out = dir + "/ormund_out.sdf";
    int code = RunOrmund(set.in, out);
    std::printf("  %s (Ormund exit code %d):\n", set.what, code);
    Print(script + "stereo '" + set.in + "' '" + out + "'");
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

// Wall time of a command run as a program of its own, the fastest of
// 'runs' runs (the machine may be shared), in seconds.
double Fastest(const std::string &command, int runs)
{
  double best = 0.0;
  for (int run = 0; run < runs; run++) {
    auto t0 = std::chrono::steady_clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) == -1) return 0.0;
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (run == 0 || s < best) best = s;
  }
  return best;
}

// "3.1 times faster" or "1.4 times slower", Ormund's time against RDKit's.
std::string Ratio(double ormund, double rdkit)
{
  char text[64];
  if (ormund <= rdkit)
    std::snprintf(text, sizeof text, "%.1f times faster", rdkit / ormund);
  else
    std::snprintf(text, sizeof text, "%.1f times slower", ormund / rdkit);
  return text;
}

// Ormund against RDKit's own depictor (Compute2DCoords; CoordGen, which the
// drawing tables use, takes about ten times as long) on the same molecules:
// the outside set ClinTox (ordinary molecules) and the macrocycle panel, as
// drawn and with explicit hydrogens added by RDKit. Two measures: whole runs
// from file to file, the console program against a Python run of RDKit
// that reads, depicts and writes the same file (interpreter start and
// import included, as a user runs either), the fastest of a few runs; and
// the layout alone in this process, Ormund as mode 0 handles each entry
// (configuration, layout, configuration drawn) against RDKit's
// Compute2DCoords on molecules read beforehand, each the fastest of the same
// number of rounds over the whole set. Last, the two targets, each on one
// line: ordinary molecules at least 5 times faster than RDKit in whole runs
// (the layout alone beside it), macrocycles no slower with the layout alone
// (whole runs beside it).
void Speed()
{
  if (!RdkitInstalled()) {
    std::printf("  (RDKit not installed: no speed ratio against its depictor)\n");
    return;
  }
  const std::string dir = TempFolder(), script = "/usr/bin/python3 " ORMUND_BENCH_SCRIPTS "/ormund_depiction_peer.py ";
  if (dir.empty()) return;
  struct Set {
    const char *what;
    std::string file;
    bool hydrogens;
    int rounds, runs;
    double ormund = 0.0, peer = 0.0, ormundRun = 0.0, peerRun = 0.0; /* seconds, 0 when not measured */
    size_t molecules = 0;
  } sets[] = {{"ordinary molecules (ClinTox)", ORMUND_BENCH_SCRIPTS "/data/outside/clintox_2d.sdf", false, 5, 5},
              {"macrocycles (macrocycle panel)", ORMUND_BENCH_DATA "/../macrocycles/macrocycles_2d.sdf", false, 20, 5},
              {"ordinary molecules (ClinTox) with hydrogens", ORMUND_BENCH_SCRIPTS "/data/outside/clintox_2d.sdf", true, 3,
               3},
              {"macrocycles (macrocycle panel) with hydrogens", ORMUND_BENCH_DATA "/../macrocycles/macrocycles_2d.sdf",
               true, 10, 5}};
  std::printf("  speed against RDKit's own depictor on the same molecules: whole runs file to file (Ormund's console "
              "program, a Python run of RDKit reading, depicting, writing; the fastest of a few), and the layout alone "
              "in process (the fastest round over the set):\n");
  for (auto &set : sets) {
    std::string file = set.file, out = dir + "/out.sdf";
    if (set.hydrogens) {
      file = dir + "/hydrogens.sdf";
      std::system((script + "hydrogens '" + set.file + "' '" + file + "'").c_str());
    }
    std::vector<CTBlk *> entries = ReadAll(file.c_str());
    set.molecules = entries.size();
    set.ormund = 0.0;
    for (int round = 0; round < set.rounds; round++) {
      auto t0 = std::chrono::steady_clock::now();
      for (const CTBlk *ct : entries) ModeZeroCopy(ct);
      double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (round == 0 || s < set.ormund) set.ormund = s;
    }
    for (CTBlk *ct : entries) FreeCTBlk(ct);
    long peerCount = 0;
    set.peer = 0.0;
    FILE *p = popen((script + "speed '" + file + "' " + std::to_string(set.rounds)).c_str(), "r");
    if (p == nullptr || std::fscanf(p, "%ld %lf", &peerCount, &set.peer) != 2) set.peer = 0.0;
    if (p != nullptr) pclose(p);
    set.peer *= 1e-6;
    set.ormundRun = Fastest("'" ORMUND_CONSOLE "' '" + file + "' '" + out + "'", set.runs);
    set.peerRun = Fastest(script + "depict '" + file + "' '" + out + "'", set.runs);
    if (entries.empty() || set.peer <= 0.0 || set.ormund <= 0.0 || set.ormundRun <= 0.0 || set.peerRun <= 0.0) {
      set.ormund = 0.0;
      std::printf("    %s: not measured\n", set.what);
      continue;
    }
    std::printf("    %s, %zu molecules: whole runs Ormund %.3f s, RDKit %.3f s: Ormund %s; layout alone Ormund %.3f s, "
                "RDKit %.3f s: Ormund %s\n",
                set.what, set.molecules, set.ormundRun, set.peerRun, Ratio(set.ormundRun, set.peerRun).c_str(),
                set.ormund, set.peer, Ratio(set.ormund, set.peer).c_str());
  }
  const Set &ordinary = sets[0], &macro = sets[1];
  if (ordinary.ormund > 0.0)
    std::printf("  target, ordinary molecules (ClinTox, %zu): at least 5 times faster than RDKit in whole runs: %s "
                "(%s); layout alone %s\n",
                ordinary.molecules, Ratio(ordinary.ormundRun, ordinary.peerRun).c_str(),
                ordinary.peerRun >= 5.0 * ordinary.ormundRun ? "met" : "not met",
                Ratio(ordinary.ormund, ordinary.peer).c_str());
  if (macro.ormund > 0.0)
    std::printf("  target, macrocycles (panel, %zu): no slower than RDKit with the layout alone: %s (%s); whole runs "
                "%s\n",
                macro.molecules, Ratio(macro.ormund, macro.peer).c_str(), macro.ormund <= macro.peer ? "met" : "not met",
                Ratio(macro.ormundRun, macro.peerRun).c_str());
  std::system(("rm -rf '" + dir + "'").c_str());
}

// Molecules with explicit hydrogens as toolkits write them, beside the same
// molecules without: the outside set, the drug-like molecules, the real
// molecules, the cages and the macrocycles, each as given (without
// hydrogens), with every hydrogen explicit drawn by RDKit, and as one ETKDG
// conformation. For each, Ormund's drawing and RDKit's depiction of the
// same records measured alike (the skeleton's share of molecules with a
// bond over 1.3 times the median, spread, crossings, atoms or bonds inside
// rings; the hydrogens), Ormund's skeleton with hydrogens against its
// drawing without, and the configurations RDKit reads back.
void Hydrogens()
{
  if (!RdkitInstalled()) return;
  const std::string dir = TempFolder(), py = "/usr/bin/python3 " ORMUND_BENCH_SCRIPTS;
  if (dir.empty()) return;
  struct Set {
    const char *what, *source;
  } sets[] = {{"outside set (ClinTox, bench/data/outside)", ORMUND_BENCH_SCRIPTS "/data/outside/clintox_2d.sdf"},
              {"drug-like molecules", ORMUND_BENCH_SCRIPTS "/data/coord3d/molecules.txt"},
              {"real molecules (given with zero coordinates)", ORMUND_BENCH_DATA "/real_molecules.sdf"},
              {"cages and bridged systems", ORMUND_BENCH_DATA "/cages.sdf"},
              {"macrocycle panel", ORMUND_BENCH_DATA "/../macrocycles/macrocycles_2d.sdf"}};
  struct Variant {
    const char *what, *file;
  } variants[] = {{"without hydrogens", "plain"},
                  {"hydrogens explicit, drawn by RDKit (AddHs, Compute2DCoords, wedges)", "h2d"},
                  {"hydrogens explicit, one ETKDG conformation", "h3d"}};
  std::printf("  explicit hydrogens: Ormund's drawings and RDKit's depiction (Compute2DCoords, hydrogens as given) "
              "of the same records, and the configurations RDKit reads back:\n");
  for (const auto &set : sets) {
    std::system((py + "/ormund_peer_read.py hydrogens '" + set.source + "' " + dir).c_str());
    std::printf("  %s:\n", set.what);
    for (const auto &v : variants) {
      std::string in = dir + "/" + v.file + ".sdf", out = dir + "/out_" + v.file + ".sdf";
      int code = RunOrmund(in, out);
      std::printf("   %s (Ormund exit code %d):\n", v.what, code);
      std::string plain = std::string(v.file) == "plain" ? "" : " '" + dir + "/out_plain.sdf'";
      Print(py + "/ormund_depiction_peer.py summary '" + in + "' '" + out + "'" + plain);
      Print(py + "/ormund_peer_read.py stereo '" + in + "' '" + out + "'");
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace

// With the argument "speed" only the speed ratios against RDKit are
// measured, with "hydrogens" only the drawings of molecules with explicit
// hydrogens.
int main(int argc, char *argv[])
{
  if (argc > 1 && std::string(argv[1]) == "speed") {
    Speed();
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "hydrogens") {
    Hydrogens();
    return 0;
  }
  const char *path = ORMUND_BENCH_DATA "/real_molecules.sdf";
  FILE *fp = fopen(path, "r");
  if (fp == nullptr) {
    fprintf(stderr, "ormund_bench: can't open %s\n", path);
    return 1;
  }
  fclose(fp);
  std::vector<CTBlk *> entries = ReadAll(path);

  const int rounds = 20;
  int refused = 0;
  int repairedBefore = RepairedLayouts();
  CTBlk *work = InitCTBlk();
  std::vector<double> each(entries.size(), 0.0);
  auto t0 = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; round++)
    for (size_t e = 0; e < entries.size(); e++) {
      const CTBlk *ct = entries[e];
      auto te = std::chrono::steady_clock::now();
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
      each[e] += std::chrono::duration<double>(std::chrono::steady_clock::now() - te).count() * 1e6 / rounds;
    }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  FreeCTBlk(work);
  size_t n = entries.size();
  printf("ormund_bench: %zu entries x %d rounds, %.1f us per entry (layout incl. overlap repair); "
         "%d refused, %d repaired per round\n",
         n, rounds, seconds * 1e6 / (double)(n * rounds), refused, (RepairedLayouts() - repairedBefore) / rounds);
  std::vector<size_t> order(n);
  for (size_t e = 0; e < n; e++) order[e] = e;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return each[a] > each[b]; });
  if (n > 0) {
    std::vector<double> sorted(each);
    std::sort(sorted.begin(), sorted.end());
    printf("  median %.0f us, 90th percentile %.0f us; slowest:", sorted[n / 2], sorted[n * 9 / 10]);
    for (size_t k = 0; k < 5 && k < n; k++) printf(" %s %.0f us%s", entries[order[k]]->name, each[order[k]], k + 1 < 5 ? "," : "\n");
  }
  for (CTBlk *ct : entries) FreeCTBlk(ct);
  PeerRead();
  StereoRead();
  Depictions(RdkitInstalled());
  Hydrogens();
  Speed();
  return 0;
}
