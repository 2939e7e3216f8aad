// Topological symmetry classes and the averaging of predicted shifts: the
// classes against the orbits of a brute-force automorphism search, the
// split of diastereotopic methyls, the averaging itself and its limits.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "NmrTestUtil.h"
#include "TestMolecules.h"
#include "TestTables.h"
#include "nmr/engine/PredictionState.h"
#include "nmr/engine/Symmetry.h"

namespace nmr {
namespace {

using nmrtest::Benzene;
using nmrtest::Chain;
using nmrtest::Molfile;
using nmrtest::PredictedMolecule;

class Symmetry : public nmrtest::WithInertTables {};

// Every automorphism of the engine molecule that keeps types, hydrogen
// counts, ring data and bond types, found by plain backtracking; the orbit
// of an atom is the set of atoms some automorphism maps it to.
class Orbits {
public:
    // The whole search runs in the constructor, so the orbits describe the molecule as it is at
    // that moment. Each atom starts in its own orbit, and Extend(0) adds the rest. The molecule is
    // held by reference and must outlive this object.
    explicit Orbits(const EngineMolecule& molecule) : molecule_(molecule), image_(molecule.nAtoms, -1)
    {
        for (int16_t i = 0; i < molecule.nAtoms; ++i) orbit_[i].insert(i);
        Extend(0);
    }

    // True when a and b lie in one orbit.
    bool Same(int16_t a, int16_t b) const { return orbit_.at(a).count(b) > 0; }

private:
    // Returns 0 for two atoms that are not bonded. Extend relies on this: comparing these values
    // also rejects a mapping that puts a bonded pair on an unbonded one, or the reverse.
    int BondType(int16_t a, int16_t b) const
    {
        const EngineAtom& atom = molecule_.atoms[a];
        for (int k = 0; k < atom.nNeighbours; ++k)
            if (atom.neighbours[k] == b) return atom.bondTypes[k];
        return 0;
    }

    // Compares what belongs to the atoms alone, to prune the search early. Bonds are left to
    // Extend, which knows where the neighbours went.
    bool Alike(const EngineAtom& a, const EngineAtom& b) const
    {
        return a.type == b.type && a.nH == b.nH && a.nNeighbours == b.nNeighbours && a.nAtomRings == b.nAtomRings &&
               a.smallestRing == b.smallestRing;
    }

    // On entry atoms 0 to k-1 have their images in image_, and every bond among them is kept. Each
    // call tries all atoms m as the image of atom k and recurses once per fit. The number of
    // complete mappings grows quickly with symmetry, so this suits only small molecules.
    void Extend(int16_t k)
    {
        if (k == molecule_.nAtoms) {
            // One complete automorphism adds one image to each orbit. No merging of orbits is
            // needed afterwards: automorphisms can be chained and inverted, so the images of an
            // atom over all of them already are its full orbit, and Same(a, b) agrees with Same(b,
            // a).
            for (int16_t i = 0; i < k; ++i) orbit_[i].insert(image_[i]);
            return;
        }
        for (int16_t m = 0; m < molecule_.nAtoms; ++m) {
            // No atom may be used as an image twice. Only the first k entries count, as the later
            // ones are not assigned yet.
            if (std::find(image_.begin(), image_.begin() + k, m) != image_.begin() + k) continue;
            if (!Alike(molecule_.atoms[k], molecule_.atoms[m])) continue;
            bool bondsKept = true;
            // Checking against the earlier atoms is enough, because each pair is compared when its
            // later atom is placed. In diethyl ether, once atom 0 is mapped to atom 4, atom 1 must
            // go to an atom singly bonded to 4, which leaves only atom 3.
            for (int16_t j = 0; j < k && bondsKept; ++j) bondsKept = BondType(k, j) == BondType(m, image_[j]);
            if (!bondsKept) continue;
            image_[k] = m;
            Extend(static_cast<int16_t>(k + 1));
        }
        image_[k] = -1;
    }

