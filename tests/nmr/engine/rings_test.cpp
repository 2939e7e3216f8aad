// Ring search, ring counts, bond classes and aromaticity of the engine
// molecule. The ring search is checked against a brute-force reference: the
// atom sets of a graph that carry a cycle through all their atoms.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "NmrTestUtil.h"
#include "nmr/engine/MessageBuffer.h"
#include "nmr/engine/PredictionState.h"
#include "nmr/engine/Rings.h"

namespace nmr {
namespace {

using nmrtest::Molfile;
using nmrtest::PredictedMolecule;
using Edges = std::vector<std::pair<int, int>>;

// An engine molecule of carbons with the given single bonds.
EngineMolecule Graph(int n, const Edges& edges)
{
    EngineMolecule molecule;
    molecule.nAtoms = static_cast<int16_t>(n);
    molecule.atoms.assign(n, EngineAtom{});
    for (EngineAtom& atom : molecule.atoms) atom.type = 7;
    for (const auto& [a, b] : edges) {
        for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            EngineAtom& atom = molecule.atoms[from];
            atom.neighbours[atom.nNeighbours] = static_cast<int16_t>(to);
            atom.bondTypes[atom.nNeighbours] = 1;
            ++atom.nNeighbours;
        }
    }
    return molecule;
}

// Reference: every atom set of three or more whose induced subgraph has a
// cycle through all of its atoms (dynamic programming over paths).
std::set<std::vector<int16_t>> CycleAtomSets(int n, const Edges& edges)
{
    std::vector<std::vector<bool>> adjacent(n, std::vector<bool>(n));
    for (const auto& [a, b] : edges) adjacent[a][b] = adjacent[b][a] = true;
    std::set<std::vector<int16_t>> sets;
    for (unsigned subset = 1; subset < (1u << n); ++subset) {
        std::vector<int> members;
        for (int i = 0; i < n; ++i)
            if (subset & (1u << i)) members.push_back(i);
        const int k = static_cast<int>(members.size());
        if (k < 3) continue;
        // reach[mask][j]: a path from members[0] through mask ends at members[j].
        std::vector<std::vector<bool>> reach(1u << k, std::vector<bool>(k));
        reach[1][0] = true;
        for (unsigned mask = 1; mask < (1u << k); ++mask)
            for (int j = 0; j < k; ++j) {
                if (!reach[mask][j]) continue;
                for (int next = 1; next < k; ++next)
                    if (!(mask & (1u << next)) && adjacent[members[j]][members[next]]) reach[mask | (1u << next)][next] = true;
            }
        bool cycle = false;
        for (int j = 1; j < k && !cycle; ++j) cycle = reach[(1u << k) - 1][j] && adjacent[members[j]][members[0]];
        if (cycle) sets.insert(std::vector<int16_t>(members.begin(), members.end()));
    }
    return sets;
}

std::set<std::vector<int16_t>> FoundAtomSets(const EngineMolecule& molecule, std::size_t& count)
{
    RingList rings;
    EXPECT_EQ(NmrErrorCode::Success, FindAllRings(molecule, rings));
    std::set<std::vector<int16_t>> sets;
    for (const Ring& ring : rings.Rings()) {
        std::vector<int16_t> atoms = ring.atoms;
        // Consecutive ring atoms are bonded, and so are the last and the first.
        for (int k = 0; k < ring.Size(); ++k) {
            const EngineAtom& atom = molecule.atoms[ring.At(k)];
            EXPECT_NE(atom.neighbours.begin() + atom.nNeighbours,
                      std::find(atom.neighbours.begin(), atom.neighbours.begin() + atom.nNeighbours, ring.At(k + 1)));
        }
        std::sort(atoms.begin(), atoms.end());
        sets.insert(atoms);
    }
    count = rings.Rings().size();
    return sets;
}

struct GraphCase {
    const char* name;
    int n;
    Edges edges;
};

Edges RingEdges(std::initializer_list<int> atoms)
{
    std::vector<int> list(atoms);
    Edges edges;
    for (std::size_t i = 0; i < list.size(); ++i) edges.emplace_back(list[i], list[(i + 1) % list.size()]);
    return edges;
}

Edges Join(Edges a, const Edges& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FindAllRings, FindsEveryCycleAtomSetOnceAsTheReferenceDoes)
{
    std::vector<GraphCase> cases = {
        {"hexane", 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
        {"cyclohexane", 6, RingEdges({0, 1, 2, 3, 4, 5})},
        {"naphthalene", 10, Join(RingEdges({0, 1, 2, 3, 4, 5}), {{4, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 5}})},
        {"norbornane", 7, Join(RingEdges({0, 1, 2, 3, 4}), {{0, 5}, {5, 6}, {6, 3}})},
        {"cubane", 8, Join(Join(RingEdges({0, 1, 2, 3}), RingEdges({4, 5, 6, 7})), {{0, 4}, {1, 5}, {2, 6}, {3, 7}})},
        {"spiro[4.4]nonane", 9, Join(RingEdges({0, 1, 2, 3, 4}), RingEdges({0, 5, 6, 7, 8}))},
        {"tetrahedrane", 4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}},
        {"biphenyl", 12, Join(Join(RingEdges({0, 1, 2, 3, 4, 5}), RingEdges({6, 7, 8, 9, 10, 11})), {{0, 6}})},
        {"two molecules", 7, Join(RingEdges({0, 1, 2}), RingEdges({3, 4, 5, 6}))},
        {"chain into a ring", 6, Join({{0, 1}, {1, 2}}, RingEdges({2, 3, 4, 5}))},
    };
    // Random graphs of up to 11 atoms and 6 neighbours per atom.
    std::mt19937 random(20240611);
    for (int g = 0; g < 40; ++g) {
        const int n = 4 + static_cast<int>(random() % 8);
        std::vector<int> degree(n);
        Edges edges;
        std::set<std::pair<int, int>> used;
        const int tries = n + static_cast<int>(random() % (2 * n));
        for (int t = 0; t < tries; ++t) {
            int a = static_cast<int>(random() % n);
            int b = static_cast<int>(random() % n);
            if (a == b) continue;
            if (a > b) std::swap(a, b);
            if (used.count({a, b}) || degree[a] == 6 || degree[b] == 6) continue;
            used.insert({a, b});
            ++degree[a];
            ++degree[b];
            edges.emplace_back(a, b);
        }
        cases.push_back({"random graph", n, edges});
    }
    for (const GraphCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineMolecule molecule = Graph(c.n, c.edges);
        std::size_t count = 0;
        const std::set<std::vector<int16_t>> found = FoundAtomSets(molecule, count);
        EXPECT_EQ(CycleAtomSets(c.n, c.edges), found);
        EXPECT_EQ(found.size(), count) << "no atom set found twice";
    }
}

// Rings in the order found, from every start atom not yet in a ring, with
// or without leaving out the repeated passes through other blocks.
std::vector<std::vector<int16_t>> RingsInOrder(const EngineMolecule& molecule, bool skipRepeats)
{
    RingList rings;
    std::span<const EngineAtom> atoms(molecule.atoms.data(), static_cast<std::size_t>(molecule.nAtoms));
    RingEnumerator<EngineAtom> search(atoms, rings, kMaxRings, "test", skipRepeats);
    for (int16_t start = 0; start < molecule.nAtoms; ++start) {
        if (!rings.Contains(start)) {
            EXPECT_EQ(RingSearchResult::Done, search.SearchFrom(start));
        }
    }
    std::vector<std::vector<int16_t>> order;
    for (const Ring& ring : rings.Rings()) order.push_back(ring.atoms);
    return order;
}

// Small ring systems joined by single bonds and spiro atoms, in random
// shapes: leaving out the repeated passes changes neither the rings nor
// their order, which the aromaticity test depends on.
TEST(FindAllRings, LeavingOutRepeatedPassesKeepsTheRingsAndTheirOrder)
{
    std::mt19937 random(77);
    for (int g = 0; g < 60; ++g) {
        Edges edges;
        int n = 0;
        const int systems = 2 + static_cast<int>(random() % 4);
        int previousAtom = -1;
        for (int system = 0; system < systems; ++system) {
            const int size = 3 + static_cast<int>(random() % 4);
            const int first = (previousAtom >= 0 && random() % 2 == 0) ? previousAtom : n;  // spiro or new atom
            std::vector<int> atoms{first};
            if (first == n) ++n;
            for (int k = 1; k < size; ++k) atoms.push_back(n++);
            for (int k = 0; k < size; ++k) edges.emplace_back(atoms[k], atoms[(k + 1) % size]);
            if (random() % 2 == 0) edges.emplace_back(atoms[0], atoms[size / 2]);  // a fused second ring
            if (previousAtom >= 0 && first != previousAtom) edges.emplace_back(previousAtom, atoms[0]);
            previousAtom = atoms[random() % size];
        }
        std::vector<int> degree(n);
        bool fits = true;
        for (const auto& [a, b] : edges) fits = fits && ++degree[a] <= 6 && ++degree[b] <= 6;
        if (!fits) continue;
        // Shuffle the atom numbers so the starts fall anywhere.
        std::vector<int> rename(n);
        for (int i = 0; i < n; ++i) rename[i] = i;
        std::shuffle(rename.begin(), rename.end(), random);
        for (auto& [a, b] : edges) {
            a = rename[a];
            b = rename[b];
        }
        const EngineMolecule molecule = Graph(n, edges);
        EXPECT_EQ(RingsInOrder(molecule, false), RingsInOrder(molecule, true)) << "graph " << g;
    }
}

// Thirty benzene rings joined by single bonds: every ring once, without a
// search per way round each ring.
TEST(FindAllRings, ALongChainOfRingsIsSearchedOnce)
{
    Edges edges;
    for (int ring = 0; ring < 30; ++ring) {
        for (int k = 0; k < 6; ++k) edges.emplace_back(6 * ring + k, 6 * ring + (k + 1) % 6);
        if (ring > 0) edges.emplace_back(6 * ring - 3, 6 * ring);
    }
    const EngineMolecule molecule = Graph(180, edges);
    RingList rings;
    EXPECT_EQ(NmrErrorCode::Success, FindAllRings(molecule, rings));
    EXPECT_EQ(30, rings.Count());
}

// A cage with far more than 500 rings: the search gives up with -41, at once.
TEST(FindAllRings, GivesUpOnACageAtFiveHundredRings)
{
    Edges edges;
    auto index = [](int x, int y, int z) { return x + 3 * y + 9 * z; };
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 3; ++z) {
                if (x < 2) edges.emplace_back(index(x, y, z), index(x + 1, y, z));
                if (y < 2) edges.emplace_back(index(x, y, z), index(x, y + 1, z));
                if (z < 2) edges.emplace_back(index(x, y, z), index(x, y, z + 1));
            }
    const EngineMolecule molecule = Graph(27, edges);
    RingList rings;
    EXPECT_EQ(NmrErrorCode::TooManyRings, FindAllRings(molecule, rings));
    EXPECT_EQ(kMaxRings, rings.Count());

