// The search of a parsed substituent on the engine molecule: a quick claim
// test, then a depth-first placement of the substituent's atoms from its
// atom 0 outwards, each on an available neighbour of the atom its first
// placed neighbour took.
#include "nmr/engine/SubstituentSearch.h"

#include "NeighbourLists.h"
#include "nmr/engine/ElementCodes.h"

namespace nmr {

namespace {

// The bond classes agree when equal, or when the substituent's is the
// molecule atom's rounded down to hundreds.
bool BondClassesAgree(const SubstituentAtom& s, const EngineAtom& a)
{
    return s.bondClass == a.bondClass || s.bondClass == (a.bondClass / 100) * 100;
}

// The bond test is made when hasBond is set: the substituent's bond to its
// step anchor must have the molecule's bond type.
bool SubstituentAtomCompatible(const SubstituentAtom& s, const EngineAtom& a, bool hasBond, int16_t subBond,
                               int16_t engineBond, SubstituentTest test)
{
    if (s.type == a.type) {
        if (test == SubstituentTest::Full && !BondClassesAgree(s, a)) return false;
        if (a.nH > s.nH) return false;  // the molecule may carry atoms where the notation shows hydrogen
        if (hasBond && subBond != engineBond) return false;
        if (s.smallestRing != 0 && s.smallestRing < a.smallestRing) return false;
        return a.nAtomRings >= s.nAtomRings;
    }
    if (s.type == TypeCode::R) return !hasBond || subBond == engineBond;
    return false;
}

bool SubstituentBondsConsistent(const EngineMolecule& molecule, const Substituent& substituent, const SubstituentMap& map)
{
    for (int j = 0; j < substituent.nAtoms; ++j) {
        const SubstituentAtom& atom = substituent.atoms[static_cast<std::size_t>(j)];
        for (int p = 0; p < atom.nNeighbours; ++p) {
            const int16_t other = map[static_cast<std::size_t>(atom.neighbours[static_cast<std::size_t>(p)])];
            if (BondTypeTo(molecule.atoms[static_cast<std::size_t>(map[static_cast<std::size_t>(j)])], other) !=
                atom.bonds[static_cast<std::size_t>(p)])
                return false;
        }
    }
    return true;
}

// The next engine atom for substituent atom j after the one it holds: an
// available neighbour of the atom its first placed neighbour took; -1 when
// none is left.
int16_t NextPlacement(const EngineMolecule& molecule, const Substituent& substituent, int j,
                      const std::vector<char>& available, const SubstituentMap& map, SubstituentTest test)
{
    const SubstituentAtom& s = substituent.atoms[static_cast<std::size_t>(j)];
    int slot = -1;
    for (int k = 0; k < s.nNeighbours && slot < 0; ++k)
        if (s.neighbours[static_cast<std::size_t>(k)] < j) slot = k;
    if (slot < 0) return -1;  // a notation always bonds an atom to an earlier one
    const int16_t anchor = map[static_cast<std::size_t>(s.neighbours[static_cast<std::size_t>(slot)])];
    const EngineAtom& a = molecule.atoms[static_cast<std::size_t>(anchor)];
    const int16_t current = map[static_cast<std::size_t>(j)];
    for (int t = SlotAfter(a, current); t < a.nNeighbours; ++t) {
        const int16_t c = a.neighbours[static_cast<std::size_t>(t)];
        if (available[static_cast<std::size_t>(c)] &&
            SubstituentAtomCompatible(s, molecule.atoms[static_cast<std::size_t>(c)], true,
                                      s.bonds[static_cast<std::size_t>(slot)], a.bondTypes[static_cast<std::size_t>(t)], test))
            return c;
    }
    return -1;
}

// Quick necessary test: every substituent atom (but R) claims a different
// available atom of its type, bond class and at most its hydrogen count.
bool PrefilterSubstituent(const EngineMolecule& molecule, const Substituent& substituent, const std::vector<char>& available)
{
    if (substituent.nAtoms <= 1) return true;
    std::vector<char> claimed(available.size(), 0);
    for (int j = 0; j < substituent.nAtoms; ++j) {
        const SubstituentAtom& s = substituent.atoms[static_cast<std::size_t>(j)];
        if (s.type == TypeCode::R) continue;
        bool found = false;
        for (int16_t c = 0; c < molecule.nAtoms && !found; ++c) {
            const EngineAtom& a = molecule.atoms[static_cast<std::size_t>(c)];
            if (!available[static_cast<std::size_t>(c)] || claimed[static_cast<std::size_t>(c)] || a.type != s.type ||
                !BondClassesAgree(s, a) || a.nH > s.nH)
                continue;
            claimed[static_cast<std::size_t>(c)] = 1;
            found = true;
        }
        if (!found) return false;
    }
    return true;
}

// Atoms of the match and of positions already done are unavailable.
std::vector<char> AvailableAtoms(const EngineMolecule& molecule, const SubListEntry& entry, int16_t match)
{
    std::vector<char> available(static_cast<std::size_t>(molecule.nAtoms), 1);
    for (int16_t c = 0; c < molecule.nAtoms; ++c) {
        const EngineAtom& a = molecule.atoms[static_cast<std::size_t>(c)];
        if (a.plainMatch == match || a.bangMatch == match) available[static_cast<std::size_t>(c)] = 0;
    }
    for (int k = 0; k < PositionsInUse(entry); ++k)
        if (entry.positionDone[static_cast<std::size_t>(k)]) available[static_cast<std::size_t>(entry.positions[static_cast<std::size_t>(k)])] = 0;
    return available;
}

enum class PositionRule { Increments, AlphaBeta };

SubstituentHits FindAtPositions(const EngineMolecule& molecule, const Substituent& substituent, SubListEntry& entry,
                                int16_t match, PositionRule rule)
{
    SubstituentHits hits;
    std::vector<char> available = AvailableAtoms(molecule, entry, match);
    const SubstituentAtom& first = substituent.atoms[0];
    for (int k = 0; k < PositionsInUse(entry); ++k) {
        if (entry.positionDone[static_cast<std::size_t>(k)]) continue;
        const int16_t x = entry.positions[static_cast<std::size_t>(k)];
        const EngineAtom& a = molecule.atoms[static_cast<std::size_t>(x)];
        if (rule == PositionRule::AlphaBeta && IsChainCarbon(a)) continue;
        const bool sameKind = first.type == a.type && first.bondClass == a.bondClass;
        const bool anyAtom = rule == PositionRule::Increments && first.type == TypeCode::R;
        if (!sameKind && !anyAtom) continue;
        if (!PrefilterSubstituent(molecule, substituent, available)) continue;
        SubstituentMap map{};
        if (!MatchSubstituentAt(molecule, substituent, x, available, map, SubstituentTest::Full)) continue;
        ++hits.count;
        hits.startAtom = x;
        entry.positionDone[static_cast<std::size_t>(k)] = 1;
    }
    if (rule == PositionRule::AlphaBeta) hits.startAtom = -1;
    return hits;
}

}  // namespace

bool IsChainCarbon(const EngineAtom& atom)
{
    return atom.type == TypeCode::C && atom.nH <= 2 && atom.bondClass == 100;
}

int PositionsInUse(const SubListEntry& entry)
{
    int count = 0;
    while (count < kMaxNeighbours && entry.positions[static_cast<std::size_t>(count)] != -1) ++count;
    return count;
}

bool MatchSubstituentAt(const EngineMolecule& molecule, const Substituent& substituent, int16_t start,
                        std::vector<char>& available, SubstituentMap& map, SubstituentTest test)
{
    map.fill(-1);
    if (substituent.nAtoms < 1 || !available[static_cast<std::size_t>(start)] ||
        !SubstituentAtomCompatible(substituent.atoms[0], molecule.atoms[static_cast<std::size_t>(start)], false, 0, 0, test))
        return false;
    map[0] = start;
    available[static_cast<std::size_t>(start)] = 0;
    int j = 1;
    while (j >= 1) {
        if (j == substituent.nAtoms) {
            if (SubstituentBondsConsistent(molecule, substituent, map)) return true;
            --j;  // try the last atom elsewhere
            continue;
        }
        const int16_t current = map[static_cast<std::size_t>(j)];
        const int16_t next = NextPlacement(molecule, substituent, j, available, map, test);
        if (current >= 0) available[static_cast<std::size_t>(current)] = 1;
        if (next < 0) {
            map[static_cast<std::size_t>(j)] = -1;
            --j;
            continue;
        }
        map[static_cast<std::size_t>(j)] = next;
        available[static_cast<std::size_t>(next)] = 0;
        ++j;
    }
    available[static_cast<std::size_t>(start)] = 1;
    map[0] = -1;
    return false;
}

SubstituentHits FindSubstituentAtPositions(const EngineMolecule& molecule, const Substituent& substituent,
                                           SubListEntry& entry, int16_t match)
{
    return FindAtPositions(molecule, substituent, entry, match, PositionRule::Increments);
}

SubstituentHits FindAlphaSubstituentAtPositions(const EngineMolecule& molecule, const Substituent& substituent,
                                                SubListEntry& entry, int16_t match)
{
    return FindAtPositions(molecule, substituent, entry, match, PositionRule::AlphaBeta);
}

}  // namespace nmr
