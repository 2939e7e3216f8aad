// The canonical numbering and the structure code against brute force: the
// code must not depend on the order of the atoms, isomorphic structures must
// share a code, and structures that differ in more than the placement of
// their multiple bonds must not.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>

#include "StructureCode.h"
#include "TestMolecule.h"

namespace {

struct Graph {
    std::vector<std::string> elements;
    std::vector<TestBond> bonds;
};

int ValenceOf(const std::string& e) { return e == "C" ? 4 : e == "N" ? 3 : 2; }

// A random connected graph over the given elements: a random spanning tree,
// some extra bonds, then random raises of bond orders, all within valence.
Graph RandomGraph(std::mt19937& rng, std::vector<std::string> elements) {
    const int n = static_cast<int>(elements.size());
    for (;;) {
        std::shuffle(elements.begin(), elements.end(), rng);
        std::vector<int> used(n, 0);
        std::map<std::pair<int, int>, int> order;
        bool ok = true;
        for (int i = 1; i < n && ok; ++i) {
            std::vector<int> free;
            for (int j = 0; j < i; ++j)
                if (used[j] < ValenceOf(elements[j])) free.push_back(j);
            if (free.empty()) {
                ok = false;
                break;
            }
            int j = free[rng() % free.size()];
            order[{j, i}] = 1;
            used[i] += 1;
            used[j] += 1;
        }
        if (!ok) continue;
        const int extra = static_cast<int>(rng() % (n + 1));
        for (int k = 0; k < extra; ++k) {
            int a = static_cast<int>(rng() % n), b = static_cast<int>(rng() % n);
            if (a == b) continue;
            if (a > b) std::swap(a, b);
            if (order.count({a, b}) || used[a] >= ValenceOf(elements[a]) || used[b] >= ValenceOf(elements[b])) continue;
            order[{a, b}] = 1;
            used[a] += 1;
            used[b] += 1;
        }
        const int raises = static_cast<int>(rng() % (n + 1));
        for (int k = 0; k < raises; ++k) {
            auto it = order.begin();
            std::advance(it, rng() % order.size());
            auto [a, b] = it->first;
            if (it->second < 3 && used[a] < ValenceOf(elements[a]) && used[b] < ValenceOf(elements[b])) {
                it->second += 1;
                used[a] += 1;
                used[b] += 1;
            }
        }
        Graph g;
        g.elements = elements;
        for (auto& [pair, o] : order) g.bonds.push_back({pair.first, pair.second, o});
        std::shuffle(g.bonds.begin(), g.bonds.end(), rng);
        return g;
    }
}

// The same graph with atom i renamed perm[i], atoms listed in the new order
// and the bonds made in a shuffled order from random ends.
Graph Permuted(const Graph& g, const std::vector<int>& perm, std::mt19937& rng) {
    Graph h;
    h.elements.resize(g.elements.size());
    for (size_t i = 0; i < g.elements.size(); ++i) h.elements[perm[i]] = g.elements[i];
    for (const TestBond& b : g.bonds) {
        TestBond c{perm[b.a], perm[b.b], b.order};
        if (rng() % 2) std::swap(c.a, c.b);
        h.bonds.push_back(c);
    }
    std::shuffle(h.bonds.begin(), h.bonds.end(), rng);
    return h;
}

// The generation's handling of a complete structure.
std::vector<bool> Canonicalise(TestMolecule& m, bool magnetic) {
    auto codes = CodeList({5, 11, 10, 9, 1, 4});
    iResonance = 1;
    m.fragment->SetTopology(codes.get(), 1);
    if (magnetic) m.fragment->GetMagneticEquivalence();
    m.fragment->UniqueNumbering();
    iResonance = 0;
    std::unique_ptr<std::vector<bool>> code(m.fragment->ToBinaryFormat());
    m.fragment->FreeMemory();
    return code ? *code : std::vector<bool>();
}

std::vector<bool> CodeOf(const Graph& g, bool magnetic = true) {
    TestMolecule m(g.elements, g.bonds);
    BitOffsets widths(m.fragment);
    pBitOffsets = &widths;
    std::vector<bool> code = Canonicalise(m, magnetic);
    pBitOffsets = nullptr;
    return code;
}

// Brute-force canonical form: the smallest relabelled description over all
// permutations. With exact orders it decides isomorphism; with only the
// bonded pairs and each atom's sum of orders it decides what the code keeps.
std::vector<int> BruteForm(const Graph& g, bool exact) {
    const int n = static_cast<int>(g.elements.size());
    std::vector<std::vector<int>> adj(n, std::vector<int>(n, 0));
    std::vector<int> sum(n, 0);
    for (const TestBond& b : g.bonds) {
        adj[b.a][b.b] = adj[b.b][b.a] = exact ? b.order : 1;
        sum[b.a] += b.order;
        sum[b.b] += b.order;
    }
    std::vector<int> perm(n);
    std::iota(perm.begin(), perm.end(), 0);
    std::vector<int> best;
    do {
        std::vector<int> form;
        for (int i = 0; i < n; ++i) {
            form.push_back(ValenceOf(g.elements[perm[i]]) * 10 + (g.elements[perm[i]] == "O"));
            form.push_back(sum[perm[i]]);
        }
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) form.push_back(adj[perm[i]][perm[j]]);
        if (best.empty() || form < best) best = form;
    } while (std::next_permutation(perm.begin(), perm.end()));
    return best;
}

