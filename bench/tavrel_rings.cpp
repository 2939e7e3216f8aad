// The ring panels of the 3D benchmark, drawn in 2D with wedges, through the
// library's whole job in server mode: the ring panel (rings of 8 to 18
// atoms: cycloalkanes, ketones, lactones, lactams, crown ethers,
// cyclophanes, macrolide aglycones), one conformation each at the default
// settings, and the macrocycle panel (macrocyclic drugs and natural
// products), with one and with ten conformations. Per molecule the
// conformations written, the time (best of several runs), the largest
// difference of an angle between heavy atoms from the MMFF94 geometry of
// the panel and the closest heavy atoms three or more bonds apart (over all
// conformations), and whether the drawn centres and double bonds are kept.
// When Debian's python3-rdkit is installed, RDKit's ETKDG embeds the same
// drawings (as many conformers) and is measured the same way.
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

#include "DrawnGeometry.h"
#include "CentralControl.h"
#include "ServerJob.h"

namespace {

using namespace tavrel_test;

// One panel: its drawings and MMFF94 geometry, what it holds, the
// conformations wanted and the runs whose best time counts.
struct Panel {
  std::string drawings, geometry, title;
  int conformations, rounds;
};

std::string ReadWhole(const std::string &path)
{
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

double Quantile(std::vector<double> v, double p)
{
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  size_t k = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(k, v.size() - 1)];
}

struct Result {
  int written = 0;
  double ms = 0.0, angle = 0.0, closest = 0.0;
  std::string message;
};

// The first line of a status text: the message without its detail.
std::string FirstLine(const std::string &s) { return s.substr(0, s.find('\n')); }

}  // namespace

