// Test helpers of the substructure and symmetry constraints: run quorvane4
// on a data file in a directory of its own, read the SD records it writes,
// and judge the structures independently of the generator (brute-force
// embeddings, automorphisms and canonical forms of small molecules).
#pragma once
#include "../ProgramRun.h"
#include "TestFiles.h"
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qvtest {

// A molecule without hydrogen atoms: element symbols, bonds with orders,
// hydrogens as the free valence (or, in a query, as the hydrogen field).
struct Mol {
    std::vector<std::string> symbols;
    std::vector<int> hField;  // molfile hydrogen field: 0 = not given, else hydrogens + 1
    struct Bond {
        int a, b, order;
    };
    std::vector<Bond> bonds;
    std::string text;  // the record as written

    int Size() const { return static_cast<int>(symbols.size()); }
    // order[a][b], 0 for no bond
    std::vector<std::vector<int>> Matrix() const {
        std::vector<std::vector<int>> m(symbols.size(), std::vector<int>(symbols.size(), 0));
        for (const Bond& b : bonds) m[b.a][b.b] = m[b.b][b.a] = b.order;
        return m;
    }
    int Valence(int i) const {
        const std::string& s = symbols[i];
        return s == "C" ? 4 : s == "N" ? 3 : s == "O" ? 2 : s == "S" ? 2 : 1;
    }
    int Hydrogens(int i) const {
        int sum = 0;
        for (const Bond& b : bonds)
            if (b.a == i || b.b == i) sum += b.order;
        return Valence(i) - sum;
    }
};

inline std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \r\n\t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \r\n\t");
    return s.substr(a, b - a + 1);
}

inline int Column3(const std::string& line, size_t col) {
    if (line.size() <= col) return 0;
    return std::atoi(line.substr(col, 3).c_str());
}

// One molfile (lines from the name line on) into a molecule.
inline Mol ParseMolLines(const std::vector<std::string>& lines) {
    Mol m;
    if (lines.size() < 4) return m;
    int atoms = Column3(lines[3], 0), bonds = Column3(lines[3], 3);
    for (int i = 0; i < atoms; ++i) {
        const std::string& l = lines.at(4 + i);
        m.symbols.push_back(Trim(l.substr(31, 3)));
        m.hField.push_back(l.size() >= 45 ? Column3(l, 42) : 0);
    }
    for (int i = 0; i < bonds; ++i) {
        const std::string& l = lines.at(4 + atoms + i);
        m.bonds.push_back({Column3(l, 0) - 1, Column3(l, 3) - 1, Column3(l, 6)});
    }
    return m;
}

using testfiles::ReadFile;
inline std::vector<std::string> SplitLines(const std::string& text) { return testfiles::Lines(text); }

inline Mol ReadMolFile(const std::string& path) { return ParseMolLines(SplitLines(ReadFile(path))); }

// Every record of an SD file.
inline std::vector<Mol> ParseSD(const std::string& text) {
    std::vector<Mol> mols;
    std::vector<std::string> record;
    std::string recordText;
    for (const std::string& l : SplitLines(text)) {
        if (l == "$$$$") {
            Mol m = ParseMolLines(record);
            m.text = recordText;
            mols.push_back(m);
            record.clear();
            recordText.clear();
        } else {
            record.push_back(l);
            recordText += l + "\n";
        }
    }
    return mols;
}

// A canonical form of a small molecule: the smallest adjacency text over
// all orderings that keep the atoms sorted by element.
inline std::string CanonicalForm(const Mol& m) {
    std::vector<int> order(m.Size());
    for (int i = 0; i < m.Size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return m.symbols[a] < m.symbols[b]; });
    auto matrix = m.Matrix();
    std::string best;
    // Permute within runs of one element only.
    std::function<void(size_t)> permute = [&](size_t from) {
        if (from == order.size()) {
            std::string s;
            for (int i : order) s += m.symbols[i] + ",";
            for (size_t i = 0; i < order.size(); ++i)
                for (size_t j = i + 1; j < order.size(); ++j) s += char('0' + matrix[order[i]][order[j]]);
            if (best.empty() || s < best) best = s;
            return;
        }
        size_t to = from;
        while (to < order.size() && m.symbols[order[to]] == m.symbols[order[from]]) ++to;
        std::sort(order.begin() + from, order.begin() + to);
        do permute(to);
        while (std::next_permutation(order.begin() + from, order.begin() + to));
    };
    permute(0);
    return best;
}

// Distinct places (sets of target bonds) where the query occurs: atoms of
// equal element (a query hydrogen field asks for at least that many
// hydrogens), every query bond on a target bond of the same order.
inline int CountEmbeddings(const Mol& query, const Mol& target) {
    if (query.bonds.empty()) return 0;
    std::map<std::pair<int, int>, int> bondIndex;
    for (size_t i = 0; i < target.bonds.size(); ++i) {
        bondIndex[{target.bonds[i].a, target.bonds[i].b}] = static_cast<int>(i);
        bondIndex[{target.bonds[i].b, target.bonds[i].a}] = static_cast<int>(i);
    }
    std::set<std::vector<int>> places;
    std::vector<int> map(query.Size(), -1);
    std::vector<bool> used(target.Size(), false);
    std::function<void(int)> extend = [&](int q) {
        if (q == query.Size()) {
            std::vector<int> place;
            for (const Mol::Bond& b : query.bonds) {
                auto it = bondIndex.find({map[b.a], map[b.b]});
                if (it == bondIndex.end() || target.bonds[it->second].order != b.order) return;
                place.push_back(it->second);
            }
            std::sort(place.begin(), place.end());
            places.insert(place);
            return;
        }
        for (int t = 0; t < target.Size(); ++t) {
            if (used[t] || target.symbols[t] != query.symbols[q]) continue;
            if (query.hField[q] > 0 && target.Hydrogens(t) < query.hField[q] - 1) continue;
            used[t] = true;
            map[q] = t;
            extend(q + 1);
            used[t] = false;
        }
    };
    extend(0);
    return static_cast<int>(places.size());
}

