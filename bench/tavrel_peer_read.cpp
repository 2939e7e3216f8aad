// What two common toolkits read of Tavrel's plain run (`Tavrel in.sdf
// out.sdf`) over sets of real records: the console program runs each set
// and tavrel_peer_read.py reads the records back with RDKit and, when it is
// installed, Open Babel. Skipped without Debian's python3-rdkit.
#include <cstdio>
#include <cstdlib>
#include <string>

int RunPeerReading()
{
  if (std::system("/usr/bin/python3 -c 'import rdkit' >/dev/null 2>&1") != 0) {
    std::printf("\ntavrel_bench: (RDKit not installed: no peer reading of the plain run; Debian package python3-rdkit)\n");
    return 0;
  }
  const std::string data = TAVREL_TEST_DATA_ROOT;
  const std::string command = "/usr/bin/python3 " TAVREL_BENCH_SCRIPTS "/tavrel_peer_read.py '" TAVREL_CONSOLE "' '" +
                              data + "/coord3d/perception/real_molecules_2d.sdf' '" + data +
                              "/coord2d/real_molecules.sdf' '" + data + "/macrocycles/macrocycles_2d.sdf' '" + data +
                              "/coord2d/toolkit_records.sdf' '" + data + "/coord3d/toolkit_radicals.sdf'";
  std::printf("\ntavrel_bench: what RDKit and Open Babel read of the plain run, over the real records of\n"
              "  tests/data/coord3d/perception/real_molecules_2d.sdf, tests/data/coord2d/real_molecules.sdf,\n"
              "  tests/data/macrocycles/macrocycles_2d.sdf, tests/data/coord2d/toolkit_records.sdf and\n"
              "  tests/data/coord3d/toolkit_radicals.sdf\n");
  std::fflush(stdout);
  FILE *peer = popen(command.c_str(), "r");
  if (peer == nullptr) return 1;
  char line[1024];
  while (std::fgets(line, sizeof line, peer) != nullptr) std::printf("  %s", line);
  return pclose(peer) == 0 ? 0 : 1;
}