// Automorphisms by brute force: orbit[i] = smallest atom that i maps to.
std::vector<int> Orbits(const Graph& g) {
    const int n = static_cast<int>(g.elements.size());
    std::vector<std::vector<int>> adj(n, std::vector<int>(n, 0));
    for (const TestBond& b : g.bonds) adj[b.a][b.b] = adj[b.b][b.a] = b.order;
    std::vector<int> orbit(n);
    std::iota(orbit.begin(), orbit.end(), 0);
    std::vector<int> perm(n);
    std::iota(perm.begin(), perm.end(), 0);
    do {
        bool aut = true;
        for (int i = 0; i < n && aut; ++i) {
            if (g.elements[i] != g.elements[perm[i]]) aut = false;
            for (int j = 0; j < n && aut; ++j)
                if (adj[i][j] != adj[perm[i]][perm[j]]) aut = false;
        }
        if (aut)
            for (int i = 0; i < n; ++i) orbit[i] = std::min(orbit[i], perm[i]);
    } while (std::next_permutation(perm.begin(), perm.end()));
    // Close under composition: take the smallest of the smallest.
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i) orbit[i] = orbit[orbit[i]];
    return orbit;
}

const std::vector<std::vector<std::string>> kCompositions = {
    {"C", "C", "C"},
    {"C", "C", "C", "C"},
    {"C", "C", "C", "O"},
    {"C", "C", "N", "O"},
    {"C", "C", "C", "C", "C"},
    {"C", "C", "C", "N", "O"},
    {"C", "C", "C", "C", "C", "C"},
    {"C", "C", "C", "C", "N", "O"},
    {"C", "C", "C", "C", "C", "C", "C"},
    {"C", "C", "C", "C", "C", "N", "O"},
    {"C", "C", "N", "N", "O", "O", "O"},
    {"O", "O", "O", "O"},
    {"N", "N", "N", "N", "N"},
};

TEST(CanonicalCode, InvariantUnderAtomOrder) {
    std::mt19937 rng(20240611);
    for (const auto& composition : kCompositions) {
        for (int trial = 0; trial < 60; ++trial) {
            Graph g = RandomGraph(rng, composition);
            const std::vector<bool> reference = CodeOf(g);
            for (int k = 0; k < 6; ++k) {
                std::vector<int> perm(g.elements.size());
                std::iota(perm.begin(), perm.end(), 0);
                std::shuffle(perm.begin(), perm.end(), rng);
                ASSERT_EQ(CodeOf(Permuted(g, perm, rng)), reference) << "composition size " << composition.size();
            }
        }
    }
}

