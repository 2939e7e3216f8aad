// End-to-end checks of the atom constraints: runs quorvane4 with and without
// a constraint, reads both SD files, and compares the constrained output with
// the unconstrained structures that have the property, computed here.
#pragma once
#include "../ProgramRun.h"
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "TestFiles.h"

namespace atomrun {

// A structure as written: heavy atoms and the bond order of every pair.
struct Mol {
    std::vector<std::string> el;
    std::vector<std::vector<int>> ord;
    int Size() const { return static_cast<int>(el.size()); }
    int Valence(int x) const {
        const std::string& e = el[x];
        return e == "C" ? 4 : e == "N" ? 3 : e == "O" ? 2 : e == "S" ? 2 : 1;
    }
    int OrderSum(int x) const { return std::accumulate(ord[x].begin(), ord[x].end(), 0); }
    int H(int x) const { return Valence(x) - OrderSum(x); }
    int Sp(int x) const {
        int sp = 3;
        for (int o : ord[x])
            if (o > 1) sp -= o - 1;
        return sp;
    }
    std::vector<int> Neighbours(int x) const {
        std::vector<int> n;
        for (int y = 0; y < Size(); ++y)
            if (ord[x][y] > 0) n.push_back(y);
        return n;
    }
};

// The input: heavy atoms and bonds (0-based atoms).
struct Input {
    std::vector<std::string> el;
    std::vector<std::vector<int>> bonds;  // {a, b, order}
    std::vector<int> hydrogens;           // hydrogen atoms written for each atom
};

inline std::string MolText(const Input& in) {
    std::ostringstream s;
    s << "input\n  test\n\n";
    char line[128];
    std::snprintf(line, sizeof line, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", in.el.size(), in.bonds.size());
    s << line;
    for (size_t i = 0; i < in.el.size(); ++i) {
        const int h = i < in.hydrogens.size() && in.hydrogens[i] > 0 ? in.hydrogens[i] + 1 : 0;
        std::snprintf(line, sizeof line, "    0.0000    0.0000    0.0000 %-3s 0  0  0%3d  0  0  0  0  0  0  0  0\n",
                      in.el[i].c_str(), h);
        s << line;
    }
    for (const auto& b : in.bonds) {
        std::snprintf(line, sizeof line, "%3d%3d%3d  0\n", b[0] + 1, b[1] + 1, b[2]);
        s << line;
    }
    s << "M  END\n";
    return s.str();
}

inline std::vector<Mol> ReadSD(const std::string& path) {
    std::ifstream f(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    std::vector<Mol> mols;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("V2000") == std::string::npos) continue;
        int n = std::stoi(lines[i].substr(0, 3)), m = std::stoi(lines[i].substr(3, 3));
        Mol mol;
        mol.ord.assign(n, std::vector<int>(n, 0));
        for (int a = 0; a < n; ++a) {
            std::istringstream s(lines[i + 1 + a].substr(31));
            std::string e;
            s >> e;
            mol.el.push_back(e);
        }
        for (int b = 0; b < m; ++b) {
            const std::string& l = lines[i + 1 + n + b];
            int x = std::stoi(l.substr(0, 3)) - 1, y = std::stoi(l.substr(3, 3)) - 1, o = std::stoi(l.substr(6, 3));
            mol.ord[x][y] = mol.ord[y][x] = o;
        }
        mols.push_back(mol);
    }
    return mols;
}

// Calls f(p) for every element-preserving map p of the atoms of `from` onto
// those of m (p[i] = atom of m that input atom i becomes).
inline void ForEachMap(const std::vector<std::string>& from, const Mol& m,
                       const std::function<bool(const std::vector<int>&)>& f) {
    std::vector<int> p(m.Size());
    std::iota(p.begin(), p.end(), 0);
    do {
        bool same = true;
        for (int i = 0; i < m.Size() && same; ++i) same = from[i] == m.el[p[i]];
        if (same && f(p)) return;
    } while (std::next_permutation(p.begin(), p.end()));
}

// The constitution: the least relabelled bond matrix over all maps.
inline std::string Canonical(const Mol& m) {
    std::vector<std::string> sorted = m.el;
    std::sort(sorted.begin(), sorted.end());
    std::string best;
    ForEachMap(sorted, m, [&](const std::vector<int>& p) {
        std::string s;
        for (int i = 0; i < m.Size(); ++i) s += sorted[i] + ",";
        for (int i = 0; i < m.Size(); ++i)
            for (int j = i + 1; j < m.Size(); ++j) s += static_cast<char>('0' + m.ord[p[i]][p[j]]);
        if (best.empty() || s < best) best = s;
        return false;
    });
    return best;
}

// A property of a structure given where every input atom went.
using Property = std::function<bool(const Mol&, const std::vector<int>& at)>;

// Some placement of the input in m (input bonds present with at least their
// order) has the property.
inline bool SomePlacementHas(const Input& in, const Mol& m, const Property& has) {
    bool found = false;
    ForEachMap(in.el, m, [&](const std::vector<int>& p) {
        for (const auto& b : in.bonds)
            if (m.ord[p[b[0]]][p[b[1]]] < b[2]) return false;
        for (size_t i = 0; i < in.hydrogens.size(); ++i)
            if (m.H(p[i]) < in.hydrogens[i]) return false;
        found = has(m, p);
        return found;
    });
    return found;
}

struct RunOutput {
    std::vector<Mol> mols;
    std::string console;
};

inline RunOutput Run(const std::string& dir, const std::string& formula, const Input& in, const std::string& lines) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/frag.mol") << MolText(in);
    std::ofstream(dir + "/run.dat") << "Molecular formula: " << formula << "\nFragments: frag.mol\n" << lines << "\n";
    RunOutput r;
    r.console = RunQuorvane(dir, "run.dat out.sd");
    r.mols = ReadSD(dir + "/out.sd");
    return r;
}

inline std::string TestDir(const std::string& name) {
    std::string dir = testfiles::TestTempDir() + "qv_atomrun_" + std::to_string(getpid()) + "_" + name;
    std::filesystem::remove_all(dir);
    return dir;
}

// Runs without and with the constraint lines and requires that the
// constrained run writes each structure with the property exactly once, and
// that each record has it at the input atoms as numbered in the record.
inline void ExpectExactly(const std::string& name, const std::string& formula, const Input& in,
                          const std::string& lines, const Property& has, size_t expectedCount = SIZE_MAX) {
    SCOPED_TRACE(name + ": " + lines);
    RunOutput all = Run(TestDir(name + "_all"), formula, in, "");
    RunOutput some = Run(TestDir(name + "_some"), formula, in, lines);
    ASSERT_FALSE(all.mols.empty()) << all.console;
    std::set<std::string> expected, got;
    for (const Mol& m : all.mols)
        if (SomePlacementHas(in, m, has)) expected.insert(Canonical(m));
    std::vector<int> identity(in.el.size());
    std::iota(identity.begin(), identity.end(), 0);
    for (const Mol& m : some.mols) {
        EXPECT_TRUE(has(m, identity)) << "a written structure lacks the property";
        got.insert(Canonical(m));
    }
    EXPECT_EQ(got.size(), some.mols.size()) << "a structure was written twice";
    EXPECT_EQ(got, expected) << some.console;
    if (expectedCount != SIZE_MAX) {
        EXPECT_EQ(got.size(), expectedCount);
    }
}

inline Input Atoms(const std::string& symbols) {
    Input in;
    std::istringstream s(symbols);
    for (std::string e; s >> e;) in.el.push_back(e);
    return in;
}

}  // namespace atomrun
