// Each strain rule end to end: the structures kept under the rule are
// exactly the unconstrained structures that obey the rule when finished,
// judged here directly on every structure from its simple cycles and the sp
// states of its atoms.
#include <gtest/gtest.h>

#include "rings_TestSupport.h"

namespace {
using namespace rings_test;

bool AnyPair(const std::vector<Ring>& rings, int s, int t, const std::function<bool(const Ring&, const Ring&)>& f) {
    for (size_t i = 0; i < rings.size(); ++i)
        for (size_t j = 0; j < rings.size(); ++j)
            if (i != j && static_cast<int>(rings[i].atoms.size()) == s &&
                static_cast<int>(rings[j].atoms.size()) == t && f(rings[i], rings[j]))
                return true;
    return false;
}

// Whether the finished structure shows the arrangement that the rule forbids.
bool Violates(const Mol& m, int rule, int partnerLimit = 7) {
    std::vector<Ring> rings = SimpleCycles(m.order);
    int n = m.Size();
    std::vector<int> sp(n);
    for (int i = 0; i < n; ++i) sp[i] = SpState(m, i);
    auto hasSp = [&](const Ring& r, int state) {
        for (int a : r.atoms)
            if (sp[a] == state) return true;
        return false;
    };
    auto allSp2 = [&](const Ring& r) {
        for (int a : r.atoms)
            if (sp[a] != 2) return false;
        return true;
    };
    switch (rule) {
        case 1: return AnyPair(rings, 3, 3, [](const Ring& x, const Ring& y) { return SharedBonds(x, y) > 0; });
        case 2: return AnyPair(rings, 4, 4, [](const Ring& x, const Ring& y) { return SharedBonds(x, y) == 2; });
        case 3:
            return AnyPair(rings, 3, 4, [&](const Ring& x, const Ring& y) {
                return SharedBonds(x, y) == 1 && (hasSp(x, 2) || hasSp(y, 2));
            });
        case 4:
            for (auto& r : rings)
                if (r.atoms.size() <= 8 && hasSp(r, 1)) return true;
            return false;
        case 5:
        case 6:
            for (auto& r : rings)
                if (static_cast<int>(r.atoms.size()) == rule - 2 && allSp2(r)) return true;
            return false;
        default: {
            bool anySp2 = false, heavyNotBoth = false;
            for (int i = 0; i < n; ++i) {
                anySp2 = anySp2 || sp[i] == 2;
                for (int j = i + 1; j < n; ++j)
                    if (m.order[i][j] > 0 && !(sp[i] == 2 && sp[j] == 2)) heavyNotBoth = true;
            }
            if (rings.size() < 2 || !anySp2 || !heavyNotBoth) return false;
            for (auto& r : rings) {
                int s = static_cast<int>(r.atoms.size());
                if (s < 4 || s > 7) continue;
                int notBoth = 0;
                bool touching = true;
                for (auto& [x, y] : r.bonds) {
                    touching = touching && (sp[x] == 2 || sp[y] == 2);
                    notBoth += !(sp[x] == 2 && sp[y] == 2);
                }
                if (!touching || notBoth > 2) continue;
                for (auto& q : rings) {
                    int t = static_cast<int>(q.atoms.size());
                    if (t < 3 || t > std::min(partnerLimit, 11)) continue;
                    int k = SharedBonds(r, q);
                    if ((k == 2 && t != partnerLimit) || (k == 3 && s >= 6 && t >= 6)) return true;
                }
            }
            return false;
        }
    }
}

struct Formula {
    const char* formula;
    int carbons;
};

TEST(StrainRulesTest, KeptSetIsTheUnconstrainedSetFilteredOnFinishedStructures) {
    for (Formula f : {Formula{"C4H6", 4}, Formula{"C6H6", 6}, Formula{"C6H8", 6}}) {
        std::string mol = AtomsMolfile(std::vector<std::string>(f.carbons, "C"));
        std::string base = std::string("Molecular formula: ") + f.formula + "\n";
        std::vector<Mol> all = RunGenerator("all", base, mol);
        ASSERT_FALSE(all.empty()) << f.formula;
        for (int rule = 1; rule <= 7; ++rule) {
            std::vector<Mol> kept = RunGenerator("strain", base + "Strain " + std::to_string(rule) + "\n", mol);
            auto expected = FormsWhere(all, [&](const Mol& m) { return !Violates(m, rule); });
            EXPECT_EQ(Forms(kept), expected) << f.formula << " Strain " << rule;
        }
        // "Strain 7" followed by 2: partners of 3 to 5 atoms.
        std::vector<Mol> kept = RunGenerator("strain7", base + "Strain 7: 2\n", mol);
        EXPECT_EQ(Forms(kept), FormsWhere(all, [](const Mol& m) { return !Violates(m, 7, 5); })) << f.formula;
    }
}

TEST(StrainRulesTest, Strain1LosesExactlyBicyclobutaneFromC4H6) {
    std::string mol = AtomsMolfile({"C", "C", "C", "C"});
    std::vector<Mol> all = RunGenerator("c4", "Molecular formula: C4H6\n", mol);
    std::vector<Mol> kept = RunGenerator("c4s1", "Molecular formula: C4H6\nStrain 1\n", mol);
    ASSERT_EQ(all.size(), kept.size() + 1);
    auto lost = Forms(all);
    for (auto& f : Forms(kept)) lost.erase(lost.find(f));
    ASSERT_EQ(lost.size(), 1u);
    // The lost structure: four carbons, five single bonds, two fused three-membered rings.
    Mol bicyclo;
    bicyclo.symbols = {"C", "C", "C", "C"};
    bicyclo.order = {{0, 1, 1, 1}, {1, 0, 1, 0}, {1, 1, 0, 1}, {1, 0, 1, 0}};
    EXPECT_EQ(*lost.begin(), CanonicalForm(bicyclo));
}

TEST(StrainRulesTest, SeveralRulesTogetherKeepWhatObeysEveryOne) {
    std::string mol = AtomsMolfile(std::vector<std::string>(6, "C"));
    std::vector<Mol> all = RunGenerator("all", "Molecular formula: C6H6\n", mol);
    std::vector<Mol> kept = RunGenerator("many", "Molecular formula: C6H6\nStrain 5\nStrain 1\nStrain 4\nStrain 7\n", mol);
    EXPECT_EQ(Forms(kept), FormsWhere(all, [](const Mol& m) {
                  return !Violates(m, 1) && !Violates(m, 4) && !Violates(m, 5) && !Violates(m, 7);
              }));
}

// A skeleton whose six carbons are all sp2, with a six-membered ring that
// shares two bonds with a three-membered one: no bond between carbons joins
// an atom that is not sp2, so "Strain 7" lets it pass, however its
// hydrogens are written.
TEST(StrainRulesTest, Strain7NeverCountsBondsToHydrogen) {
    const char* bonds =
        "  1  2  1  0  0  0  0\n  1  3  2  0  0  0  0\n  3  2  1  0  0  0  0\n  1  4  1  0  0  0  0\n"
        "  4  5  2  0  0  0  0\n  5  6  1  0  0  0  0\n  6  2  2  0  0  0  0\n";
    auto atomLine = [](const char* sym, int hcount) {
        char line[128];
        std::snprintf(line, sizeof line, "    0.0000    0.0000    0.0000 %-3s 0  0  0  %d  0  0  0  0  0  0  0  0\n",
                      sym, hcount);
        return std::string(line);
    };
    const int hydrogens[6] = {0, 0, 1, 1, 1, 1};
    std::string implicit = "skeleton\n  test\n\n  6  7  0  0  0  0  0  0  0  0999 V2000\n";
    std::string counts = implicit;
    for (int i = 0; i < 6; ++i) {
        implicit += atomLine("C", 0);
        counts += atomLine("C", hydrogens[i] == 0 ? 0 : hydrogens[i] + 1);
    }
    implicit += std::string(bonds) + "M  END\n";
    counts += std::string(bonds) + "M  END\n";
    std::string atoms = "skeleton\n  test\n\n 10 11  0  0  0  0  0  0  0  0999 V2000\n";
    for (int i = 0; i < 6; ++i) atoms += atomLine("C", 0);
    for (int i = 0; i < 4; ++i) atoms += atomLine("H", 0);
    atoms += bonds;
    atoms += "  3  7  1  0  0  0  0\n  4  8  1  0  0  0  0\n  5  9  1  0  0  0  0\n  6 10  1  0  0  0  0\nM  END\n";

    for (const std::string& mol : {implicit, counts, atoms}) {
        std::vector<Mol> all = RunGenerator("sk", "Molecular formula: C6H4\n", mol);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_FALSE(Violates(all[0], 7));
        EXPECT_EQ(RunGenerator("sk7", "Molecular formula: C6H4\nStrain 7\n", mol).size(), 1u);
    }
}

}  // namespace
