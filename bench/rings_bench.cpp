// Timing of generation runs with ring constraints on polycyclic formulas:
// each case runs quorvane4 once and reports the structures written and the
// wall time.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Carbons(int n) {
    char line[96];
    std::string s = "fragments\n  bench\n\n";
    std::snprintf(line, sizeof line, "%3d  0  0  0  0  0  0  0  0  0999 V2000\n", n);
    s += line;
    for (int i = 0; i < n; ++i) s += "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n";
    return s + "M  END\n";
}

int CountRecords(const std::string& path) {
    std::ifstream in(path);
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l.rfind("$$$$", 0) == 0;
    return n;
}

void Case(const char* name, int carbons, const std::string& lines) {
    std::string dir = (std::filesystem::temp_directory_path() / ("qv_rings_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/frag.mol") << Carbons(carbons);
    std::ofstream(dir + "/run.dat") << lines << "Fragments: frag.mol\n";
    std::string command = "cd '" + dir + "' && '" QV_BINARY "' run.dat out.sd < /dev/null > /dev/null 2>&1";
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(command.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-40s %8d structures %9.3f s%s\n", name, CountRecords(dir + "/out.sd"), seconds,
                rc == 0 ? "" : "  (run failed)");
    std::filesystem::remove_all(dir);
}

}  // namespace

int main() {
    std::printf("rings_bench: quorvane4 runs with ring constraints\n");
    Case("C10H16 unconstrained", 10, "Molecular formula: C10H16\n");
    Case("C10H16 Cycles MIN:3", 10, "Molecular formula: C10H16\nCycles: MIN: 3\n");
    Case("C10H16 CSizes 5-6 MIN:2", 10, "Molecular formula: C10H16\nCSizes: MINSIZE: 5, MAXSIZE: 6, MIN: 2\n");
    Case("C10H16 Strain 1 to 7", 10,
         "Molecular formula: C10H16\nStrain 1\nStrain 2\nStrain 3\nStrain 4\nStrain 5\nStrain 6\nStrain 7\n");
    Case("C8H8 Cycles MIN:4", 8, "Molecular formula: C8H8\nCycles: MIN: 4\n");
    Case("C8H6 Cycles MIN:5", 8, "Molecular formula: C8H6\nCycles: MIN: 5\n");
    return 0;
}
