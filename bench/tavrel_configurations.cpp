// Configurations the input states without wedges or parities, as RDKit
// reads them back from the console program's plain run: the outside set
// given in 3D without marks, with and without hydrogens, the medium-ring
// panel of E and Z double bonds drawn and in 3D, and a hydrazone in many
// orders of its bond lines (tavrel_configurations.py). Skipped without
// Debian's python3-rdkit.
#include <cstdio>
#include <cstdlib>
#include <string>

int RunConfigurationPanels()
{
  if (std::system("/usr/bin/python3 -c 'import rdkit' >/dev/null 2>&1") != 0) {
    std::printf("\ntavrel_bench: (RDKit not installed: no configuration panels; Debian package python3-rdkit)\n");
    return 0;
  }
  const std::string command = "/usr/bin/python3 " TAVREL_BENCH_SCRIPTS "/tavrel_configurations.py '" TAVREL_CONSOLE
                              "' '" TAVREL_OUTSIDE_DATA "/clintox_2d.sdf' '" TAVREL_BENCH_DATA
                              "/medium_rings.smi' '" TAVREL_TEST_DATA "/configurations/hydrazone_3d.sdf'";
  std::printf("\n");
  std::fflush(stdout);
  FILE *panels = popen(command.c_str(), "r");
  if (panels == nullptr) return 1;
  char line[1024];
  while (std::fgets(line, sizeof line, panels) != nullptr) std::fputs(line, stdout);
  return pclose(panels) == 0 ? 0 : 1;
}
