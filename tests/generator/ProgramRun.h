// Test helpers that run the quorvane4 program itself in a folder of its own
// and write the small molfiles its data files name.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// Runs quorvane4 in dir with the given arguments (standard input empty) and
// returns what it printed on both streams; exitCode receives its exit code.
// A run that hangs is stopped after two minutes (exit code 124).
inline std::string RunQuorvane(const std::string& dir, const std::string& args, int* exitCode = nullptr) {
    std::string command = "cd '" + dir + "' && timeout 120 '" QV_BINARY "' " + args + " < /dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    size_t n;
    while (pipe != nullptr && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int status = pipe != nullptr ? pclose(pipe) : -1;
    if (exitCode != nullptr) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// A molfile of the given atoms (no hydrogen counts) and bonds (0-based
// atoms, order), every coordinate zero.
inline std::string HeavyAtomMolfile(const std::vector<std::string>& elements,
                                    const std::vector<std::tuple<int, int, int>>& bonds = {}) {
    std::ostringstream out;
    char line[100];
    out << "fragments\n  test\n\n";
    std::snprintf(line, sizeof line, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", elements.size(), bonds.size());
    out << line;
    for (const auto& e : elements) {
        std::snprintf(line, sizeof line, "    0.0000    0.0000    0.0000 %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n",
                      e.c_str());
        out << line;
    }
    for (auto [a, b, o] : bonds) {
        std::snprintf(line, sizeof line, "%3d%3d%3d  0\n", a + 1, b + 1, o);
        out << line;
    }
    out << "M  END\n";
    return out.str();
}
