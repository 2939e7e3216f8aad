// Each atom, proton, tag, branch and neighbour constraint against a property
// computed here on every structure of the unconstrained run: the constrained
// run must write exactly the structures that have it, once each.
#include <map>

#include "AtomRunReference.h"

namespace {

using atomrun::Atoms;
using atomrun::ExpectExactly;
using atomrun::Input;
using atomrun::Mol;

bool InThreeRing(const Mol& m, int x, bool carbonOnly) {
    auto counts = [&](int y) { return !carbonOnly || m.el[y] == "C"; };
    for (int a : m.Neighbours(x))
        for (int b : m.Neighbours(x))
            if (a < b && counts(a) && counts(b) && m.ord[a][b] > 0) return true;
    return false;
}

bool IsON(const std::string& e) { return e == "O" || e == "N"; }

int CyclopropylH(const Mol& m) {
    int n = 0;
    for (int x = 0; x < m.Size(); ++x) {
        if (m.el[x] != "C" || m.H(x) == 0 || m.Sp(x) != 3 || !InThreeRing(m, x, true)) continue;
        bool hetero = false;
        for (int y : m.Neighbours(x)) hetero = hetero || IsON(m.el[y]);
        if (!hetero) n += m.H(x);
    }
    return n;
}

int VinylAromaticH(const Mol& m) {
    int n = 0;
    for (int x = 0; x < m.Size(); ++x) {
        if (m.el[x] != "C" || m.H(x) == 0 || m.H(x) + static_cast<int>(m.Neighbours(x).size()) != 3) continue;
        bool c_x = false;
        for (int y : m.Neighbours(x)) c_x = c_x || ((IsON(m.el[y]) || m.el[y] == "S") && m.ord[x][y] == 2);
        if (!c_x) n += m.H(x);
    }
    return n;
}

int HeteroH(const Mol& m) {
    int n = 0;
    for (int x = 0; x < m.Size(); ++x) {
        if (m.el[x] != "C" || m.H(x) == 0 || m.H(x) + static_cast<int>(m.Neighbours(x).size()) != 4) continue;
        bool next = false;
        for (int y : m.Neighbours(x)) next = next || IsON(m.el[y]);
        if (next && !InThreeRing(m, x, false)) n += m.H(x);
    }
    return n;
}

atomrun::Property Global(std::function<bool(const Mol&)> f) {
    return [f](const Mol& m, const std::vector<int>&) { return f(m); };
}

TEST(AtomConstraintsRunTest, ProtonKinds) {
    const Input c4 = Atoms("C C C C"), c5 = Atoms("C C C C C"), c3o = Atoms("C C C O");
    ExpectExactly("cyclopropyl", "C4H8", c4, "Proton: cyclopropyl MIN:1",
                  Global([](const Mol& m) { return CyclopropylH(m) >= 1; }), 1);
    ExpectExactly("cyclopropyl5", "C5H8", c5, "Proton: c MIN: 2, MAX: 4",
                  Global([](const Mol& m) { return CyclopropylH(m) >= 2 && CyclopropylH(m) <= 4; }));
    ExpectExactly("vinyl", "C5H8", c5, "Proton: vinyl MAX: 0", Global([](const Mol& m) { return VinylAromaticH(m) == 0; }));
    ExpectExactly("vinyl2", "C5H8", c5, "Proton: vinyl-aromatic MIN: 3",
                  Global([](const Mol& m) { return VinylAromaticH(m) >= 3; }));
    ExpectExactly("hetero", "C3H8O", c3o, "Proton: hetero MIN: 3", Global([](const Mol& m) { return HeteroH(m) >= 3; }), 1);
    ExpectExactly("hetero2", "C3H6O", c3o, "Proton: h MAX: 1", Global([](const Mol& m) { return HeteroH(m) <= 1; }));
}

int CountAtoms(const Mol& m, const std::string& e, int h, int sp) {
    int n = 0;
    for (int x = 0; x < m.Size(); ++x)
        if (m.el[x] == e && (h == -1 || m.H(x) == h) && (sp == -1 || m.Sp(x) == sp)) n += 1;
    return n;
}

TEST(AtomConstraintsRunTest, AtomCounts) {
    const Input c4 = Atoms("C C C C"), c5 = Atoms("C C C C C"), c3o = Atoms("C C C O");
    struct Case {
        const char* name;
        const char* formula;
        Input in;
        const char* line;
        std::string e;
        int h, sp, min, max;
    } cases[] = {
        {"h2sp2", "C4H8", c4, "Atom: C H: 2, SP: 2, MIN: 1", "C", 2, 2, 1, -1},
        {"h0", "C5H10", c5, "Atom: C H: 0, MAX: 0", "C", 0, -1, -1, 0},
        {"h0max1", "C5H8", c5, "Atom: C H: 0, MIN: 1, MAX: 1", "C", 0, -1, 1, 1},
        {"hmax", "C5H10", c5, "Atom: C H: 3, MIN: 2", "C", 3, -1, 2, -1},
        {"hmaxrange", "C5H8", c5, "Atom: C H: 3, MIN: 1, MAX: 1", "C", 3, -1, 1, 1},
        {"sp1", "C5H8", c5, "Atom: C SP: 1, MIN: 2", "C", -1, 1, 2, -1},
        {"oxygen", "C3H6O", c3o, "Atom: O H: 1, MIN: 1", "O", 1, -1, 1, -1},
    };
    for (const Case& c : cases) {
        ExpectExactly(c.name, c.formula, c.in, c.line, Global([c](const Mol& m) {
                          int n = CountAtoms(m, c.e, c.h, c.sp);
                          return c.min <= n && (c.max == -1 || n <= c.max);
                      }));
    }
}

int VicinalH(const Mol& m, int t) {
    int s = 0;
    for (int y : m.Neighbours(t)) s += m.H(y);
    return s;
}

int AlfaBetaCount(const Mol& m, int t) {
    std::vector<bool> alfa(m.Size(), false);
    for (int y : m.Neighbours(t)) alfa[y] = true;
    int n = 0;
    for (int x = 0; x < m.Size(); ++x)
        for (int y = x + 1; y < m.Size(); ++y)
            if (m.ord[x][y] == 2 && x != t && y != t && (alfa[x] || alfa[y])) n += 1;
    return n;
}

TEST(AtomConstraintsRunTest, HydrogenAndUnsaturationTags) {
    const Input c5 = Atoms("C C C C C"), c4o = Atoms("C C C C O");
    ExpectExactly("vh", "C5H10", c5, "Vicinal hydrogen atom tag: 1 MIN: 5, MAX: 5",
                  [](const Mol& m, const std::vector<int>& at) { return VicinalH(m, at[0]) == 5; });
    ExpectExactly("vh_o", "C4H8O", c4o, "Vicinal hydrogen atom tag: 5 MIN: 4",
                  [](const Mol& m, const std::vector<int>& at) { return VicinalH(m, at[4]) >= 4; });
    ExpectExactly("ab", "C5H8", c5, "Alfa-beta unsaturation atom tag: 1 MIN: 1",
                  [](const Mol& m, const std::vector<int>& at) { return AlfaBetaCount(m, at[0]) >= 1; });
    ExpectExactly("ab2", "C5H6", c5, "Alfa-beta unsaturation atom tag: 2 MIN: 2",
                  [](const Mol& m, const std::vector<int>& at) { return AlfaBetaCount(m, at[1]) >= 2; });
    ExpectExactly("ab0", "C5H8", c5, "Alfa-beta unsaturation atom tag: 1 MAX: 0",
                  [](const Mol& m, const std::vector<int>& at) { return AlfaBetaCount(m, at[0]) == 0; });
    ExpectExactly("abo", "C4H6O", c4o, "Alfa-beta unsaturation atom tag: 5 MIN: 1",
                  [](const Mol& m, const std::vector<int>& at) { return AlfaBetaCount(m, at[4]) >= 1; });
    ExpectExactly("nh", "C5H10", c5, "Neighboring atom tag: 2 (H), MIN: 2, MAX: 2",
                  [](const Mol& m, const std::vector<int>& at) { return m.H(at[1]) == 2; });
}

TEST(AtomConstraintsRunTest, InternalUnsaturationKeepsTheInputPartAsItIs) {
    Input chain = Atoms("C C C C C");
    chain.bonds = {{0, 1, 1}, {1, 2, 1}};
    ExpectExactly("intern", "C5H8", chain, "Internal unsaturation atom tag: 2",
                  [](const Mol& m, const std::vector<int>& at) {
                      return m.ord[at[0]][at[1]] == 1 && m.ord[at[1]][at[2]] == 1 && m.ord[at[0]][at[2]] == 0;
                  });
    // The frozen part also carries another tag.
    ExpectExactly("intern_tagged", "C5H10", chain, "Internal unsaturation atom tag: 2\nVicinal hydrogen atom tag: 3 MIN: 4",
                  [](const Mol& m, const std::vector<int>& at) {
                      int vh = 0;
                      for (int y : m.Neighbours(at[2])) vh += m.H(y);
                      return m.ord[at[0]][at[1]] == 1 && m.ord[at[1]][at[2]] == 1 && m.ord[at[0]][at[2]] == 0 && vh >= 4;
                  });
    // Two frozen parts.
    Input two = Atoms("C C C C C C");
    two.bonds = {{0, 1, 1}, {1, 2, 1}, {3, 4, 1}};
    ExpectExactly("intern_two", "C6H12", two, "Internal unsaturation atom tag: 2\nInternal unsaturation atom tag: 4",
                  [](const Mol& m, const std::vector<int>& at) {
                      return m.ord[at[0]][at[1]] == 1 && m.ord[at[1]][at[2]] == 1 && m.ord[at[0]][at[2]] == 0 &&
                             m.ord[at[3]][at[4]] == 1;
                  });
}

// Branches of t: per neighbour, its part of the structure without t; a part
// that holds a second neighbour of t is no branch.
int Branches(const Mol& m, int t, const std::map<std::string, int>& heavy, int hydrogens) {
    int n = 0;
    for (int start : m.Neighbours(t)) {
        std::vector<bool> seen(m.Size(), false);
        std::vector<int> stack = {start};
        seen[start] = true;
        seen[t] = true;
        std::map<std::string, int> counts;
        int h = 0, touching = 0;
        while (!stack.empty()) {
            int x = stack.back();
            stack.pop_back();
            counts[m.el[x]] += 1;
            h += m.H(x);
            if (m.ord[x][t] > 0) touching += 1;
            for (int y : m.Neighbours(x))
                if (!seen[y]) {
                    seen[y] = true;
                    stack.push_back(y);
                }
        }
        if (touching == 1 && counts == heavy && (hydrogens == -1 || h == hydrogens)) n += 1;
    }
    return n;
}

TEST(AtomConstraintsRunTest, BranchAtomTag) {
    const Input c5 = Atoms("C C C C C"), c6 = Atoms("C C C C C C"), c4o = Atoms("C C C C O");
    using Counts = std::map<std::string, int>;
    ExpectExactly("ethyl2", "C6H14", c6, "Branch atom tag: 1 F: C2H5, MIN: 2",
                  [](const Mol& m, const std::vector<int>& at) { return Branches(m, at[0], Counts{{"C", 2}}, 5) >= 2; },
                  1);
    ExpectExactly("ethyl", "C5H10", c5, "Branch atom tag: 1 F: C2H5, MIN: 1",
                  [](const Mol& m, const std::vector<int>& at) { return Branches(m, at[0], Counts{{"C", 2}}, 5) >= 1; });
    ExpectExactly("vinyl", "C5H8", c5, "Branch atom tag: 3 FORMULA: C2H3, MIN: 1",
                  [](const Mol& m, const std::vector<int>& at) { return Branches(m, at[2], Counts{{"C", 2}}, 3) >= 1; });
    ExpectExactly("twoc", "C5H8", c5, "Branch atom tag: 1 F: C2, MIN: 1",
                  [](const Mol& m, const std::vector<int>& at) { return Branches(m, at[0], Counts{{"C", 2}}, -1) >= 1; });
    ExpectExactly("none", "C5H10", c5, "Branch atom tag: 1 F: C1H3, MAX: 0",
                  [](const Mol& m, const std::vector<int>& at) { return Branches(m, at[0], Counts{{"C", 1}}, 3) == 0; });
    ExpectExactly("hydroxy", "C4H10O", c4o, "Branch atom tag: 1 F: O1H1, MIN: 1",
                  [](const Mol& m, const std::vector<int>& at) { return Branches(m, at[0], Counts{{"O", 1}}, 1) >= 1; });
    // Hydrogen atoms of the input on t are branches of their own that never
    // count; on a branch atom they count as its hydrogens.
    Input withH = c5;
    withH.hydrogens = {1, 3, 0, 0, 0};
    ExpectExactly("explicit_h", "C5H12", withH, "Branch atom tag: 1 F: C1H3, MIN: 2",
                  [](const Mol& m, const std::vector<int>& at) { return Branches(m, at[0], Counts{{"C", 1}}, 3) >= 2; },
                  1);
    // Two tagged atoms that differ only in their branch formulas must not be
    // taken as interchangeable by the search.
    ExpectExactly("twotags", "C6H14", c6, "Branch atom tag: 1 F: C1H3, MIN: 2\nBranch atom tag: 2 F: C2H5, MIN: 1",
                  [](const Mol& m, const std::vector<int>& at) {
                      return Branches(m, at[0], Counts{{"C", 1}}, 3) >= 2 &&
                             Branches(m, at[1], Counts{{"C", 2}}, 5) >= 1;
                  });
}

struct Pattern {
    std::vector<std::string> elements;  // empty: any element
    int b, h, sp, min, max;
    bool countsHydrogens;
};

int MatchingNeighbours(const Mol& m, int t, const Pattern& p) {
    int n = 0;
    for (int y : m.Neighbours(t)) {
        bool listed = p.elements.empty() ||
                      std::find(p.elements.begin(), p.elements.end(), m.el[y]) != p.elements.end();
        if (listed && (p.b == -1 || m.ord[t][y] == p.b) && (p.h == -1 || m.H(y) == p.h) &&
            (p.sp == -1 || m.Sp(y) == p.sp))
            n += 1;
    }
    return n + (p.countsHydrogens ? m.H(t) : 0);
}

TEST(AtomConstraintsRunTest, NeighboringAtomTag) {
    const Input c5 = Atoms("C C C C C"), c4o = Atoms("C C C C O"), c4n = Atoms("C C C N");
    struct Case {
        const char* name;
        const char* formula;
        Input in;
        const char* line;
        int tag;
        Pattern p;
    } cases[] = {
        {"double", "C5H8", c5, "Neighboring atom tag: 1 (C), B: 2, MIN: 1", 0, {{"C"}, 2, -1, -1, 1, -1, false}},
        {"single2", "C5H8", c5, "Nei: 1 (C), B: 1, MIN: 2, MAX: 2", 0, {{"C"}, 1, -1, -1, 2, 2, false}},
        {"elements", "C4H8O", c4o, "Nei: 2 (O C), MIN: 2", 1, {{"O", "C"}, -1, -1, -1, 2, -1, false}},
        {"elementsmax", "C4H8O", c4o, "Nei: 5 (C), MAX: 1", 4, {{"C"}, -1, -1, -1, -1, 1, false}},
        {"methyls", "C5H10", c5, "Nei: 1 (C), H: 3, MIN: 2", 0, {{"C"}, -1, 3, -1, 2, -1, false}},
        {"h_and_sp", "C5H10", c5, "Nei: 1 (C), H: 3, SP: 3, MIN: 2", 0, {{"C"}, -1, 3, 3, 2, -1, false}},
        {"h_and_sp2", "C5H8", c5, "Nei: 1 (C), H: 2, SP: 3, MIN: 1, MAX: 1", 0, {{"C"}, -1, 2, 3, 1, 1, false}},
        {"b_and_h", "C5H8", c5, "Nei: 1 (C), B: 1, H: 2, MIN: 1", 0, {{"C"}, 1, 2, -1, 1, -1, false}},
        {"b_and_h2", "C5H8", c5, "Nei: 1 (C), B: 2, H: 1, MIN: 1", 0, {{"C"}, 2, 1, -1, 1, -1, false}},
        {"b_and_sp", "C5H6", c5, "Nei: 1 (C), B: 1, SP: 2, MIN: 2", 0, {{"C"}, 1, -1, 2, 2, -1, false}},
        {"sp_only", "C5H8", c5, "Nei: 1 (C), SP: 2, MIN: 2", 0, {{"C"}, -1, -1, 2, 2, -1, false}},
        {"all", "C5H10", c5, "Nei: 1 (C ALL), MIN: 3", 0, {{}, -1, -1, -1, 3, -1, false}},
        {"hydrogens", "C5H10", c5, "Nei: 1 (C H), MIN: 4", 0, {{"C"}, -1, -1, -1, 4, -1, true}},
        {"amine", "C3H9N", c4n, "Nei: 4 (C), H: 3, MIN: 1", 3, {{"C"}, -1, 3, -1, 1, -1, false}},
        {"default", "C4H8O", c4o, "Nei: 5 (C), B: 2", 4, {{"C"}, 2, -1, -1, 1, -1, false}},
    };
    for (const Case& c : cases) {
        Pattern p = c.p;
        int tag = c.tag;
        ExpectExactly(c.name, c.formula, c.in, c.line, [p, tag](const Mol& m, const std::vector<int>& at) {
            int n = MatchingNeighbours(m, at[tag], p);
            return p.min <= n && (p.max == -1 || n <= p.max);
        });
    }
}

}  // namespace
