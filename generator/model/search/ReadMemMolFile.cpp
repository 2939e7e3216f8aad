// Molfile text to AdjacList. Every field is taken by column from the fixed
// V2000 layout; each line is checked to hold the columns read from it, and
// every number is checked before it indexes an array or fills a byte.
#include <cstdint>
#include <cstring>

#include "MolfileColumns.h"
#include "search/AdjacList.h"
#include "Messages.h"

namespace substructure {
namespace {

// Length of a line without its line end ("\n" or "\r\n").
int TextLength(const char* line)
{
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        --n;
    return static_cast<int>(n);
}

// Integer of the three columns from col on of a line of the given length;
// a field without digits reads as 0.
int Field3(const char* line, int length, int col)
{
    return ColumnIntOrZero(std::string_view(line, static_cast<size_t>(length)), static_cast<size_t>(col), 3);
}

bool FitsSignedByte(int v) { return v >= INT8_MIN && v <= INT8_MAX; }

} // namespace

bool AdjacList::Refuse(const char* message)
{
    if (message)
        Message() << message << '\n';
    return false;
}

bool AdjacList::ReadAtomLine(int i, const char* line, int length)
{
    // Symbol in columns 31-33, charge code 36-38, hydrogen field 42-44.
    if (length < 34)
        return Refuse("Corrupted MolFile (Atom Block). Abort reading.");
    SAtom& atom = pAtoms[i];
    atom.index = static_cast<uint8_t>(i);
    std::memcpy(atom.symbol, line + 31, 3);
    atom.symbol[3] = '\0';
    atom.element = ConvertAtomSymb(atom.symbol);
    if (length >= 39) {
        const int code = Field3(line, length, 36);
        const int charge = code != 0 ? 4 - code : 0;
        if (!FitsSignedByte(charge))
            return Refuse("Corrupted MolFile (Charge Code). Abort reading.");
        atom.charge = static_cast<int8_t>(charge);
    }
    if (length >= 45) {
        const int field = Field3(line, length, 42);
        if (!FitsSignedByte(field))
            return Refuse("Corrupted MolFile (Hydrogen Count). Abort reading.");
        atom.hydrogens = static_cast<int8_t>(field);
    }
    return true;
}

bool AdjacList::ReadBondLine(int b, const char* line, int length)
{
    // First atom in columns 0-2, second 3-5, type 6-8, topology 15-17.
    if (length < 9)
        return Refuse("Corrupted MolFile (Bond Block). Abort reading.");
    const int ends[2] = {Field3(line, length, 0) - 1, Field3(line, length, 3) - 1};
    const int type = Field3(line, length, 6);
    const int topology = length >= 18 ? Field3(line, length, 15) : 0;
    if (ends[0] < 0 || ends[0] >= iNumberOfAtoms || ends[1] < 0 || ends[1] >= iNumberOfAtoms)
        return Refuse("Corrupted MolFile (Bond Block): atom # out of range. Abort reading.");
    if (ends[0] == ends[1])
        return Refuse("Corrupted MolFile (Bond Block): atom bonded to itself. Abort reading.");
    if (type < 0 || type > 8)
        return Refuse("Corrupted MolFile (Bond Block): bond type out of range. Abort reading.");
    if (!FitsSignedByte(topology))
        return Refuse("Corrupted MolFile (Bond Block). Abort reading.");
    for (int e = 0; e < 2; ++e)
        if (pAtoms[ends[e]].degree >= kMaxNeighbours) {
            Message() << "More than 12 neighbours at atom #: " << ends[e] + 1
                      << ". Abort reading!" << '\n';
            return false;
        }
    for (int e = 0; e < 2; ++e) {
        SAtom& atom = pAtoms[ends[e]];
        const int other = ends[1 - e];
        const int k = atom.degree;
        atom.neighbours[k] = static_cast<uint8_t>(other);
        atom.bondTypes[k] = static_cast<int8_t>(type);
        atom.topologies[k] = static_cast<int8_t>(topology);
        atom.bondIndices[k] = static_cast<uint8_t>(b);
        ++atom.degree;
        ++atom.typeCounts[type];
        if (pAtoms[other].element != kHydrogen)
            atom.orderSum = static_cast<int8_t>(atom.orderSum + type); // at most 12 x 8
    }
    return true;
}

int AdjacList::ReadMemMolFile(const char* const* lines, int lineCount, int start)
{
    if (iNumberOfAtoms > kMaxAtoms) {
        Message() << "Number of atoms exceeds 255! Unable to handle molecules larger than 255 atoms. Abort reading!" << '\n';
        return 0;
    }
    if (iNumberOfBonds > kMaxBonds) {
        Message() << "Number of bonds exceeds 255! Unable to handle molecules larger than 255 bonds. Abort reading!" << '\n';
        return 0;
    }
    if (iNumberOfAtoms == 0 && iNumberOfBonds == 0)
        return 0;
    if (iNumberOfAtoms < 0 || iNumberOfBonds < 0) {
        Refuse("Corrupted MolFile (Count Line). Abort reading.");
        return 0;
    }
    if (!lines) {
        Message() << "Cannot locate file in memory." << '\n';
        pAtoms.reset();
        iNumberOfAtoms = 0;
        return 0;
    }
    if (!pAtoms)
        return 0;
    if (start < 0 || start >= lineCount || !lines[start]) {
        Refuse("Corrupted MolFile (Count Line). Abort reading.");
        return 0;
    }

    const char* counts = lines[start];
    const int countsLength = TextLength(counts);
    if (countsLength < 3)
        return 0;
    if (Field3(counts, countsLength, 0) != iNumberOfAtoms) {
        Message() << "# of atoms passed into the routine and # of atoms in MolFile do not coincide." << '\n';
        return 0;
    }
    if (countsLength >= 6 && Field3(counts, countsLength, 3) != iNumberOfBonds) {
        Message() << "# of bonds passed into the routine and # of bonds in MolFile do not coincide." << '\n';
        return 0;
    }
    if (iNumberOfBonds == 0)
        return 0; // a molecule without bonds is never read

    // The counts must be held by the text: refuse before reading any line.
    const int firstAtom = start + 1;
    const int firstBond = firstAtom + iNumberOfAtoms;
    if (lineCount - firstAtom < iNumberOfAtoms) {
        Refuse("Corrupted MolFile (Atom Block). Abort reading.");
        return 0;
    }
    if (lineCount - firstBond < iNumberOfBonds) {
        Refuse("Corrupted MolFile (Bond Block). Abort reading.");
        return 0;
    }

    int atomLength = -1;
    for (int i = 0; i < iNumberOfAtoms; ++i) {
        const char* line = lines[firstAtom + i];
        if (!line) {
            Refuse("Corrupted MolFile (Atom Block). Abort reading.");
            return 0;
        }
        const int length = TextLength(line);
        if (atomLength < 0)
            atomLength = length;
        if (length != atomLength) {
            Message() << "Corrupted MolFile (atomPropLineL). Abort reading!" << '\n';
            return 0;
        }
        if (!ReadAtomLine(i, line, length))
            return 0;
    }

    int bondLength = -1;
    for (int b = 0; b < iNumberOfBonds; ++b) {
        const char* line = lines[firstBond + b];
        if (!line) {
            Refuse("Corrupted MolFile (Bond Block). Abort reading.");
            return 0;
        }
        const int length = TextLength(line);
        if (bondLength < 0)
            bondLength = length;
        if (length != bondLength) {
            Message() << "Corrupted MolFile (bondPropLineL). Abort reading!" << '\n';
            return 0;
        }
        if (!ReadBondLine(b, line, length))
            return 0;
    }

    int h = 0;
    int x = 0;
    for (int i = 0; i < iNumberOfAtoms; ++i) {
        if (pAtoms[i].hydrogens > 0)
            h = -1;
        if (pAtoms[i].element == kHydrogen)
            x = -1;
    }
    return -1 + 2 * h + 4 * x;
}

} // namespace substructure