    EngineMolecule perceived = Graph(27, edges);
    EXPECT_EQ(NmrErrorCode::TooManyRings, PerceiveRings(perceived));
}

class RingPerception : public nmrtest::WithMinimalTables {};

TEST_F(RingPerception, RingCountsAndSmallestRings)
{
    PredictedMolecule cyclohexane(Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
                               .Ring({1, 2, 3, 4, 5, 6}, 1).Text(),
                           7);
    ASSERT_EQ(NmrErrorCode::Success, cyclohexane.code);
    EXPECT_EQ(1, cyclohexane.molecule->nRings);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(1, cyclohexane.Atom(i).nAtomRings);
        EXPECT_EQ(6, cyclohexane.Atom(i).smallestRing);
        EXPECT_EQ(100, cyclohexane.Atom(i).bondClass);
    }

    PredictedMolecule naphthalene(Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
                               .Atom("C").Atom("C").Ring({1, 2, 3, 4, 5, 6}, 1).Chain({5, 7, 8, 9, 10, 6}, 1).Text(),
                           7);
    ASSERT_EQ(NmrErrorCode::Success, naphthalene.code);
    EXPECT_EQ(3, naphthalene.molecule->nRings);
    for (int i = 0; i < 10; ++i) {
        const bool fusion = i == 4 || i == 5;
        EXPECT_EQ(fusion ? 3 : 2, naphthalene.Atom(i).nAtomRings) << i;
        EXPECT_EQ(6, naphthalene.Atom(i).smallestRing) << i;
    }

    PredictedMolecule hexane(Molfile().Atom("C").Atom("C").Atom("C").Chain({1, 2, 3}, 1).Text(), 7);
    EXPECT_EQ(0, hexane.molecule->nRings);
    EXPECT_EQ(0, hexane.Atom(1).nAtomRings);
    EXPECT_EQ(0, hexane.Atom(1).smallestRing);
}

