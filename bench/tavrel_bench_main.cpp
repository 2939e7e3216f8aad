// 3D coordinates of drug-like molecules drawn in 2D with wedges, one
// conformation each, through the library's whole job in server mode, for
// three sets: the drug-like set with stereocentres and its epimers
// (bench/data/coord3d), the drug-like panel of 356 well-known drugs
// (tests/data/coord3d/drugs) and the outside set, 1,386 molecules of
// ClinTox (bench/data/outside). Per set: molecules written, failures by
// message, median and 95th percentile time per molecule, peak memory, and
// the quality of the written geometry (drawn centres and double bonds kept,
// closest contact between atoms, and between heavy atoms, more than three
// bonds apart). When Debian's
// python3-rdkit is installed, RDKit's ETKDG embedding runs on the same
// molecules and the ratio of the medians is printed. Then the ring panel (rings of 8 to 18
// atoms against their MMFF94 geometry, tavrel_rings.cpp), the macrocycle
// panel with one and ten conformations (the same file) and the
// conformations of ligands of crystal structures against their
// experimental coordinates (tavrel_conformers.cpp), the geometry of
// common groups against the MMFF94 minimum reached from the built
// coordinates (tavrel_groups.cpp), what RDKit and Open Babel read of
// the console program's output (tavrel_peer_read.cpp), and the
// configurations it keeps of input given in 3D without marks, of medium
// rings and of reordered lines (tavrel_configurations.cpp).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CentralControl.h"
#include "DrawnGeometry.h"
#include "ServerJob.h"

int RunRingPanel();           // tavrel_rings.cpp
int RunMacrocyclePanel();     // tavrel_rings.cpp
int RunConformerBenchmark();  // tavrel_conformers.cpp
int RunGroupBenchmark();      // tavrel_groups.cpp
int RunPeerReading();         // tavrel_peer_read.cpp
int RunConfigurationPanels(); // tavrel_configurations.cpp

namespace {

using namespace tavrel_test;

double Percentile(std::vector<double> v, double p)
{
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  size_t k = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(k, v.size() - 1)];
}

// The first line of a status text: the message without its detail.
std::string Headline(const char *status)
{
  std::string s = status;
  size_t end = s.find('\n');
  return end == std::string::npos ? s : s.substr(0, end);
}

// One conformation of each drawing of an SD file through the library's
// whole job, as the host runs it: molecules written, failures by message,
// time, peak memory, the geometry of what was written, and RDKit's ETKDG on
// the same drawings when it is installed. 0, or 1 when the file is missing.
int RunDrawnPanel(const std::string &data, const char *title)
{
  std::ifstream file(data);
  if (!file) {
    std::fprintf(stderr, "tavrel_bench: can't open %s\n", data.c_str());
    return 1;
  }
  std::stringstream whole;
  whole << file.rdbuf();
  std::vector<std::string> entries = SplitEntries(whole.str());

  char dir[] = "/tmp/tavrel_bench_XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  const std::string in = std::string(dir) + "/in.mol", out = std::string(dir) + "/out.sdf";
  const int rounds = 5;
  std::vector<double> times;
  std::map<std::string, int> failures;
  StereoTally stereo;
  double closest = 1e9;       // closest atoms more than three bonds apart
  double closestHeavy = 1e9;  // closest heavy atoms more than three bonds apart
  int written = 0;
  tavrel::TavrelJob job;  // one job at a time, as the host's library runs them
  for (const std::string &entry : entries) {
    std::ofstream(in) << entry;
    double best = 1e30;
    for (int round = 0; round < rounds; round++) {
      auto t0 = std::chrono::steady_clock::now();
      RunServerJob(job, in, out, tavrel::INPUT_MOLFILE, tavrel::OUTPUT_V2000, 1, 1);
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    times.push_back(best);
    if (job.fragAndConf > 0) {
      written++;
      std::ifstream result(out);
      std::stringstream text;
      text << result.rdbuf();
      std::vector<WrittenMolecule> built = ReadRecords(text.str());
      if (!built.empty()) {
        CompareStereo(ReadRecords(entry)[0], built[0], stereo);
        closest = std::min(closest, ClosestDistantPair(built[0]));
        closestHeavy = std::min(closestHeavy, ClosestDistantHeavyPair(built[0]));
      }
    } else {
      failures[Headline(job.reporter.status)]++;
    }
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  rmdir(dir);

  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  double median = Percentile(times, 0.5), p95 = Percentile(times, 0.95);
  std::printf("tavrel_bench: %zu %s, one conformation each at the default settings, best of %d runs\n",
              entries.size(), title, rounds);
  std::printf("  written %d of %zu\n", written, entries.size());
  for (const auto &[message, count] : failures) std::printf("  not written %3d: %s\n", count, message.c_str());
  std::printf("  time per molecule: median %.3f ms, 95th percentile %.3f ms (read, perceive, build, write)\n",
              median * 1e3, p95 * 1e3);
  std::printf("  peak memory %ld kB\n", usage.ru_maxrss);
  std::printf("  geometry: drawn centres kept %d of %d, drawn double bonds kept %d of %d, "
              "closest atoms more than three bonds apart %.2f A, heavy atoms %.2f A\n",
              stereo.centresKept, stereo.centres, stereo.doublesKept, stereo.doubles, closest, closestHeavy);

  // The peer, when Debian's RDKit is installed: the same molecules through
  // ETKDG (reading, hydrogens, embedding), its median time per molecule.
  if (std::system("/usr/bin/python3 -c 'import rdkit' >/dev/null 2>&1") == 0) {
    std::string command = "/usr/bin/python3 " TAVREL_BENCH_SCRIPTS "/tavrel_rdkit_peer.py " + data;
    FILE *peer = popen(command.c_str(), "r");
    char line[512];
    double peerMedian = 0.0;
    while (peer != nullptr && std::fgets(line, sizeof line, peer) != nullptr) {
      std::printf("  %s", line);
      std::sscanf(line, "rdkit etkdg: median %lf", &peerMedian);
    }
    if (peer != nullptr) pclose(peer);
    if (peerMedian > 0.0 && median > 0.0)
      std::printf("  ratio: RDKit ETKDG median / Tavrel median = %.1f\n", peerMedian / (median * 1e3));
  } else {
    std::printf("  (RDKit not installed: no peer comparison; Debian package python3-rdkit)\n");
  }
  return 0;
}

}  // namespace

int main()
{
  if (RunDrawnPanel(TAVREL_BENCH_DATA "/molecules_2d.sdf", "drug-like molecules (rings, stereocentres)") != 0) return 1;
  if (RunDrawnPanel(TAVREL_DRUG_PANEL "/drugs_2d.sdf", "drugs of the drug-like panel (tests/data/coord3d/drugs)") != 0)
    return 1;
  if (RunDrawnPanel(TAVREL_OUTSIDE_DATA "/clintox_2d.sdf", "molecules of the outside set ClinTox (bench/data/outside)") !=
      0)
    return 1;
  if (RunRingPanel() != 0) return 1;
  if (RunMacrocyclePanel() != 0) return 1;
  if (RunPeerReading() != 0) return 1;
  if (RunConfigurationPanels() != 0) return 1;
  if (RunConformerBenchmark() != 0) return 1;
  return RunGroupBenchmark();
}