namespace {

int RunPanel(const Panel &panel)
{
  const std::string &drawings = panel.drawings, &geometry = panel.geometry;
  std::vector<std::string> entries = SplitEntries(ReadWhole(drawings));
  std::vector<WrittenMolecule> reference = ReadRecords(ReadWhole(geometry));
  if (entries.empty() || entries.size() != reference.size()) {
    std::fprintf(stderr, "tavrel_bench: can't read the panel %s\n", drawings.c_str());
    return 1;
  }
  char dir[] = "/tmp/tavrel_rings_XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  const std::string in = std::string(dir) + "/in.mol", out = std::string(dir) + "/out.sdf";
  std::vector<Result> results(entries.size());
  StereoTally stereo;
  tavrel::TavrelJob job;  // one job at a time, as the host's library runs them
  for (size_t e = 0; e < entries.size(); e++) {
    std::ofstream(in) << entries[e];
    Result &r = results[e];
    double best = 1e30;
    for (int round = 0; round < panel.rounds; round++) {
      auto t0 = std::chrono::steady_clock::now();
      r.message = RunServerJob(job, in, out, tavrel::INPUT_MOLFILE, tavrel::OUTPUT_V2000, 1, panel.conformations);
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    r.ms = best * 1e3;
    std::vector<WrittenMolecule> built = ReadRecords(ReadWhole(out));
    r.written = job.fragAndConf > 0 ? static_cast<int>(built.size()) : 0;
    if (r.written == 0) continue;
    r.closest = 1e9;
    for (const WrittenMolecule &m : built) {
      r.angle = std::max(r.angle, WorstAngleDeviation(m, reference[e]));
      r.closest = std::min(r.closest, ClosestHeavyPair(m));
      CompareStereo(ReadRecords(entries[e])[0], m, stereo);
    }
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  rmdir(dir);

  // The peer on the same drawings, when installed.
  std::map<std::string, std::vector<std::string>> peer;
  bool withPeer = std::system("/usr/bin/python3 -c 'import rdkit' >/dev/null 2>&1") == 0;
  if (withPeer) {
    std::string command = "/usr/bin/python3 " TAVREL_BENCH_SCRIPTS "/tavrel_rdkit_rings.py " + drawings + " " +
                          geometry + " " + std::to_string(panel.conformations);
    FILE *p = popen(command.c_str(), "r");
    char line[512];
    while (p != nullptr && std::fgets(line, sizeof line, p) != nullptr) {
      std::istringstream fields(line);
      std::vector<std::string> f;
      for (std::string w; fields >> w;) f.push_back(w);
      if (f.size() == 5) peer[f[0]] = f;
    }
    if (p != nullptr) pclose(p);
  }

  std::printf(
      "\ntavrel_bench: %s, %d conformation%s each at the default settings, best of %d runs%s;\n"
      "  worst angle: largest difference of an angle between heavy atoms from MMFF94 (degrees); closest: heavy "
      "atoms three or more bonds apart (Angstrom); over all conformations written\n",
      panel.title.c_str(), panel.conformations, panel.conformations > 1 ? "s" : "", panel.rounds,
      panel.conformations > 1 ? " (RDKit: one run)" : "");
  std::printf("  %-28s %7s %8s %7s %7s   %8s %8s %7s %7s\n", "molecule", "Tavrel", "ms", "angle", "closest",
              "RDKit", "ms", "angle", "closest");
  std::vector<double> times, peerTimes;
  std::map<std::string, int> failures;
  int written = 0, conformations = 0, peerEmbedded = 0, peerConformations = 0, beyond = 0, peerBeyond = 0;
  double worst = 0.0, closest = 1e9, peerWorst = 0.0, peerClosest = 1e9;
  for (size_t e = 0; e < entries.size(); e++) {
    const Result &r = results[e];
    const std::string &name = reference[e].name;
    times.push_back(r.ms);
    char tavrelPart[96], peerPart[64] = "";
    if (r.written > 0) {
      written++;
      conformations += r.written;
      worst = std::max(worst, r.angle);
      closest = std::min(closest, r.closest);
      beyond += r.angle > 10.0;
      std::snprintf(tavrelPart, sizeof tavrelPart, "%7d %8.2f %7.1f %7.2f", r.written, r.ms, r.angle, r.closest);
    } else {
      failures[FirstLine(r.message)]++;
      std::snprintf(tavrelPart, sizeof tavrelPart, "%7s %8.2f %7s %7s", "-", r.ms, "-", "-");
    }
    auto it = peer.find(name);
    if (it != peer.end()) {
      const std::vector<std::string> &f = it->second;
      peerTimes.push_back(std::atof(f[2].c_str()));
      int embedded = std::atoi(f[1].c_str());
      if (embedded > 0) {
        peerEmbedded++;
        peerConformations += embedded;
        double a = std::atof(f[3].c_str()), c = std::atof(f[4].c_str());
        peerWorst = std::max(peerWorst, a);
        peerClosest = std::min(peerClosest, c);
        peerBeyond += a > 10.0;
        std::snprintf(peerPart, sizeof peerPart, "%8d %8.2f %7.1f %7.2f", embedded, std::atof(f[2].c_str()), a, c);
      } else {
        std::snprintf(peerPart, sizeof peerPart, "%8s %8.2f %7s %7s", "-", std::atof(f[2].c_str()), "-", "-");
      }
    }
    std::printf("  %-28s %s   %s\n", name.c_str(), tavrelPart, peerPart);
  }
  std::printf(
      "  Tavrel: written %d of %zu (%d conformations), median %.2f ms, slowest %.2f ms; worst angle %.1f (%d "
      "molecules beyond 10), closest %.2f A; drawn centres kept %d of %d, drawn double bonds kept %d of %d\n",
      written, entries.size(), conformations, Quantile(times, 0.5), Quantile(times, 1.0), worst, beyond, closest,
      stereo.centresKept, stereo.centres, stereo.doublesKept, stereo.doubles);
  for (const auto &[message, count] : failures) std::printf("  not written %3d: %s\n", count, message.c_str());
  if (withPeer)
    std::printf(
        "  RDKit ETKDG: embedded %d of %zu (%d conformers), median %.2f ms, slowest %.2f ms; worst angle %.1f (%d "
        "molecules beyond 10), closest %.2f A\n",
        peerEmbedded, entries.size(), peerConformations, Quantile(peerTimes, 0.5), Quantile(peerTimes, 1.0),
        peerWorst, peerBeyond, peerClosest);
  else
    std::printf("  (RDKit not installed: no peer comparison; Debian package python3-rdkit)\n");
  return 0;
}

}  // namespace

int RunRingPanel()
{
  return RunPanel({TAVREL_RING_PANEL "/rings_2d.sdf", TAVREL_RING_PANEL "/rings_mmff.sdf",
                   "ring panel, 35 molecules with rings of 8 to 18 atoms (tests/data/coord3d/rings)", 1, 5});
}

int RunMacrocyclePanel()
{
  const std::string drawings = TAVREL_MACROCYCLE_PANEL "/macrocycles_2d.sdf",
                    geometry = TAVREL_MACROCYCLE_PANEL "/macrocycles_mmff.sdf";
  const std::string title = "macrocycle panel, 17 macrocyclic drugs and natural products (tests/data/macrocycles)";
  if (RunPanel({drawings, geometry, title, 1, 3}) != 0) return 1;
  return RunPanel({drawings, geometry, title, 10, 3});
}