// The orbit of every atom under the automorphisms of the molecule (bond
// orders kept), found by trying every element-preserving mapping: atoms
// with the same value are exchanged by some automorphism.
inline std::vector<int> AtomOrbits(const Mol& m) {
    const int n = m.Size();
    auto matrix = m.Matrix();
    std::vector<int> orbit(n);
    for (int i = 0; i < n; ++i) orbit[i] = i;
    std::function<int(int)> find = [&](int x) { return orbit[x] == x ? x : orbit[x] = find(orbit[x]); };
    std::vector<int> image(n, -1);
    std::vector<bool> used(n, false);
    std::function<void(int)> extend = [&](int a) {
        if (a == n) {
            for (int i = 0; i < n; ++i) orbit[find(i)] = find(image[i]);
            return;
        }
        for (int t = 0; t < n; ++t) {
            if (used[t] || m.symbols[t] != m.symbols[a]) continue;
            bool fits = true;
            for (int b = 0; b < a && fits; ++b) fits = matrix[a][b] == matrix[t][image[b]];
            if (!fits) continue;
            used[t] = true;
            image[a] = t;
            extend(a + 1);
            used[t] = false;
        }
    };
    extend(0);
    std::vector<int> result(n);
    for (int i = 0; i < n; ++i) result[i] = find(i);
    return result;
}

// Classes of carbon atoms under the automorphisms of the molecule.
inline int CarbonOrbits(const Mol& m) {
    std::vector<int> orbit = AtomOrbits(m);
    std::set<int> classes;
    for (int i = 0; i < m.Size(); ++i)
        if (m.symbols[i] == "C") classes.insert(orbit[i]);
    return static_cast<int>(classes.size());
}

// Geminal methyl groups on a carbon double bonded to a carbon whose two
// other substituents differ stand one cis, one trans to the larger one:
// they are not equivalent although the constitution exchanges them. Each
// such pair is one class more than the automorphisms give.
inline int DiastereotopicMethylPairs(const Mol& m) {
    auto matrix = m.Matrix();
    std::vector<int> orbit = AtomOrbits(m);
    auto isMethyl = [&](int a) { return m.symbols[a] == "C" && m.Hydrogens(a) == 3; };
    int pairs = 0;
    for (int b = 0; b < m.Size(); ++b) {
        if (m.symbols[b] != "C") continue;
        std::vector<int> methyls;
        int d = -1;
        for (int n = 0; n < m.Size(); ++n) {
            if (matrix[b][n] == 1 && isMethyl(n)) methyls.push_back(n);
            if (matrix[b][n] == 2 && m.symbols[n] == "C") d = n;
        }
        if (methyls.size() != 2 || d == -1) continue;
        // The other two substituents of d as orbits, a hydrogen as -1.
        std::vector<int> others;
        for (int n = 0; n < m.Size(); ++n)
            if (n != b && matrix[d][n]) others.push_back(orbit[n]);
        while (others.size() < 2) others.push_back(-1);
        if (others[0] != others[1]) ++pairs;
    }
    return pairs;
}

// A directory of its own for one test (tests run in parallel processes).
inline std::string TestDir(const std::string& name) {
    std::string dir = testfiles::TestTempDir() + "qv_substr_sym_" + std::to_string(getpid()) + "_" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A fragments molfile of unconnected atoms.
inline std::string AtomsMolfile(const std::vector<std::string>& symbols) { return HeavyAtomMolfile(symbols); }

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and error
    std::string sd;      // the output SD file
};

// Runs quorvane4 in dir on the data file text; the output goes to out.sd.
inline RunResult RunDataFile(const std::string& dir, const std::string& data, const std::string& out = "out.sd") {
    WriteFile(dir + "/run.dat", data);
    std::filesystem::remove(dir + "/" + out);
    RunResult r;
    r.output = ::RunQuorvane(dir, "run.dat '" + out + "'", &r.exitCode);
    r.sd = ReadFile(dir + "/" + out);
    // Under the sanitizers a report in the program fails the test, whatever
    // exit code the test expects.
    if (r.output.find("Sanitizer") != std::string::npos || r.output.find("runtime error:") != std::string::npos)
        ADD_FAILURE() << "sanitizer report from quorvane4:\n" << r.output;
    return r;
}

// The "Number of structures: N" of the totals line, or -1.
inline long ReportedStructures(const std::string& output) {
    const std::string key = "Number of structures: ";
    size_t at = output.rfind(key);
    return at == std::string::npos ? -1 : std::atol(output.c_str() + at + key.size());
}

}  // namespace qvtest
