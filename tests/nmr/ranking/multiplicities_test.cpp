// Predicted proton multiplicities of real molecules by the coupling rules.
#include <gtest/gtest.h>

#include <array>

#include "NmrTestUtil.h"
#include "TestMolecules.h"
#include "nmr/engine/PredictionState.h"
#include "nmr/ranking/Multiplicities.h"

namespace nmr {
namespace {

using nmrtest::Benzene;
using nmrtest::Molfile;
using nmrtest::PredictedMolecule;
using Pattern = std::array<int16_t, kPatternSlots>;

class Multiplicities : public nmrtest::WithMinimalTables {};

TEST_F(Multiplicities, TheCouplingRulesOnRealMolecules)
{
    struct Case {
        const char* what;
        Molfile molfile;
        int atom;  // engine atom whose first record is checked
        Pattern pattern;
    };
    const Molfile diethylEther = Molfile().Atom("C").Atom("C").Atom("O").Atom("C").Atom("C").Chain({1, 2, 3, 4, 5}, 1);
    const Molfile propan2ol = Molfile().Atom("C").Atom("C").Atom("C").Atom("O").Chain({1, 2, 3}, 1).Bond(2, 4, 1);
    const Molfile propene = Molfile().Atom("C").Atom("C").Atom("C").Bond(1, 2, 2).Bond(2, 3, 1);
    const Molfile ethanol = Molfile().Atom("C").Atom("C").Atom("O").Chain({1, 2, 3}, 1);
    const Molfile methylAcetamide =
        Molfile().Atom("C").Atom("C").Atom("O").Atom("N").Atom("C").Bond(1, 2, 1).Bond(2, 3, 2).Bond(2, 4, 1).Bond(4, 5, 1);
    const Molfile norbornane = Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
                                   .Chain({1, 2, 3, 4, 5, 6, 1}, 1).Bond(1, 7, 1).Bond(7, 4, 1);
    const Case cases[] = {
        {"ethoxy CH3: a triplet", diethylEther, 0, {3, 6, 6, 6, 6, 6}},
        {"ethoxy CH2: a quartet", diethylEther, 1, {4, 6, 6, 6, 6, 6}},
        {"isopropyl CH3: a doublet", propan2ol, 0, {2, 6, 6, 6, 6, 6}},
        {"isopropyl CH: a septet, six or more lines", propan2ol, 1, {6, 6, 6, 6, 6, 6}},
        {"OH next to a CH: singlet, else doublet", propan2ol, 3, {1, 2, 6, 6, 6, 6}},
        {"OH next to a CH2: singlet, else triplet", ethanol, 2, {1, 3, 6, 6, 6, 6}},
        {"vinyl =CH2: no defined multiplicity", propene, 0, {0, 3, 5, 6, 6, 6}},
        {"vinyl =CH: no defined multiplicity", propene, 1, {0, 6, 6, 6, 6, 6}},
        {"allylic CH3: a doublet, else coupled across the double bond", propene, 2, {2, 4, 6, 6, 6, 6}},
        {"benzene: one class, a singlet", Benzene(), 0, {1, 6, 6, 6, 6, 6}},
        {"toluene ortho H: a doublet with one meta proton", Benzene({"C"}), 1, {2, 5, 6, 6, 6, 6}},
        {"toluene meta H: two ortho protons", Benzene({"C"}), 2, {3, 6, 6, 6, 6, 6}},
        {"toluene para H: two ortho protons", Benzene({"C"}), 3, {3, 6, 6, 6, 6, 6}},
        {"4-chlorotoluene: the meta proton is equivalent", Benzene({"C", "", "", "Cl"}), 1, {2, 6, 6, 6, 6, 6}},
        {"fluorobenzene ortho H: the fluorine adds a line", Benzene({"F"}), 1, {3, 6, 6, 6, 6, 6}},
        {"methoxy: a singlet", Molfile().Atom("C").Atom("O").Atom("C").Chain({1, 2, 3}, 1), 0, {1, 6, 6, 6, 6, 6}},
        {"ethane: equivalent methyls, a singlet", Molfile().Atom("C").Atom("C").Bond(1, 2, 1), 0, {1, 6, 6, 6, 6, 6}},
        {"amide NH: singlet, else a quartet from its N-methyl", methylAcetamide, 3, {1, 4, 6, 6, 6, 6}},
        {"N-methyl: singlet, else a doublet from the NH", methylAcetamide, 4, {1, 2, 6, 6, 6, 6}},
        {"bridgehead in three rings: a singlet first", norbornane, 0, {1, 6, 6, 6, 6, 6}},
    };
    for (const Case& c : cases) {
        PredictedMolecule prediction(c.molfile.Text(), 1);
        ASSERT_EQ(NmrErrorCode::Success, prediction.code) << c.what;
        PredictMultiplicities(*prediction.molecule);
        const ShiftRecord* record = prediction.Atom(c.atom).shiftRecord;
        ASSERT_NE(nullptr, record) << c.what;
        EXPECT_EQ(c.pattern, record->pattern) << c.what;
    }
}

TEST_F(Multiplicities, ACarbonPredictionLeavesThePatternsAlone)
{
    PredictedMolecule prediction(Molfile().Atom("C").Atom("C").Bond(1, 2, 1).Text(), 7);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    PredictMultiplicities(*prediction.molecule);
    EXPECT_EQ((Pattern{}), prediction.Atom(0).shiftRecord->pattern);
}

}  // namespace
}  // namespace nmr