    const EngineMolecule& molecule_;
    std::vector<int16_t> image_;
    std::map<int16_t, std::set<int16_t>> orbit_;
};

// The classes of the step are the orbits of the molecule's automorphisms,
// for molecules without diastereotopic methyl pairs.
TEST_F(Symmetry, ClassesAreTheOrbitsOfTheAutomorphisms)
{
    // The builder numbers atoms from 1, while the engine molecule and the failure messages below
    // count from 0.
    const std::pair<const char*, Molfile> molecules[] = {
        {"benzene", Benzene()},
        {"toluene", Benzene({"C"})},
        {"4-chlorotoluene", Benzene({"C", "", "", "Cl"})},
        {"1,3,5-trimethylbenzene", Benzene({"C", "", "C", "", "C"})},
        {"tert-butanol", Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("O")
                             .Bond(1, 2, 1).Bond(1, 3, 1).Bond(1, 4, 1).Bond(1, 5, 1)},
        {"2,2-dimethylpropane", Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
                                    .Bond(1, 2, 1).Bond(1, 3, 1).Bond(1, 4, 1).Bond(1, 5, 1)},
        {"pentan-3-one", Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("O")
                             .Chain({1, 2, 3, 4, 5}, 1).Bond(3, 6, 2)},
        {"cyclohexanol", Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("O")
                             .Ring({1, 2, 3, 4, 5, 6}, 1).Bond(1, 7, 1)},
        {"naphthalene", Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
                            .Atom("C").Atom("C")
                            .Bond(1, 2, 2).Bond(2, 3, 1).Bond(3, 4, 2).Bond(4, 5, 1).Bond(5, 6, 2).Bond(6, 1, 1)
                            .Bond(5, 7, 1).Bond(7, 8, 2).Bond(8, 9, 1).Bond(9, 10, 2).Bond(10, 4, 1)},
        {"diethyl ether", Molfile().Atom("C").Atom("C").Atom("O").Atom("C").Atom("C").Chain({1, 2, 3, 4, 5}, 1)},
        {"heptane", Chain(7)},
    };
    for (const auto& [name, molfile] : molecules) {
        PredictedMolecule prediction(molfile.Text(), 7);
        ASSERT_EQ(NmrErrorCode::Success, prediction.code) << name;
        const EngineMolecule& molecule = *prediction.molecule;
        const Orbits orbits(molecule);
        // Comparing the two answers for equality catches errors both ways: classes that join atoms
        // of different orbits, and classes that split one orbit.
        for (int16_t a = 0; a < molecule.nAtoms; ++a)
            for (int16_t b = 0; b < molecule.nAtoms; ++b)
                EXPECT_EQ(orbits.Same(a, b), molecule.atoms[a].symmetryClass == molecule.atoms[b].symmetryClass)
                    << name << ": atoms " << a << " and " << b;
    }
}

// Sets predicted shifts (13C units) on the first records of atoms and runs
// the symmetry step again; returns the shifts after it.
std::vector<int16_t> Average(PredictedMolecule& prediction, const std::map<int, int16_t>& shifts)
{
    EngineMolecule& molecule = *prediction.molecule;
    // Each atom named in the map must have a shift record, as the pointer is used unchecked. Atoms
    // not named keep the shift the prediction gave them, and that shift can still enter the
    // average of their class.
    for (const auto& [atom, shift] : shifts) molecule.atoms[atom].shiftRecord->shift = shift;
    EXPECT_EQ(NmrErrorCode::Success, FindSymmetryClasses(molecule));
    std::vector<int16_t> after;
    // Atoms without a record, such as the oxygen of tert-butanol, are returned as -1 so that the
    // positions in the result stay equal to the atom indices.
    for (int16_t i = 0; i < molecule.nAtoms; ++i)
        after.push_back(molecule.atoms[i].shiftRecord != nullptr ? molecule.atoms[i].shiftRecord->shift : -1);
    return after;
}

// The contribution in the first slot after the base, as (text, value).
std::pair<std::string, int16_t> FirstContribution(const ShiftRecord& record)
{
    const Contribution& slot = record.contributions[1];
    // A negative ref marks an empty slot. Otherwise ref is an index into the contribution list of
    // the shared prediction state, so the text has to be read while the prediction that filled it
    // is still the current one.
    if (slot.ref < 0) return {"", 0};
    return {Prediction().contributionList.at(slot.ref).text, slot.value};
}

TEST_F(Symmetry, EquivalentAtomsTakeTheMeanAndNoteTheirDifference)
{
    // tert-butanol: three methyls (atoms 1..3) of one class.
    PredictedMolecule prediction(Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("O")
                                     .Bond(1, 2, 1).Bond(1, 3, 1).Bond(1, 4, 1).Bond(1, 5, 1).Text(),
                                 7);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    const std::vector<int16_t> after = Average(prediction, {{0, 690}, {1, 310}, {2, 312}, {3, 318}});
    EXPECT_EQ((std::vector<int16_t>{690, 313, 313, 313, -1}), after) << "(310 + 312 + 318) / 3, truncated";
    const auto& atoms = prediction.molecule->atoms;
    // The correction is the mean minus the atom's own shift: 313 - 310 = 3, 313 - 312 = 1 and 313
    // - 318 = -5. Added to the old shift it gives the new one.
    EXPECT_EQ(std::make_pair(std::string("symmetry correction"), int16_t{3}), FirstContribution(*atoms[1].shiftRecord));
    EXPECT_EQ(std::make_pair(std::string("symmetry correction"), int16_t{1}), FirstContribution(*atoms[2].shiftRecord));
    EXPECT_EQ(std::make_pair(std::string("symmetry correction"), int16_t{-5}), FirstContribution(*atoms[3].shiftRecord));
    EXPECT_EQ(std::make_pair(std::string(""), int16_t{0}), FirstContribution(*atoms[0].shiftRecord))
        << "an atom of its own class keeps its shift";
}

TEST_F(Symmetry, ParaDisubstitutedBenzeneAveragesItsRingPairsButNotANotEstimatedAtom)
{
    // 4-chlorotoluene: ring atoms 1 (C-Me), 2/6, 3/5, 4 (C-Cl), methyl 7.
    PredictedMolecule prediction(Benzene({"C", "", "", "Cl"}).Text(), 7);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    // The keys count from 0, so ring atoms 2/6 are indices 1 and 5, and 3/5 are indices 2 and 4.
    // The first pair gives (1290 + 1300) / 2 = 1295.
    const std::vector<int16_t> after =
        Average(prediction, {{0, 1366}, {1, 1290}, {5, 1300}, {2, 1285}, {4, kNotEstimated}, {3, 1318}, {6, 210}});
    EXPECT_EQ(1295, after[1]);
    EXPECT_EQ(1295, after[5]);
    EXPECT_EQ(1285, after[2]) << "its partner is not estimated: nothing to average";
    EXPECT_EQ(kNotEstimated, after[4]);
    EXPECT_EQ(1366, after[0]);
    EXPECT_EQ(1318, after[3]);
}

TEST_F(Symmetry, DiastereotopicMethylsStayApart)
{
    struct Case {
        const char* name;
        Molfile molfile;
        // Both indices count from 0, one below the numbers used in the Bond calls.
        int methyl1;
        int methyl2;
        bool apart;
    };
    // The cases that average are near relatives of those that stay apart. In 2-methylbutane the
    // isopropyl group sits on a CH2, which is no stereocentre, and in 2-methylpropene the far end
    // of the double bond carries two hydrogens, so there is no cis and trans side.
    const Case cases[] = {
        // CH3-CH(OH)-CH(CH3)2: the isopropyl sits on a stereocentre.
        {"3-methylbutan-2-ol",
         Molfile().Atom("C").Atom("C").Atom("O").Atom("C").Atom("C").Atom("C")
             .Bond(1, 2, 1).Bond(2, 3, 1).Bond(2, 4, 1).Bond(4, 5, 1).Bond(4, 6, 1),
         4, 5, true},
        {"2-methylpropane", Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Bond(1, 2, 1).Bond(1, 3, 1).Bond(1, 4, 1),
         1, 2, false},
        {"2-methylbutane",
         Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Bond(1, 2, 1).Bond(1, 3, 1).Bond(1, 4, 1)
             .Bond(4, 5, 1),
         1, 2, false},
        // (CH3)2C=CH-CH3: the methyls are cis and trans to the CH.
        {"2-methylbut-2-ene",
         Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Bond(1, 2, 1).Bond(1, 3, 1).Bond(1, 4, 2)
             .Bond(4, 5, 1),
         1, 2, true},
        {"2-methylpropene", Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Bond(1, 2, 1).Bond(1, 3, 1).Bond(1, 4, 2),
         1, 2, false},
        // (CH3)2C=N-OH: a doubly bonded centre whose partner is a two-bonded nitrogen.
        {"acetone oxime",
         Molfile().Atom("C").Atom("C").Atom("C").Atom("N").Atom("O").Bond(1, 2, 1).Bond(1, 3, 1).Bond(1, 4, 2)
             .Bond(4, 5, 1),
         1, 2, true},
    };
    for (const Case& c : cases) {
        PredictedMolecule prediction(c.molfile.Text(), 7);
        ASSERT_EQ(NmrErrorCode::Success, prediction.code) << c.name;
        const std::vector<int16_t> after = Average(prediction, {{c.methyl1, 180}, {c.methyl2, 175}});
        if (c.apart) {
            EXPECT_EQ(180, after[c.methyl1]) << c.name;
            EXPECT_EQ(175, after[c.methyl2]) << c.name;
        } else {
            // (180 + 175) / 2 = 177, truncated. In 2-methylpropane the third methyl is given no
            // shift by this test, and the expected value is the mean of the two that are set.
            EXPECT_EQ(177, after[c.methyl1]) << c.name;
            EXPECT_EQ(177, after[c.methyl2]) << c.name;
        }
        const auto& atoms = prediction.molecule->atoms;
        // The classes are checked as well as the shifts, because unchanged shifts alone would not
        // prove that the methyls were put into different classes.
        EXPECT_EQ(c.apart, atoms[c.methyl1].symmetryClass != atoms[c.methyl2].symmetryClass) << c.name;
    }
}

TEST_F(Symmetry, StereochemicallyPlacedSitesKeepDifferentShifts)
{
    PredictedMolecule prediction(Benzene().Text(), 7);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    auto& atoms = prediction.molecule->atoms;
    // These two kinds take atoms 0 and 1 out of the averaging, although all six carbons of benzene
    // are equivalent.
    atoms[0].shiftRecord->kind = 6;
    atoms[1].shiftRecord->kind = 7;
    const std::vector<int16_t> after =
        Average(prediction, {{0, 1270}, {1, 1290}, {2, 1280}, {3, 1282}, {4, 1284}, {5, 1286}});
    EXPECT_EQ(1270, after[0]);
    EXPECT_EQ(1290, after[1]);
    // (1280 + 1282 + 1284 + 1286) / 4 = 1283. With atoms 0 and 1 included the mean would be 1282,
    // so this value also shows that they do not influence the others.
    for (int k = 2; k < 6; ++k) EXPECT_EQ(1283, after[k]) << k;
}

TEST_F(Symmetry, AFullRecordShowsTheCutInsteadOfOverrunningItsSlots)
{
    PredictedMolecule prediction(Benzene().Text(), 7);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    ShiftRecord& full = *prediction.molecule->atoms[0].shiftRecord;
    // Occupies every slot after the base: ref 0 is not negative, so none of them counts as empty
    // and the symmetry correction finds no room.
    for (int slot = 1; slot < kContributionSlots; ++slot) full.contributions[slot] = Contribution{0, 1};
    const std::vector<int16_t> after = Average(prediction, {{0, 1270}, {1, 1290}, {2, 1280}, {3, 1280}, {4, 1280}, {5, 1280}});
    // (1270 + 1290 + 4 * 1280) / 6 = 1280. Atom 0 would need a correction of 10, which its full
    // record cannot take.
    EXPECT_EQ(1280, after[0]) << "the shift is still averaged";
    const Contribution& last = full.contributions[kContributionSlots - 1];
    EXPECT_EQ("substituent list has been cut here", Prediction().contributionList.at(last.ref).text);
    // Only the reference of the last slot is replaced by the cut notice; the value 1 filled in
    // above stays.
    EXPECT_EQ(1, last.value);
}

// More than 99 environments: a note, the shifts as predicted, and the
// prediction still writes its results.
TEST_F(Symmetry, MoreThan99ClassesIsANoteThatKeepsTheResults)
{
    // An unbranched chain is mirrored about its middle, so its carbons form pairs: 200 atoms give
    // 100 classes, one over the limit, and the 198 atoms below give exactly 99.
    PredictedMolecule prediction(Chain(200).Text(), 7);
    EXPECT_EQ(NmrErrorCode::SymmetryNote, prediction.code);
    EXPECT_EQ(NmrErrorCode::SymmetryNote, prediction.exchange.status);
    EXPECT_EQ("Note that it was not possible to determine topological symmetry", prediction.exchange.errMssg);
    EXPECT_EQ(1, prediction.exchange.a[0].nNuclei) << "the results are written";
    EXPECT_EQ(NmrErrorCode::Success, PredictedMolecule(Chain(198).Text(), 7).code) << "99 classes are fine";
}

}  // namespace
}  // namespace nmr
