/*
 * Checks the substructure search by comparing the count returned by Search with hand-written
 * numbers and with a slow reference count. The reference works on a plain Graph, which is either
 * read back from molecule text by Parse or produced directly by the random generators. What is
 * counted is distinct sets of covered target bonds, not atom maps, so a symmetric query is not
 * counted once per symmetry. The fixed table covers chains, charges, rings, aromatic bonds and
 * hydrogens, while the random test draws a molecule, cuts a piece out of it and demands equal
 * counts. The last test runs chains of up to 255 atoms against a closed formula, without the
 * reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "MolText.h"

using namespace searchtest;

namespace {

// A plain graph for the reference count: element symbol and charge code per
// atom, bonds with types 1 to 3.
struct Graph {
    std::vector<TAtom> atoms;
    std::vector<TBond> bonds; // 1-based atom numbers
};

// Reads the fixed columns of the molecule text: atom lines start at index 4, bond lines follow
// directly after the last atom line. Coordinates and the other columns are dropped, because the
// reference compares nothing but symbol, charge code and bond type.
Graph Parse(const MolText& m)
{
    Graph g;
    for (int i = 0; i < m.atoms; ++i) {
        const std::string& l = m.lines[4 + i];
        std::string sym = l.substr(31, 3);
        // Strips the padding of the three-column field, so "C  " becomes "C" and compares equal to
        // the unpadded symbols of the random graphs. An all-blank field becomes empty, since npos
        // + 1 wraps to 0.
        sym.erase(sym.find_last_not_of(' ') + 1);
        g.atoms.push_back({sym, std::stoi(l.substr(36, 3)), 0});
    }
    for (int b = 0; b < m.bonds; ++b) {
        const std::string& l = m.lines[4 + m.atoms + b];
        g.bonds.push_back({std::stoi(l.substr(0, 3)), std::stoi(l.substr(3, 3)), std::stoi(l.substr(6, 3))});
    }
    return g;
}

// Reference: every injective map of query atoms to target atoms that keeps
// element and charge and sends every query bond onto a target bond of the
// same type; counts the distinct sets of target bonds covered.
int BruteForceEmbeddings(const Graph& target, const Graph& query)
{
    const int nT = static_cast<int>(target.atoms.size());
    const int nQ = static_cast<int>(query.atoms.size());
    // Takes 0-based atom numbers while the stored bonds are 1-based, hence the - 1. Both
    // directions are tried because a bond has no orientation; -1 means the two atoms are not
    // bonded.
    auto bondOf = [&](int x, int y) {
        for (size_t b = 0; b < target.bonds.size(); ++b) {
            const TBond& t = target.bonds[b];
            if ((t.a - 1 == x && t.b - 1 == y) || (t.a - 1 == y && t.b - 1 == x))
                return static_cast<int>(b);
        }
        return -1;
    };
    // Maps that cover the same bonds collapse into one entry. For C-C in propane there are four
    // maps, 0-1, 1-0, 1-2 and 2-1, but just the sets {0} and {1}, so the count is 2.
    std::set<std::vector<int>> bondSets;
    std::vector<int> map(nQ, -1);
    std::vector<bool> used(nT, false);
    // Places query atom q on each free, matching target atom in turn and recurses. Bonds are
    // checked only once all atoms are placed, so the work grows with the number of injective maps:
    // six equal atoms on six already give 720. Keep molecules that go through here small.
    std::function<void(int)> assign = [&](int q) {
        if (q == nQ) {
            std::vector<int> set;
            for (const TBond& qb : query.bonds) {
                int b = bondOf(map[qb.a - 1], map[qb.b - 1]);
                // One query bond without a counterpart of the same type rejects the whole map; the
                // return comes before the insert, so no partial set is stored.
                if (b < 0 || target.bonds[b].type != qb.type)
                    return;
                set.push_back(b);
            }
            // The bonds were collected in query order, which differs between symmetric maps;
            // without sorting, {0,1} and {1,0} would count as two embeddings.
            std::sort(set.begin(), set.end());
            bondSets.insert(set);
            return;
        }
        for (int t = 0; t < nT; ++t) {
            if (used[t] || target.atoms[t].symbol != query.atoms[q].symbol ||
                target.atoms[t].chargeCode != query.atoms[q].chargeCode)
                continue;
            used[t] = true;
            map[q] = t;
            assign(q + 1);
            // Frees the atom for the next branch. map[q] needs no reset, because it is overwritten
            // before the bonds are looked at again.
            used[t] = false;
        }
    };
    assign(0);
    // If the query has more atoms than the target, the recursion never reaches the last query atom
    // and the result is 0. A query without bonds would count 1 as soon as its atoms fit, through
    // the empty set.
    return static_cast<int>(bondSets.size());
}

struct Case {
    const char* name;
    MolText target;
    MolText query;
    // Number of distinct bond sets, not of atom maps: C-C-C in isobutane picks two of three bonds,
    // giving 3, and the branched query in neopentane picks three of four, giving 4.
    int expected;
    bool checkByBruteForce; // no aromatic rings, no hydrogen information, types 1 to 3
};

} // namespace

TEST(SubStructureSearch, CountsDistinctEmbeddings)
{
    const std::vector<Case> cases = {
        // chains
        {"C-C in propane", Mol("C C C", "1-2 2-3"), Mol("C C", "1-2"), 2, true},
        {"C-C in isobutane", Mol("C C C C", "1-2 1-3 1-4"), Mol("C C", "1-2"), 3, true},
        {"C-C-C in isobutane", Mol("C C C C", "1-2 1-3 1-4"), Mol("C C C", "1-2 2-3"), 3, true},
        {"C-C-C-C in isobutane", Mol("C C C C", "1-2 1-3 1-4"), Mol("C C C C", "1-2 2-3 3-4"), 0, true},
        {"branched query in neopentane", Mol("C C C C C", "1-2 1-3 1-4 1-5"), Mol("C C C C", "1-2 1-3 1-4"), 4, true},
        {"C=C in 1,3-butadiene", Mol("C C C C", "1=2 2-3 3=4"), Mol("C C", "1=2"), 2, true},
        {"C-C does not match C=C", Mol("C C", "1=2"), Mol("C C", "1-2"), 0, true},
        {"C#N in acetonitrile", Mol("C C N", "1-2 2#3"), Mol("C N", "1#2"), 1, true},
        // heteroatoms and charges
        {"C-O in ethanol", Mol("C C O", "1-2 2-3"), Mol("C O", "1-2"), 1, true},
        {"C-N absent from ethanol", Mol("C C O", "1-2 2-3"), Mol("C N", "1-2"), 0, true},
        {"C-Cl in dichloromethane", Mol("C Cl Cl", "1-2 1-3"), Mol("Cl C", "1-2"), 2, true},
        {"C=O in acetic acid", Mol("C C O O", "1-2 2=3 2-4"), Mol("C O", "1=2"), 1, true},
        {"charged query in ammonium salt", Mol("C N+", "1-2"), Mol("C N+", "1-2"), 1, true},
        {"neutral query, charged target", Mol("C N+", "1-2"), Mol("C N", "1-2"), 0, true},
        {"charged query, neutral target", Mol("C N", "1-2"), Mol("C N+", "1-2"), 0, true},
        {"two-letter symbols share one code", Mol("C Si", "1-2"), Mol("C Na", "1-2"), 1, false},
        // rings without aromaticity
        {"cyclohexane in cyclohexane", Fixture("cyclohexane.mol"), Fixture("cyclohexane.mol"), 1, true},
        {"propane chain in cyclohexane", Fixture("cyclohexane.mol"), Mol("C C C", "1-2 2-3"), 6, true},
        {"cyclopentadiene in itself", Fixture("cyclopentadiene.mol"), Fixture("cyclopentadiene.mol"), 1, true},
        {"ring query in a chain", Mol("C C C C C C", "1-2 2-3 3-4 4-5 5-6"), Fixture("cyclohexane.mol"), 0, true},
        {"more atoms than the target", Mol("C C", "1-2"), Mol("C C C", "1-2 2-3"), 0, true},
        // aromatic rings
        {"Kekule benzene in Kekule naphthalene", Fixture("naphthalene_kekule.mol"), Fixture("benzene_kekule.mol"), 2, false},
        {"benzene in the other Kekule form", Fixture("benzene_kekule_alt.mol"), Fixture("benzene_kekule.mol"), 1, false},
        {"benzene in toluene", Fixture("toluene.mol"), Fixture("benzene_kekule_alt.mol"), 1, false},
        {"aromatic ring not in cyclohexane", Fixture("cyclohexane.mol"), Fixture("benzene_kekule.mol"), 0, false},
        {"cyclohexane not in benzene", Fixture("benzene_kekule.mol"), Fixture("cyclohexane.mol"), 0, false},
        {"pyridine not in benzene", Fixture("benzene_kekule.mol"), Fixture("pyridine.mol"), 0, false},
        {"pyrrole in pyrrole", Fixture("pyrrole.mol"), Fixture("pyrrole.mol"), 1, false},
        {"furan is not pyrrole", Fixture("pyrrole.mol"), Fixture("furan.mol"), 0, false},
        {"single C-C not on aromatic bonds", Fixture("benzene_kekule.mol"), Mol("C C", "1-2"), 0, false},
        {"aromatic C:C query", Fixture("naphthalene_kekule.mol"), Mol("C C", "1:2"), 11, false},
        {"any-bond query in toluene", Fixture("toluene.mol"), Mol("C C", "1~2"), 7, false},
        {"single-or-aromatic query in toluene", Fixture("toluene.mol"), Mol("C C", "1[6]2"), 7, false},
        {"single-or-double query misses aromatic bonds", Fixture("toluene.mol"), Mol("C C", "1[5]2"), 1, false},
        {"methyl on an aromatic ring", Fixture("toluene.mol"), Mol("C C C", "1:2 2-3"), 2, false},
        {"Kekule benzene not in cyclopentadiene", Fixture("cyclopentadiene.mol"), Fixture("benzene_kekule.mol"), 0, false},
        // hydrogens in the query
        {"CH-C in isobutane", Mol("C C C C", "1-2 1-3 1-4"), Mol("C{2} C{2}", "1-2"), 3, false},
        {"CH-CH absent from neopentane", Mol("C C C C C", "1-2 1-3 1-4 1-5"), Mol("C{2} C{2}", "1-2"), 0, false},
        {"CH2 query matches CH2 and CH3", Mol("C C C", "1-2 2-3"), Mol("C{3} C", "1-2"), 2, false},
        {"CH3 query on propane's ends only", Mol("C C C", "1-2 2-3"), Mol("C{4} C{3}", "1-2"), 2, false},
        {"drawn hydrogens become a hydrogen demand", Mol("C C C C C", "1-2 1-3 1-4 1-5"),
         Mol("C C H H", "1-2 1-3 2-4"), 0, false},
        {"drawn hydrogens in isobutane", Mol("C C C C", "1-2 1-3 1-4"), Mol("C C H H", "1-2 1-3 2-4"), 3, false},
        {"target drawn with hydrogens", Fixture("propane_explicit_h.mol"), Mol("C C", "1-2"), 2, false},
        {"both drawn with hydrogens", Fixture("propane_explicit_h.mol"), Mol("C C H", "1-2 1-3"), 2, false},
    };
    for (const Case& c : cases) {
        // Whatever the search prints is held back and shown only with a failed comparison. Each
        // capture has to be fetched before the next one starts.
        testing::internal::CaptureStdout();
        const int count = Search(c.target, c.query);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(count, c.expected) << c.name << "\n" << out;
        if (c.checkByBruteForce) {
            // Holds the reference to the same hand-counted number, so a mistake in the table or in
            // the reference shows here before the random test relies on the latter.
            EXPECT_EQ(BruteForceEmbeddings(Parse(c.target), Parse(c.query)), c.expected) << c.name;
        }
    }
}

TEST(SubStructureSearch, DisconnectedTargetStillOffersItsChains)
{
    // Ethane and methane in one record: bonds - atoms + 1 is below zero.
    EXPECT_EQ(Search(Mol("C C C", "1-2"), Mol("C C", "1-2")), 1);
    // A lone oxygen beside a six-membered ring: 6 bonds - 7 atoms + 1 is 0, although there is a
    // ring, and it must still be found.
    EXPECT_EQ(Search(Mol("O C C C C C C", "2-3 3-4 4-5 5-6 6-7 7-2"), Fixture("cyclohexane.mol")), 1);
}

namespace {

// Random connected molecule of C, N and O with single bonds, and double
// bonds only where they lie in no ring (so nothing is aromatic).
Graph RandomGraph(std::mt19937& rng, int n)
{
    // Carbon stands three times among the five entries, so about three atoms in five are carbon.
    const char* symbols[] = {"C", "C", "C", "N", "O"};
    auto maxValence = [](const std::string& s) { return s == "C" ? 4 : s == "N" ? 3 : 2; };
    Graph g;
    std::vector<int> valence(n, 0);
    for (int i = 0; i < n; ++i)
        g.atoms.push_back({symbols[rng() % 5], 0, 0});
    // Valence still open on atom i, where valence holds the sum of its bond orders. Each place
    // that adds a bond or raises its order must update both ends, or later checks would overfill
    // an atom.
    auto free = [&](int i) { return maxValence(g.atoms[i].symbol) - valence[i]; };
    auto bonded = [&](int i, int j) {
        for (const TBond& b : g.bonds)
            if ((b.a == i + 1 && b.b == j + 1) || (b.a == j + 1 && b.b == i + 1))
                return true;
        return false;
    };
    // Ties each new atom to one earlier atom with room, which keeps the graph connected and gives
    // n - 1 bonds without a ring.
    for (int i = 1; i < n; ++i) {
        std::vector<int> options;
        for (int j = 0; j < i; ++j)
            if (free(j) > 0)
                options.push_back(j);
        if (options.empty()) {
            g.atoms[i].symbol = "C";
            g.atoms[0].symbol = "C";
            options.push_back(0);
            if (free(0) <= 0)
                return RandomGraph(rng, n);
        }
        int j = options[rng() % options.size()];
        g.bonds.push_back({j + 1, i + 1, 1});
        ++valence[i];
        ++valence[j];
    }
    // Makes up to three attempts at a further bond. Unsuitable picks are not repeated, so fewer
    // may result; as the graph is already connected, each bond added here closes a ring.
    const int extra = static_cast<int>(rng() % 4);
    for (int e = 0; e < extra; ++e) {
        int i = static_cast<int>(rng() % n), j = static_cast<int>(rng() % n);
        if (i != j && !bonded(i, j) && free(i) > 0 && free(j) > 0) {
            g.bonds.push_back({i + 1, j + 1, 1});
            ++valence[i];
            ++valence[j];
        }
    }
    // A bond lies in no ring when its ends fall apart without it.
    auto inRing = [&](size_t skip) {
        // Walks from one end of the bond over all other bonds and reports whether the other end is
        // reached. In a triangle it is, by way of the third atom; in a chain it is not.
        std::vector<int> seen(n, 0);
        std::vector<int> stack{g.bonds[skip].a - 1};
        seen[stack[0]] = 1;
        while (!stack.empty()) {
            int x = stack.back();
            stack.pop_back();
            for (size_t b = 0; b < g.bonds.size(); ++b) {
                if (b == skip)
                    continue;
                // The atom across bond b when x is one of its ends, otherwise -1.
                int y = g.bonds[b].a - 1 == x ? g.bonds[b].b - 1 : g.bonds[b].b - 1 == x ? g.bonds[b].a - 1 : -1;
                if (y >= 0 && !seen[y]) {
                    seen[y] = 1;
                    stack.push_back(y);
                }
            }
        }
        return seen[g.bonds[skip].b - 1] == 1;
    };
    // Runs after the ring closures, since a bond added later could put an existing double bond
    // into a ring. Raising the order takes one more valence at each end: a C-O bond can become C=O
    // if the oxygen has no other bond.
    for (size_t b = 0; b < g.bonds.size(); ++b) {
        TBond& bond = g.bonds[b];
        if (rng() % 3 == 0 && free(bond.a - 1) > 0 && free(bond.b - 1) > 0 && !inRing(b)) {
            bond.type = 2;
            ++valence[bond.a - 1];
            ++valence[bond.b - 1];
        }
    }
    return g;
}

// A connected piece of g: atoms grown from a random start, all bonds among
// them that keep it connected when taken in growth order, plus some others.
Graph RandomPiece(std::mt19937& rng, const Graph& g, int size)
{
    const int n = static_cast<int>(g.atoms.size());
    std::vector<int> order{static_cast<int>(rng() % n)};
    std::vector<TBond> tree;
    while (static_cast<int>(order.size()) < size) {
        // Bonds with exactly one end inside the piece; following one of them adds exactly one new
        // atom.
        std::vector<TBond> frontier;
        for (const TBond& b : g.bonds) {
            bool inA = std::find(order.begin(), order.end(), b.a - 1) != order.end();
            bool inB = std::find(order.begin(), order.end(), b.b - 1) != order.end();
            if (inA != inB)
                frontier.push_back(b);
        }
        // The molecule is used up, as when five atoms are asked of a target with two; the piece is
        // then smaller than size.
        if (frontier.empty())
            break;
        TBond b = frontier[rng() % frontier.size()];
        int added = std::find(order.begin(), order.end(), b.a - 1) != order.end() ? b.b - 1 : b.a - 1;
        order.push_back(added);
        tree.push_back(b);
    }
    // New 0-based number of an atom, or order.size() if it is outside the piece. With order {4,
    // 2}, the target bond 3-5 joins atoms 2 and 4 and becomes 2-1 in the piece.
    auto pos = [&](int atom) { return static_cast<int>(std::find(order.begin(), order.end(), atom) - order.begin()); };
    Graph piece;
    for (int atom : order)
        piece.atoms.push_back(g.atoms[atom]);
    for (const TBond& b : g.bonds) {
        const int pa = pos(b.a - 1), pb = pos(b.b - 1);
        if (pa >= static_cast<int>(order.size()) || pb >= static_cast<int>(order.size()))
            continue;
        // Comparing the ends is enough, because the generator never bonds the same pair twice.
        bool isTree = std::any_of(tree.begin(), tree.end(), [&](const TBond& t) { return t.a == b.a && t.b == b.b; });
        // Growth bonds must stay, or the query would fall apart. The others close rings and are
        // dropped half the time, so a triangle may turn into a chain of three that still occurs in
        // the target.
        if (isTree || rng() % 2 == 0)
            piece.bonds.push_back({pa + 1, pb + 1, b.type});
    }
    if (rng() % 4 == 0) // sometimes a piece that need not occur
        piece.atoms[rng() % piece.atoms.size()].symbol = (rng() % 2) ? "N" : "O";
    return piece;
}

} // namespace

TEST(SubStructureSearch, AgreesWithBruteForceOnRandomMolecules)
{
    // The fixed seed repeats the same molecules in each run, so a reported iteration number can be
    // reproduced. Adding or removing a draw changes all molecules after it.
    std::mt19937 rng(2024);
    int nonZero = 0;
    for (int iter = 0; iter < 400; ++iter) {
        // Targets have 2 to 8 atoms and queries at most 5, which keeps the reference count quick
        // over 400 rounds.
        const Graph target = RandomGraph(rng, 2 + static_cast<int>(rng() % 7));
        const Graph query = RandomPiece(rng, target, 2 + static_cast<int>(rng() % 4));
        if (query.bonds.empty())
            continue;
        const MolText t = MakeMol(target.atoms, target.bonds);
        const MolText q = MakeMol(query.atoms, query.bonds);
        const int expected = BruteForceEmbeddings(target, query);
        testing::internal::CaptureStdout();
        const int count = Search(t, q);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(count, expected) << "iteration " << iter << "\ntarget:\n"
                                   << [&] { std::string s; for (auto& l : t.lines) s += l + "\n"; return s; }()
                                   << "query:\n"
                                   << [&] { std::string s; for (auto& l : q.lines) s += l + "\n"; return s; }() << out;
        nonZero += expected > 0;
    }
    // Guards against a hollow pass: if nearly all counts were zero, a search that finds nothing
    // would agree as well.
    EXPECT_GT(nonZero, 100); // the pieces mostly do occur
}

TEST(SubStructureSearch, LargestMoleculesAreSearched)
{
    // A chain of 255 carbons holds a chain of 8 in 248 places.
    auto chain = [](int n) {
        std::string atoms, bonds;
        for (int i = 1; i <= n; ++i) {
            atoms += " C";
            if (i > 1)
                bonds += " " + std::to_string(i - 1) + "-" + std::to_string(i);
        }
        return Mol(atoms, bonds);
    };
    // 255 - 8 + 1 starting places; reading the query backwards covers the same bonds and adds
    // nothing.
    EXPECT_EQ(Search(chain(255), chain(8)), 248);
    EXPECT_EQ(Search(chain(255), chain(255)), 1);
}