TEST_F(RingPerception, BondClassesNameTheStrongestBondAndItsPartner)
{
    struct BondClassCase {
        const char* name;
        Molfile molfile;
        int atom;
        int16_t bondClass;
    };
    const BondClassCase cases[] = {
        {"alkane carbon", Molfile().Atom("C").Atom("C").Bond(1, 2, 1), 0, 100},
        {"lone atom", Molfile().Atom("C"), 0, 100},
        {"C=C", Molfile().Atom("C").Atom("C").Bond(1, 2, 2), 0, 207},
        {"C=O carbon", Molfile().Atom("C").Atom("O").Bond(1, 2, 2), 0, 213},
        {"C=O oxygen", Molfile().Atom("C").Atom("O").Bond(1, 2, 2), 1, 207},
        {"C=N", Molfile().Atom("C").Atom("N").Bond(1, 2, 2), 0, 210},
        {"C=N+", Molfile().Atom("C").Atom("N", 0, 0, 3).Bond(1, 2, 2), 0, 211},
        {"C#C", Molfile().Atom("C").Atom("C").Bond(1, 2, 3), 0, 307},
        {"C#N", Molfile().Atom("C").Atom("N").Bond(1, 2, 3), 0, 310},
        {"ketene: O wins over the earlier C", Molfile().Atom("C").Atom("C").Atom("O").Bond(1, 2, 2).Bond(1, 3, 2), 0, 213},
        {"C=N before C=C keeps N", Molfile().Atom("C").Atom("N").Atom("C").Bond(1, 2, 2).Bond(1, 3, 2), 0, 210},
        {"nitrile nitrogen", Molfile().Atom("C").Atom("N").Bond(1, 2, 3), 1, 307},
        {"aromatic bond", Molfile().Atom("C").Atom("C").Bond(1, 2, 4), 0, 400},
    };
    for (const BondClassCase& c : cases) {
        PredictedMolecule prediction(c.molfile.Text(), 7);
        ASSERT_EQ(NmrErrorCode::Success, prediction.code) << c.name;
        EXPECT_EQ(c.bondClass, prediction.Atom(c.atom).bondClass) << c.name;
    }
}

