// The group part of the 3D benchmark: the bond angles and lengths of
// common groups (sulfonyl, sulfoxide and divalent sulfur, carbonyl, N-O,
// N-tert-butyl and N-isopropyl, lactam and beta-lactam nitrogens) in the
// molecules Tavrel builds, against the MMFF94 minimum that the force field
// reaches from Tavrel's own coordinates. Five sets: the group panel
// (tests/data/coord3d/groups), the drug-like molecules of the benchmark,
// the outside set ClinTox (bench/data/outside), and the builder and
// perception fixtures of the tests. On the panel and the outside set every
// angle of Tavrel's more than 20 degrees off the minimum is listed (of
// ETKDG's, their number). Each molecule is
// built once at the default settings with hydrogens through the library's
// whole job in server mode; the records go to one SD file per set, which
// tavrel_groups.py measures with Debian's python3-rdkit. On the group
// panel and the drug-like molecules RDKit's ETKDG embedding is measured
// the same way against its own MMFF94 minimum.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CentralControl.h"
#include "DrawnGeometry.h"
#include "ServerJob.h"

namespace {

using namespace tavrel_test;

struct GroupSet {
  const char *title;
  std::string drawings;
  bool peer;      // measure ETKDG too
  bool outliers;  // list the angles more than 20 degrees off
};

std::string WholeFile(const std::string &path)
{
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int RunGroupBenchmark()
{
  if (std::system("/usr/bin/python3 -c 'import rdkit' >/dev/null 2>&1") != 0) {
    std::printf("\ntavrel_bench: group geometry needs RDKit's MMFF94 (Debian package python3-rdkit): not measured\n");
    return 0;
  }
  const GroupSet sets[] = {
      {"group panel (tests/data/coord3d/groups)", TAVREL_TEST_DATA "/groups/groups_2d.sdf", true, true},
      {"drug-like molecules (bench/data/coord3d)", TAVREL_BENCH_DATA "/molecules_2d.sdf", true, false},
      {"outside set ClinTox (bench/data/outside)", TAVREL_OUTSIDE_DATA "/clintox_2d.sdf", true, true},
      {"builder fixture (tests/data/coord3d/builder)", TAVREL_TEST_DATA "/builder/molecules_2d.sdf", false, false},
      {"perception fixture (tests/data/coord3d/perception)", TAVREL_TEST_DATA "/perception/real_molecules_2d.sdf",
       false, false},
  };
  char dir[] = "/tmp/tavrel_groups_XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  const std::string in = std::string(dir) + "/in.mol", out = std::string(dir) + "/out.sdf",
                    built = std::string(dir) + "/built.sdf";
  tavrel::TavrelJob job;  // one job at a time, as the host's library runs them
  std::printf(
      "\ntavrel_bench: geometry of common groups, one conformation each at the default settings, against the MMFF94 "
      "minimum reached from the builder's own coordinates;\n"
      "  per group the number of matches, the median and the largest difference (degrees or Angstrom; the largest "
      "with its sign, built minus minimum, and its molecule)\n");
  for (const GroupSet &set : sets) {
    std::vector<std::string> entries = SplitEntries(WholeFile(set.drawings));
    std::ofstream records(built);
    int written = 0;
    for (const std::string &entry : entries) {
      std::ofstream(in) << entry;
      RunServerJob(job, in, out, tavrel::INPUT_MOLFILE, tavrel::OUTPUT_V2000, 1, 1);
      if (job.fragAndConf > 0) {
        records << WholeFile(out);
        written++;
      }
    }
    records.close();
    std::printf("\n  %s: %zu molecules, %d built\n", set.title, entries.size(), written);
    std::fflush(stdout);
    std::string command = "/usr/bin/python3 " TAVREL_BENCH_SCRIPTS "/tavrel_groups.py " + set.drawings + " " + built +
                          (set.peer ? " etkdg" : "") + (set.outliers ? " outliers=20" : "");
    if (std::system(command.c_str()) != 0) std::printf("  (the measurement failed)\n");
    std::fflush(stdout);
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::remove(built.c_str());
  rmdir(dir);
  return 0;
}
