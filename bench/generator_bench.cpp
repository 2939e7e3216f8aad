// Runs quorvane4 on a fixed panel of formulas and prints, for each, the
// structures written, the wall time, structures per second and the peak
// resident memory of the run.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string Molfile(const std::vector<std::pair<std::string, int>>& heavy) {
    int n = 0;
    for (auto& e : heavy) n += e.second;
    std::ostringstream out;
    out << "bench\n  quorvane4 bench\n\n";
    char line[100];
    std::snprintf(line, sizeof line, "%3d  0  0  0  0  0  0  0  0  0999 V2000\n", n);
    out << line;
    for (auto& [symbol, count] : heavy)
        for (int i = 0; i < count; ++i) {
            std::snprintf(line, sizeof line, "    0.0000    0.0000    0.0000 %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n",
                          symbol.c_str());
            out << line;
        }
    out << "M  END\n";
    return out.str();
}

struct Result {
    long structures = -1;
    double seconds = 0;
    long peakKiB = 0;
};

Result Run(const std::string& dir) {
    std::string out = dir + "/stdout.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string data = dir + "/run.dat", sd = dir + "/out.sd";
    std::vector<char*> argv = {const_cast<char*>(QV_BINARY), data.data(), sd.data(), nullptr};
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    Result r;
    if (posix_spawn(&pid, QV_BINARY, &actions, nullptr, argv.data(), environ) != 0) return r;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakKiB = usage.ru_maxrss;
    std::ifstream text(out);
    std::stringstream all;
    all << text.rdbuf();
    std::smatch m;
    std::string s = all.str();
    if (std::regex_search(s, m, std::regex("Number of structures: (\\d+)"))) r.structures = std::stol(m[1]);
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    // The data file needs a count or a blank after every element symbol.
    struct Case {
        const char* formula;
        std::vector<std::pair<std::string, int>> heavy;
        const char* dataFormula;
    };
    std::vector<Case> panel = {
        {"C10H16", {{"C", 10}}, "C10H16"},
        {"C7H8", {{"C", 7}}, "C7H8"},
        {"C6H13NO", {{"C", 6}, {"N", 1}, {"O", 1}}, "C6H13N1O1"},
        {"C8H10", {{"C", 8}}, "C8H10"},
        {"C8H8O2", {{"C", 8}, {"O", 2}}, "C8H8O2"},
        {"C7H7NO2", {{"C", 7}, {"N", 1}, {"O", 2}}, "C7H7N1O2"},
    };
    // "quick" runs the small part of the panel only; "long" adds C7H7NO2,
    // which takes over half a minute.
    std::string mode = argc > 1 ? argv[1] : "";
    bool quick = mode == "quick", withLong = mode == "long";
    std::string root = std::filesystem::temp_directory_path() / ("qv_bench_" + std::to_string(getpid()));
    std::printf("%-10s %12s %10s %14s %12s\n", "formula", "structures", "seconds", "structures/s", "peak MiB");
    for (const Case& c : panel) {
        std::string formula = c.formula;
        if (quick && formula == "C8H8O2") continue;
        if (!withLong && formula == "C7H7NO2") continue;
        std::string dir = root + "/" + c.formula;
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/frag.mol") << Molfile(c.heavy);
        std::ofstream(dir + "/run.dat") << "Molecular formula: " << c.dataFormula << "\nFragments: " << dir << "/frag.mol\n";
        Result r = Run(dir);
        std::printf("%-10s %12ld %10.2f %14.0f %12.1f\n", c.formula, r.structures, r.seconds,
                    r.seconds > 0 ? r.structures / r.seconds : 0.0, r.peakKiB / 1024.0);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(root);
    return 0;
}
