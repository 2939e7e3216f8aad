/*
 * Translates element symbols and bond types into the codes the search compares, allocates the atom
 * array and removes atoms while keeping all numbering dense. A bond is stored twice, in the
 * records of both its atoms, under one shared bond index, and removal finds the twin entry through
 * that index. Atom and bond numbers are positions, so a removal can renumber others and indices
 * held by a caller may go stale. Bond masks are derived from the bond types in a separate step,
 * once the types are filled in.
 */
#include "search/AdjacList.h"
#include "Messages.h"

#include <new>

namespace substructure {

int8_t ConvertAtomSymb(const char* symbol)
{
    const char a = symbol[0];
    // An empty symbol must not be read past its terminator; it falls through to kOtherElement.
    const char b = a == '\0' ? '\0' : symbol[1];
    if (b == ' ' || b == '\0') {
        switch (a) {
        case 'B': return kBoron;
        case 'C': return kCarbon;
        case 'F':
        case 'X': return kFluorine;
        case 'H': return kHydrogen;
        case 'I': return kIodine;
        case 'N': return kNitrogen;
        case 'O': return kOxygen;
        case 'P': return kPhosphorus;
        case 'S': return kSulfur;
        default: return kOtherElement;
        }
    }
    if (a == 'B' && b == 'r')
        return kBromine;
    if (a == 'C' && b == 'l')
        return kChlorine;
    return kOtherElement;
}

int8_t EncodeBondType(int type)
{
    // Types 1 to 4 have one bit each and 5 to 8 combine them: type 5 gives 3 = 1 | 2, so it
    // overlaps types 1 and 2, while 8 gives 15, all four bits.
    static const int8_t masks[9] = {0, 1, 2, 4, 8, 3, 9, 10, 15};
    return type >= 0 && type <= 8 ? masks[type] : 0;
}

AdjacList::AdjacList(int atoms, int bonds) : iNumberOfAtoms(atoms), iNumberOfBonds(bonds)
{
    if (atoms > kMaxAtoms || bonds > kMaxBonds) {
        Message() << "You get into trouble." << '\n'
                  << "Program can currently not handle molecules with" << '\n'
                  << "more than  >> 255 << atoms or bonds" << '\n';
        return; // the reader refuses such a molecule
    }
    if (atoms <= 0)
        return;
    pAtoms.reset(new (std::nothrow) SAtom[atoms]);
    if (!pAtoms) {
        Message() << "Cannot allocate requested memory." << '\n'
                  << "Instantiation of AdjacList unsuccessful." << '\n';
        iNumberOfAtoms = iNumberOfBonds = iNumberOfComponents = 0;
    }
}

void AdjacList::SetEncodedBonds()
{
    for (int a = 0; a < iNumberOfAtoms; ++a) {
        SAtom& atom = pAtoms[a];
        for (int k = 0; k < atom.degree; ++k)
            atom.bondMasks[k] = EncodeBondType(atom.bondTypes[k]);
    }
}

void AdjacList::EraseAtomInclBonds(const uint8_t& atomIndex)
{
    // Copied first, since the reference could point into an atom record that changes below.
    const int a = atomIndex;
    if (a < 0 || a >= iNumberOfAtoms)
        return;
    SAtom& gone = pAtoms[a];
    const bool isHydrogen = gone.element == kHydrogen;
    for (int k = 0; k < gone.degree; ++k) {
        const int b = gone.neighbours[k];
        const int bond = gone.bondIndices[k];
        const int type = gone.bondTypes[k];
        SAtom& other = pAtoms[b];
        int slot = 0;
        while (slot < other.degree && !(other.neighbours[slot] == a && other.bondIndices[slot] == bond))
            ++slot;
        if (slot == other.degree) {
            Message() << "Something's wrong with the bond#'s in Routine -->> EraseThisBond" << '\n';
        } else {
            for (int m = slot; m + 1 < other.degree; ++m) {
                other.neighbours[m] = other.neighbours[m + 1];
                other.bondTypes[m] = other.bondTypes[m + 1];
                other.topologies[m] = other.topologies[m + 1];
                other.bondIndices[m] = other.bondIndices[m + 1];
                other.bondMasks[m] = other.bondMasks[m + 1];
            }
            if (other.degree <= 0) {
                Message() << "Something's wrong with the degree#'s in Routine -->> EraseThisBond" << '\n';
            } else {
                other.neighbours[other.degree - 1] = kNoNeighbour;
                --other.degree;
            }
            if (type >= 0 && type <= 8)
                --other.typeCounts[type];
            // The erased hydrogen lives on as a count in its neighbour.
            if (isHydrogen)
                other.AddHydrogen();
        }
        --iNumberOfBonds;
        // Closes the gap in the bond numbers, also in the erased atom's own entries: after bond 2
        // goes, its bond 5 is 4 at both ends, so the next round still finds the twin.
        for (int x = 0; x < iNumberOfAtoms; ++x)
            for (int m = 0; m < pAtoms[x].degree; ++m)
                if (pAtoms[x].bondIndices[m] > bond)
                    --pAtoms[x].bondIndices[m];
    }
    const int last = iNumberOfAtoms - 1;
    // The last atom fills the hole: erasing 1 of 5 atoms turns atom 4 into atom 1. The bonds had
    // to go first, so that no neighbour entry still means the old atom 1.
    if (a != last) {
        pAtoms[a] = pAtoms[last];
        pAtoms[a].index = static_cast<uint8_t>(a);
        for (int x = 0; x < last; ++x)
            for (int m = 0; m < pAtoms[x].degree; ++m)
                if (pAtoms[x].neighbours[m] == last)
                    pAtoms[x].neighbours[m] = static_cast<uint8_t>(a);
    }
    --iNumberOfAtoms;
}

void FreeMemRings(int& r, BigWord*& rings)
{
    delete[] rings; // made by FindRings whenever r > 0, null otherwise
    r = 0;
    rings = nullptr;
}

} // namespace substructure