// All ring atoms aromatic (bond class 400, ring bonds of type 4), or none.
bool AllAromatic(const PredictedMolecule& prediction, const std::vector<int>& ring)
{
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const EngineAtom& atom = prediction.Atom(ring[k]);
        if (atom.bondClass != 400) return false;
        const int next = ring[(k + 1) % ring.size()];
        for (int slot = 0; slot < atom.nNeighbours; ++slot)
            if (atom.neighbours[slot] == next && atom.bondTypes[slot] != 4) return false;
    }
    return true;
}

bool NoneAromatic(const PredictedMolecule& prediction, const std::vector<int>& ring)
{
    for (int atom : ring)
        if (prediction.Atom(atom).bondClass == 400) return false;
    return true;
}

TEST_F(RingPerception, AromaticRings)
{
    const std::vector<int> six{0, 1, 2, 3, 4, 5};
    const std::vector<int> five{0, 1, 2, 3, 4};
    auto fiveRing = [](const char* hetero, bool saturated) {
        const int dbl = saturated ? 1 : 2;
        return Molfile().Atom(hetero).Atom("C").Atom("C").Atom("C").Atom("C")
            .Bond(1, 2, 1).Bond(2, 3, dbl).Bond(3, 4, 1).Bond(4, 5, dbl).Bond(5, 1, 1);
    };
    struct AromaticCase {
        const char* name;
        Molfile molfile;
        std::vector<int> ring;
        bool aromatic;
    };
    const AromaticCase cases[] = {
        {"benzene", Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
             .Bond(1, 2, 2).Bond(2, 3, 1).Bond(3, 4, 2).Bond(4, 5, 1).Bond(5, 6, 2).Bond(6, 1, 1),
         six, true},
        {"pyridine", Molfile().Atom("N").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
             .Bond(1, 2, 2).Bond(2, 3, 1).Bond(3, 4, 2).Bond(4, 5, 1).Bond(5, 6, 2).Bond(6, 1, 1),
         six, true},
        {"pyridinium", Molfile().Atom("N", 0, 0, 3).Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
             .Bond(1, 2, 2).Bond(2, 3, 1).Bond(3, 4, 2).Bond(4, 5, 1).Bond(5, 6, 2).Bond(6, 1, 1),
         six, true},
        {"furan", fiveRing("O", false), five, true},
        {"thiophene", fiveRing("S", false), five, true},
        {"pyrrole", fiveRing("N", false), five, true},
        {"tetrahydrofuran", fiveRing("O", true), five, false},
        {"cyclopentadiene", fiveRing("C", false), five, false},
        {"cyclohexene", Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
             .Bond(1, 2, 2).Chain({2, 3, 4, 5, 6, 1}, 1),
         six, false},
        {"cyclohexa-1,3-diene", Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
             .Bond(1, 2, 2).Bond(2, 3, 1).Bond(3, 4, 2).Bond(4, 5, 1).Bond(5, 6, 1).Bond(6, 1, 1),
         six, false},
        {"cyclooctatetraene", Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
             .Bond(1, 2, 2).Bond(2, 3, 1).Bond(3, 4, 2).Bond(4, 5, 1).Bond(5, 6, 2).Bond(6, 7, 1).Bond(7, 8, 2).Bond(8, 1, 1),
         {0, 1, 2, 3, 4, 5, 6, 7}, false},
    };
    for (const AromaticCase& c : cases) {
        PredictedMolecule prediction(c.molfile.Text(), 7);
        ASSERT_EQ(NmrErrorCode::Success, prediction.code) << c.name;
        if (c.aromatic)
            EXPECT_TRUE(AllAromatic(prediction, c.ring)) << c.name;
        else
            EXPECT_TRUE(NoneAromatic(prediction, c.ring)) << c.name;
    }
}

