// Molecule model of the substructure search: a fixed array of atom records
// with up to 12 neighbours each, read from molfile text held in memory.
#pragma once

#include <cstdint>
#include <memory>

#include "search/BigWord.h"

namespace substructure {

constexpr int kMaxNeighbours = 12;
constexpr int kMaxAtoms = 255;
constexpr int kMaxBonds = 255;
constexpr uint8_t kNoNeighbour = 255;

// Element codes of ConvertAtomSymb.
enum ElementCode : int8_t {
    kHydrogen = 1, kBoron = 5, kCarbon = 6, kNitrogen = 7, kOxygen = 8, kFluorine = 9,
    kPhosphorus = 15, kSulfur = 16, kChlorine = 17, kBromine = 35, kIodine = 53, kOtherElement = 111
};

// Element code from the first two characters of a symbol field.
int8_t ConvertAtomSymb(const char* symbol);

// Bond type (1 to 8) as the bit mask the matcher compares; 0 matches nothing.
int8_t EncodeBondType(int type);

struct SAtom {
    uint8_t index = 0;
    int8_t degree = 0;
    int8_t hydrogens = 0;      // molfile hydrogen field: hydrogens + 1, 0 = not specified
    int8_t orderSum = 0;       // bond orders to neighbours that are not hydrogen
    int8_t charge = 0;
    int8_t element = 0;
    int8_t piSystemSize = 0;
    int8_t scratchValence = 0;
    char symbol[4] = {'X', ' ', ' ', '\0'};
    uint8_t neighbours[kMaxNeighbours] = {};
    int8_t bondTypes[kMaxNeighbours] = {};
    int8_t typeCounts[9] = {};  // bonds per type; entry 0 holds the free electrons
    int8_t topologies[kMaxNeighbours] = {};
    uint8_t bondIndices[kMaxNeighbours] = {};
    int8_t bondMasks[kMaxNeighbours] = {};

    // Hydrogens the atom carries beyond explicitH, from its valence.
    int GetImpliedHydrogenes(int explicitH) const;
    // Sets the hydrogen field from the valence, given the hydrogen atoms
    // bonded to this atom; warns when a given field disagrees.
    void ConvertImplicitToExplicitHydr(int hydrogenNeighbours);
    // Stores the free-electron count in typeCounts[0].
    void GetIfMoveableElectrons();
    // Adds one hydrogen to the hydrogen field (0 becomes 2).
    void AddHydrogen();

private:
    int ImpliedBeforeClamp(int explicitH) const;
};

// One bond: both atoms and the bond type.
struct ConnecTable {
    uint8_t first = 0;
    uint8_t second = 0;
    int8_t type = 0;
};

class AdjacList {
public:
    AdjacList(int atoms, int bonds);
    AdjacList(const AdjacList&) = delete;
    AdjacList& operator=(const AdjacList&) = delete;

    int NumberOfAtoms() const { return iNumberOfAtoms; }
    int NumberOfBonds() const { return iNumberOfBonds; }
    int NumberOfComponents() const { return iNumberOfComponents; }
    int RingCount() const { return iNumberOfBonds - iNumberOfAtoms + iNumberOfComponents; }
    SAtom& operator[](int i) { return pAtoms[i]; }
    const SAtom& operator[](int i) const { return pAtoms[i]; }

    // Parses the molfile whose counts line is lines[start]; lineCount is the
    // number of lines the array holds. 0 = refused, else -1 (no hydrogen
    // information), -3 (hydrogen fields), -5 (hydrogen atoms), -7 (both).
    int ReadMemMolFile(const char* const* lines, int lineCount, int start);

    // Makes the hydrogen information of target and query comparable.
    void HandleHydrogenes(const int8_t& targetResult, const int8_t& queryResult,
                          const int8_t& isTarget);
    void SetEncodedBonds();
    void EraseAtomInclBonds(const uint8_t& atom);

    int CountComponents();
    void SetNElectrons();
    // Fills rings with a minimum cycle basis of the component of atom 0;
    // r receives the ring count the array was made for.
    void FindRings(int& r, BigWord*& rings);
    // Gives the bonds of aromatic rings the aromatic type and mask.
    bool FindAlternatingBonds(int r, BigWord* rings);

private:
    bool Refuse(const char* message);
    bool ReadAtomLine(int i, const char* line, int length);
    bool ReadBondLine(int b, const char* line, int length);
    void EraseAllHydrogenAtoms();
    int CountHydrogenNeighbours(int atom) const;
    int FindShortestRingPath(int s, int t, int closure, const bool* usable, int r,
                             BigWord* found, int nFound);

    int iNumberOfAtoms = 0;
    int iNumberOfBonds = 0;
    int iNumberOfComponents = 1;
    std::unique_ptr<SAtom[]> pAtoms;
};

void FreeMemRings(int& r, BigWord*& rings);

} // namespace substructure