// Every pair of random structures of one composition: a shared code means
// the same bonded pairs and order sums up to renumbering, and isomorphic
// structures always share their code.
TEST(CanonicalCode, AgreesWithBruteForceIsomorphism) {
    std::mt19937 rng(77);
    for (const auto& composition : kCompositions) {
        const int count = composition.size() <= 5 ? 120 : 40;
        std::vector<std::vector<bool>> codes;
        std::vector<std::vector<int>> exact, loose;
        for (int i = 0; i < count; ++i) {
            Graph g = RandomGraph(rng, composition);
            codes.push_back(CodeOf(g));
            exact.push_back(BruteForm(g, true));
            loose.push_back(BruteForm(g, false));
        }
        int sameCode = 0;
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j) {
                if (exact[i] == exact[j]) {
                    EXPECT_EQ(codes[i], codes[j]) << "isomorphic structures got different codes";
                }
                if (codes[i] == codes[j]) {
                    ++sameCode;
                    EXPECT_EQ(loose[i], loose[j]) << "different structures got one code";
                }
            }
        // The random structures must repeat for the first check to bite.
        if (composition.size() <= 4) {
            EXPECT_GT(sameCode, 0);
        }
    }
}

// Refined classes never separate two atoms that an automorphism exchanges.
TEST(CanonicalCode, ClassesRespectAutomorphisms) {
    std::mt19937 rng(5);
    for (const auto& composition : kCompositions) {
        for (int trial = 0; trial < 40; ++trial) {
            Graph g = RandomGraph(rng, composition);
            const std::vector<int> orbit = Orbits(g);
            for (const auto& codes : {std::vector<int>{5, 11, 10, 9, 1, 4}, std::vector<int>{0, 3, 1, 4}}) {
                TestMolecule m(g.elements, g.bonds);
                auto list = CodeList(codes);
                iResonance = codes.size() == 6 ? 1 : 0;
                m.fragment->SetTopology(list.get(), 1);
                iResonance = 0;
                const std::vector<int> classes = m.Classes();
                for (size_t i = 0; i < orbit.size(); ++i)
                    ASSERT_EQ(classes[i], classes[orbit[i]]) << "automorphic atoms in different classes";
                // Classes ascend along the array from 0 and the ranges are
                // exactly the classes of two or more atoms.
                Fragment* f = m.fragment;
                std::vector<std::pair<int, int>> tied;
                int start = 0;
                ASSERT_EQ(f->atoms[0]->Value(1), 0);
                for (int i = 1; i <= f->iAtomCount; ++i) {
                    if (i < f->iAtomCount) {
                        int step = f->atoms[i]->Value(1) - f->atoms[i - 1]->Value(1);
                        ASSERT_TRUE(step == 0 || step == 1);
                        if (step == 0) continue;
                    }
                    if (i - start >= 2) tied.emplace_back(start, i);
                    start = i;
                }
                std::vector<std::pair<int, int>> listed;
                for (auto* node = f->ranges->Next(); node != nullptr; node = node->Next())
                    listed.emplace_back(node->Value()->first, node->Value()->last);
                ASSERT_EQ(listed, tied);
                ASSERT_EQ(f->iTiedClasses, static_cast<int>(tied.size()));
            }
        }
    }
}