TEST_F(RingPerception, FusedAromaticRings)
{
    // Naphthalene with alternating bonds: all ten atoms and every bond aromatic.
    PredictedMolecule naphthalene(Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
                               .Atom("C").Atom("C")
                               .Bond(1, 2, 2).Bond(2, 3, 1).Bond(3, 4, 2).Bond(4, 5, 1).Bond(5, 6, 2).Bond(6, 1, 1)
                               .Bond(5, 7, 1).Bond(7, 8, 2).Bond(8, 9, 1).Bond(9, 10, 2).Bond(10, 6, 1).Text(),
                           7);
    ASSERT_EQ(NmrErrorCode::Success, naphthalene.code);
    EXPECT_TRUE(AllAromatic(naphthalene, {0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(AllAromatic(naphthalene, {4, 6, 7, 8, 9, 5}));

    // Azulene: the 7-ring is not a size tested, but the ten-atom perimeter is
    // aromatic, so every atom is.
    PredictedMolecule azulene(Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
                           .Atom("C").Atom("C")
                           // 5-ring 1 2 3 4 10, 7-ring 4 5 6 7 8 9 10, fusion bond 4-10
                           .Bond(1, 2, 2).Bond(2, 3, 1).Bond(3, 4, 2).Bond(4, 10, 1).Bond(10, 1, 1)
                           .Bond(4, 5, 1).Bond(5, 6, 2).Bond(6, 7, 1).Bond(7, 8, 2).Bond(8, 9, 1).Bond(9, 10, 2)
                           .Text(),
                       7);
    ASSERT_EQ(NmrErrorCode::Success, azulene.code);
    EXPECT_EQ(3, azulene.molecule->nRings);
    EXPECT_TRUE(AllAromatic(azulene, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(3, azulene.Atom(3).nAtomRings);
    EXPECT_EQ(5, azulene.Atom(3).smallestRing);
    EXPECT_EQ(7, azulene.Atom(5).smallestRing);
}

}  // namespace
}  // namespace nmr
