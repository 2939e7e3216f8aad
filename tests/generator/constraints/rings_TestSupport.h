// Test helpers of the ring and strain tests: running quorvane4 on a data
// file, reading its SD output, a canonical form by brute force, and the
// simple cycles of a small graph by exhaustive search.
#pragma once
#include "../ProgramRun.h"
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "TestFiles.h"

namespace rings_test {

struct Mol {
    std::vector<std::string> symbols;
    std::vector<std::vector<int>> order;  // bond order matrix, 0 = no bond
    int Size() const { return static_cast<int>(symbols.size()); }
};

// One simple cycle: its atoms and its bonds (as atom pairs i < j).
struct Ring {
    std::vector<int> atoms;
    std::set<std::pair<int, int>> bonds;
};

// Every simple cycle of the molecule's graph, each once.
inline std::vector<Ring> SimpleCycles(const std::vector<std::vector<int>>& order) {
    int n = static_cast<int>(order.size());
    std::vector<Ring> rings;
    std::set<std::set<std::pair<int, int>>> seen;
    std::vector<int> path;
    std::vector<bool> on(n, false);
    std::function<void(int, int)> walk = [&](int start, int v) {
        for (int w = 0; w < n; ++w) {
            if (order[v][w] == 0) continue;
            if (w == start && path.size() >= 3) {
                Ring r;
                r.atoms = path;
                for (size_t i = 0; i < path.size(); ++i) {
                    int x = path[i], y = path[(i + 1) % path.size()];
                    r.bonds.insert({std::min(x, y), std::max(x, y)});
                }
                if (seen.insert(r.bonds).second) rings.push_back(r);
            } else if (w > start && !on[w]) {
                on[w] = true;
                path.push_back(w);
                walk(start, w);
                path.pop_back();
                on[w] = false;
            }
        }
    };
    for (int s = 0; s < n; ++s) {
        path = {s};
        on[s] = true;
        walk(s, s);
        on[s] = false;
    }
    return rings;
}

inline int SharedBonds(const Ring& x, const Ring& y) {
    int k = 0;
    for (auto& b : x.bonds) k += static_cast<int>(y.bonds.count(b));
    return k;
}

// The sp state of an atom of valence 4 or less: 3 less one per extra bond unit.
inline int SpState(const Mol& m, int atom) {
    int s = 3;
    for (int o : m.order[atom])
        if (o > 1) s -= o - 1;
    return s;
}

inline std::string CanonicalForm(const Mol& m) {
    int n = m.Size();
    // Atoms are permuted only within classes of equal symbol, degree and
    // bond-order sum, which every isomorphism keeps.
    std::vector<std::tuple<std::string, int, int>> key(n);
    for (int i = 0; i < n; ++i) {
        int deg = 0, sum = 0;
        for (int o : m.order[i]) deg += o > 0, sum += o;
        key[i] = {m.symbols[i], deg, sum};
    }
    std::vector<int> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    std::sort(idx.begin(), idx.end(), [&](int a, int b) { return key[a] < key[b]; });
    std::vector<std::pair<int, int>> classes;
    for (int i = 0; i < n;) {
        int j = i;
        while (j < n && key[idx[j]] == key[idx[i]]) ++j;
        classes.push_back({i, j});
        i = j;
    }
    std::string best;
    std::function<void(size_t)> permute = [&](size_t c) {
        if (c == classes.size()) {
            std::string code;
            for (int i = 0; i < n; ++i) {
                code += m.symbols[idx[i]] + ":";
                for (int j = 0; j < n; ++j) code += static_cast<char>('0' + m.order[idx[i]][idx[j]]);
                code += ";";
            }
            if (best.empty() || code < best) best = code;
            return;
        }
        auto [lo, hi] = classes[c];
        std::sort(idx.begin() + lo, idx.begin() + hi);
        do permute(c + 1);
        while (std::next_permutation(idx.begin() + lo, idx.begin() + hi));
    };
    permute(0);
    return best;
}

inline std::vector<Mol> ReadSD(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    std::vector<Mol> mols;
    size_t at = 0;
    while (at + 3 < lines.size()) {
        const std::string& counts = lines[at + 3];
        int n = std::atoi(counts.substr(0, 3).c_str());
        int b = std::atoi(counts.substr(3, 3).c_str());
        Mol m;
        m.order.assign(n, std::vector<int>(n, 0));
        for (int i = 0; i < n; ++i) {
            std::istringstream t(lines[at + 4 + i]);
            std::string x, y, z, sym;
            t >> x >> y >> z >> sym;
            m.symbols.push_back(sym);
        }
        for (int i = 0; i < b; ++i) {
            const std::string& l = lines[at + 4 + n + i];
            int p = std::atoi(l.substr(0, 3).c_str()) - 1;
            int q = std::atoi(l.substr(3, 3).c_str()) - 1;
            int o = std::atoi(l.substr(6, 3).c_str());
            m.order[p][q] = m.order[q][p] = o;
        }
        // Hydrogens are implicit in the comparisons: keep the heavy atoms.
        std::vector<int> heavy;
        for (int i = 0; i < n; ++i)
            if (m.symbols[i] != "H") heavy.push_back(i);
        Mol h;
        for (int i : heavy) h.symbols.push_back(m.symbols[i]);
        h.order.assign(heavy.size(), std::vector<int>(heavy.size(), 0));
        for (size_t i = 0; i < heavy.size(); ++i)
            for (size_t j = 0; j < heavy.size(); ++j) h.order[i][j] = m.order[heavy[i]][heavy[j]];
        mols.push_back(h);
        at += 4 + n + b;
        while (at < lines.size() && lines[at] != "$$$$") ++at;
        ++at;
    }
    return mols;
}

// A molfile of the given atoms, without bonds.
inline std::string AtomsMolfile(const std::vector<std::string>& symbols) { return HeavyAtomMolfile(symbols); }

// Runs quorvane4 on the data lines (a "Fragments: frag.mol" line is added)
// in a fresh directory; returns the structures written, and the program's
// output in log. The run must end with exit code 0 when expectSuccess.
inline std::vector<Mol> RunGenerator(const std::string& tag, const std::string& dataLines, const std::string& molfile,
                            std::string* log = nullptr, bool expectSuccess = true) {
    static int counter = 0;
    std::string dir = testfiles::TestTempDir() + "qv_rings_" + std::to_string(getpid()) + "_" + tag + "_" +
                      std::to_string(++counter);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/frag.mol") << molfile;
    std::ofstream(dir + "/run.dat") << dataLines << "Fragments: frag.mol\n";
    int rc = -1;
    std::string output = ::RunQuorvane(dir, "run.dat out.sd", &rc);
    if (expectSuccess) {
        EXPECT_EQ(rc, 0) << tag << ": " << output;
    }
    if (log != nullptr) *log = output;
    std::vector<Mol> mols = ReadSD(dir + "/out.sd");
    std::filesystem::remove_all(dir);
    return mols;
}

inline std::multiset<std::string> Forms(const std::vector<Mol>& mols) {
    std::multiset<std::string> forms;
    for (auto& m : mols) forms.insert(CanonicalForm(m));
    return forms;
}

inline std::multiset<std::string> FormsWhere(const std::vector<Mol>& mols, const std::function<bool(const Mol&)>& keep) {
    std::multiset<std::string> forms;
    for (auto& m : mols)
        if (keep(m)) forms.insert(CanonicalForm(m));
    return forms;
}

}  // namespace rings_test
