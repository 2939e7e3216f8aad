// Hydrogen rules that make a query and a target comparable: implied
// hydrogens from the valence, conversion of hydrogen atoms into hydrogen
// counts, and removal of hydrogen atoms.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "search/AdjacList.h"
#include "Messages.h"

namespace substructure {
namespace {

int8_t SaturatedByte(int v)
{
    // Clamping before the cast keeps the sign: 200 is stored as 127, where a plain cast would give
    // -56.
    return static_cast<int8_t>(std::clamp(v, int{INT8_MIN}, int{INT8_MAX}));
}

// Valence used by the hydrogen rules; 0 for elements without one.
int RuleValence(int element)
{
    switch (element) {
    case kBoron:
    case kNitrogen:
    case kPhosphorus: return 3;
    case kCarbon: return 4;
    case kOxygen:
    case kSulfur: return 2;
    default: return 0;
    }
}

} // namespace

int SAtom::ImpliedBeforeClamp(int explicitH) const
{
    // Nitrogen with charge 1 and order sum 3 has 3 - 3 - 0 + 1 = 1 hydrogen left, while carbon
    // loses one per unit of charge of either sign. An overfilled atom gives a negative result,
    // which the conversion needs to tell it from a full one.
    switch (element) {
    case kBoron:
    case kNitrogen:
    case kPhosphorus: return 3 - orderSum - explicitH + charge;
    case kCarbon: return 4 - orderSum - explicitH - std::abs(int{charge});
    case kOxygen:
    case kSulfur: return 2 - orderSum - explicitH + charge;
    default: return 0;
    }
}

int SAtom::GetImpliedHydrogenes(int explicitH) const
{
    return std::max(0, ImpliedBeforeClamp(explicitH));
}

void SAtom::AddHydrogen()
{
    // A nonzero value is the hydrogen count plus one and 0 means unspecified, so the first
    // hydrogen goes straight to 2.
    hydrogens = hydrogens == 0 ? 2 : SaturatedByte(hydrogens + 1);
}

void SAtom::ConvertImplicitToExplicitHydr(int hydrogenNeighbours)
{
    const int valence = RuleValence(element);
    // f has the same count-plus-one form: a neutral carbon with order sum 3 and no hydrogen
    // neighbours gives 2, a full one gives 1, and an overfilled one or an element without a rule
    // gives 0.
    const int f = valence > 0 ? std::max(0, ImpliedBeforeClamp(hydrogenNeighbours) + 1) : 0;
    if (hydrogens == 0) {
        hydrogens = SaturatedByte(f);
        return;
    }
    if (hydrogens == f)
        return;
    Message() << "Warning! Atom #: " << int{index} << " Non-H-bonds: " << int{orderSum}
              << " Atom-symbol: " << symbol << '\n';
    if (f > hydrogens) {
        // A neutral carbon with order sum 2 and one specified hydrogen has hydrogens 2 and f 3; 2
        // + 3 - 1 equals the valence 4, so the calculated count wins. A charge or hydrogen
        // neighbours can break the equality, and then the specified count stays.
        if (orderSum + f - 1 == valence) {
            Message() << "Warning! HydrogeneCount incomplete specified. Overruled." << '\n'
                      << "Warning! Now are " << f - 1 << " H's specified." << '\n';
            hydrogens = SaturatedByte(f);
        } else {
            Message() << "Warning! Something went wrong in the Hydrogene conversion routine." << '\n'
                      << "Warning! There are " << hydrogens - 1 << " H's specified." << '\n'
                      << "Warning! Please check it out." << '\n';
        }
    } else {
        Message() << "Warning! Hydrogene count calculated and Hydrogene count specified differ." << '\n'
                  << "Warning! Calculated H's: " << f - 1 << " Specified H's: " << hydrogens - 1 << '\n'
                  << "Warning! No Hydrogene count set." << '\n';
    }
}

int AdjacList::CountHydrogenNeighbours(int atom) const
{
    int n = 0;
    for (int k = 0; k < pAtoms[atom].degree; ++k)
        if (pAtoms[pAtoms[atom].neighbours[k]].element == kHydrogen)
            ++n;
    return n;
}

void AdjacList::EraseAllHydrogenAtoms()
{
    int a = 0;
    // The index stays put after an erase because the atom moved into it may be hydrogen too.
    while (a < iNumberOfAtoms) {
        if (pAtoms[a].element == kHydrogen)
            EraseAtomInclBonds(static_cast<uint8_t>(a)); // the last atom moves into a
        else
            ++a;
    }
}

void AdjacList::HandleHydrogenes(const int8_t& targetResult, const int8_t& queryResult,
                                 const int8_t& isTarget)
{
    if (isTarget != 0) {
        // Conversion comes before erasing because it counts hydrogen neighbours, which are gone
        // afterwards.
        if (queryResult == -3 || queryResult == -5)
            for (int a = 0; a < iNumberOfAtoms; ++a)
                pAtoms[a].ConvertImplicitToExplicitHydr(CountHydrogenNeighbours(a));
        if (targetResult == -5)
            EraseAllHydrogenAtoms();
    } else if (queryResult == -5) {
        EraseAllHydrogenAtoms();
    }
}

} // namespace substructure