// Symmetric structures whose classes are not split by the refinement alone.
TEST(CanonicalCode, SymmetricRingsAndCages) {
    const std::vector<Graph> graphs = {
        {{"C", "C", "C", "C", "C", "C"}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 0, 1}}},
        {{"C", "C", "C", "C", "C", "C"}, {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 0, 1}}},
        // Triangular prism and K3,3 (same degrees, not isomorphic).
        {{"C", "C", "C", "C", "C", "C"},
         {{0, 1, 1}, {1, 2, 1}, {2, 0, 1}, {3, 4, 1}, {4, 5, 1}, {5, 3, 1}, {0, 3, 1}, {1, 4, 1}, {2, 5, 1}}},
        {{"C", "C", "C", "C", "C", "C"},
         {{0, 3, 1}, {0, 4, 1}, {0, 5, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {2, 3, 1}, {2, 4, 1}, {2, 5, 1}}},
        // Cube-like: octahedron (4-regular on 6 atoms).
        {{"C", "C", "C", "C", "C", "C"},
         {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {5, 1, 1}, {5, 2, 1}, {5, 3, 1}, {5, 4, 1},
          {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}}},
        // Spiro and bicyclic seven-atom skeletons.
        {{"C", "C", "C", "C", "C", "C", "C"},
         {{0, 1, 1}, {1, 2, 1}, {2, 0, 1}, {0, 3, 1}, {3, 4, 1}, {4, 0, 1}, {4, 5, 1}, {5, 6, 1}}},
        {{"C", "C", "C", "C", "C", "C", "C"},
         {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 0, 1}, {0, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 2, 1}}},
    };
    std::mt19937 rng(3);
    std::set<std::vector<bool>> distinct;
    for (size_t gi = 0; gi < graphs.size(); ++gi) {
        const Graph& g = graphs[gi];
        const std::vector<bool> reference = CodeOf(g);
        distinct.insert(reference);
        for (int k = 0; k < 40; ++k) {
            std::vector<int> perm(g.elements.size());
            std::iota(perm.begin(), perm.end(), 0);
            std::shuffle(perm.begin(), perm.end(), rng);
            ASSERT_EQ(CodeOf(Permuted(g, perm, rng)), reference) << "structure " << gi;
        }
    }
    // Cyclohexane and benzene share bonded pairs but not order sums.
    EXPECT_EQ(distinct.size(), graphs.size());
}

}  // namespace

namespace {

// A random connected carbon graph in which every atom has the given number
// of neighbours (single bonds), or an empty graph when the pairing failed.
Graph RandomRegular(std::mt19937& rng, int n, int degree) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        std::vector<int> stubs;
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < degree; ++k) stubs.push_back(i);
        std::shuffle(stubs.begin(), stubs.end(), rng);
        std::set<std::pair<int, int>> pairs;
        bool ok = true;
        for (size_t i = 0; i < stubs.size() && ok; i += 2) {
            int a = std::min(stubs[i], stubs[i + 1]), b = std::max(stubs[i], stubs[i + 1]);
            if (a == b || !pairs.insert({a, b}).second) ok = false;
        }
        if (!ok) continue;
        std::vector<int> seen(n, 0);
        std::vector<int> stack{0};
        seen[0] = 1;
        while (!stack.empty()) {
            int x = stack.back();
            stack.pop_back();
            for (auto [a, b] : pairs) {
                int y = a == x ? b : b == x ? a : -1;
                if (y >= 0 && !seen[y]) seen[y] = 1, stack.push_back(y);
            }
        }
        if (std::count(seen.begin(), seen.end(), 1) != n) continue;
        Graph g;
        g.elements.assign(n, "C");
        for (auto [a, b] : pairs) g.bonds.push_back({a, b, 1});
        return g;
    }
    return {};
}

// Regular graphs are the hardest case for the refinement: every atom looks
// alike until ties are broken, and from nine atoms of four bonds each on, a
// few skeletons have atoms that no sphere comparison tells apart although no
// symmetry exchanges them. Breaking such a tie by the array order gave one
// structure two codes; every choice must be tried.
TEST(CanonicalCode, RegularGraphsInvariantUnderAtomOrder) {
    std::mt19937 rng(11);
    for (int n = 4; n <= 10; ++n) {
        for (int degree = 2; degree <= 4; ++degree) {
            if ((n * degree) % 2 != 0 || degree >= n) continue;
            for (int trial = 0; trial < 15; ++trial) {
                Graph g = RandomRegular(rng, n, degree);
                if (g.elements.empty()) continue;
                const std::vector<bool> reference = CodeOf(g);
                for (int k = 0; k < 15; ++k) {
                    std::vector<int> perm(n);
                    std::iota(perm.begin(), perm.end(), 0);
                    std::shuffle(perm.begin(), perm.end(), rng);
                    ASSERT_EQ(CodeOf(Permuted(g, perm, rng)), reference) << "n " << n << " degree " << degree;
                }
            }
        }
    }
}

}  // namespace
