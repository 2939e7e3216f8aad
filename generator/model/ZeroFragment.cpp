#include "ZeroFragment.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "AddElementToArray.h"
#include "Exceptions.h"
#include "InputFile.h"
#include "MolfileColumns.h"
#include "RecordValence.h"

int iNumberOfAtoms = 0;

namespace {

// The largest value a three-column field of the format can hold; hydrogen
// counts beyond it are refused rather than allocated.
constexpr long kFieldMax = 999;
// The valence field: 1 to 14 the valence, 15 no valence at all.
constexpr long kNoValenceField = 15;

std::string Format(const char* pattern, int a) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, a);
    return buffer;
}

std::string Format(const char* pattern, int a, int b) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool IsReal(const std::string& token) {
    char* end = nullptr;
    std::strtod(token.c_str(), &end);
    return end != token.c_str() && *end == '\0';
}

bool IsInt(const std::string& token, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(token.c_str(), &end, 10);
    return end != token.c_str() && *end == '\0' && errno == 0;
}

char* HeapString(const std::string& text) {
    char* s = new char[text.size() + 1];
    std::memcpy(s, text.c_str(), text.size() + 1);
    return s;
}

void StripCr(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

Connection* Connectivity::Add(Atom* first, Atom* second, int order) {
    connections.push_front(Connection{first, second, order, this, {}});
    connections.front().position = connections.begin();
    return &connections.front();
}

Connectivity::~Connectivity() {
    // Bonds are undone newest first, so that bond serials stay dense.
    if (bMade)
        for (Connection& c : connections) DisconnectAtoms(c.first, c.second);
}

ZeroFragment::ZeroFragment(const char* fileName) : Fragment(0) {
    std::ifstream in;
    if (!OpenInputFile(in, fileName)) throw Invalid_argument("Bad mol-file name");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        StripCr(line);
        lines.push_back(line);
    }
    Read(lines, false);
}

ZeroFragment::ZeroFragment(std::list<char*>& recordLines) : Fragment(0) {
    std::vector<std::string> lines;
    for (char* l : recordLines) {
        lines.emplace_back(l != nullptr ? l : "");
        StripCr(lines.back());
    }
    Read(lines, true);
}

namespace {

// The end of a connection table; trailing blanks are no part of the mark.
bool IsEndLine(const std::string& line) {
    size_t end = line.find_last_not_of(" \t");
    return end != std::string::npos && line.compare(0, end + 1, "M  END") == 0;
}

// Charges and unpaired electrons of the atoms, from the atom block's charge
// field or, when the record has them, from its "M  CHG" and "M  RAD" lines.
struct AtomStates {
    std::vector<int> charge, unpaired;
    bool propertyLines = false;
    std::string damage;  // what was wrong with a property line, if anything

    explicit AtomStates(int n) : charge(n, 0), unpaired(n, 0) {}

    // The atom block's charge field: 1 to 3 are +3 to +1, 4 a doublet
    // radical, 5 to 7 are -1 to -3.
    void FromAtomBlock(int i, long field) {
        if (field >= 1 && field <= 3) charge[i] = 4 - static_cast<int>(field);
        if (field == 4) unpaired[i] = 1;
        if (field >= 5 && field <= 7) charge[i] = 4 - static_cast<int>(field);
    }

    // "M  CHGnn8 aaa vvv ..." and "M  RAD...": a count, then atom and value
    // pairs.
    void FromPropertyLine(const std::string& line, int n) {
        bool isCharge = line.compare(0, 6, "M  CHG") == 0;
        bool isRadical = line.compare(0, 6, "M  RAD") == 0;
        if (!isCharge && !isRadical) return;
        std::vector<std::string> t = Tokens(line.substr(6));
        long count = 0;
        if (t.empty() || !IsInt(t[0], count) || count < 0 || t.size() < 1 + 2 * static_cast<size_t>(count)) {
            damage = isCharge ? "Bad \"M  CHG\" line in mol-file" : "Bad \"M  RAD\" line in mol-file";
            return;
        }
        // Property lines replace every charge and radical of the atom block.
        if (!propertyLines) {
            std::fill(charge.begin(), charge.end(), 0);
            std::fill(unpaired.begin(), unpaired.end(), 0);
            propertyLines = true;
        }
        for (long k = 0; k < count; ++k) {
            long atom = 0, value = 0;
            if (!IsInt(t[1 + 2 * k], atom) || !IsInt(t[2 + 2 * k], value) || atom < 1 || atom > n ||
                value < -15 || value > 15) {
                damage = isCharge ? "Bad \"M  CHG\" line in mol-file" : "Bad \"M  RAD\" line in mol-file";
                return;
            }
            // A doublet has one unpaired electron; singlet and triplet two.
            if (isCharge) charge[atom - 1] = static_cast<int>(value);
            else unpaired[atom - 1] = value == 2 ? 1 : value == 1 || value == 3 ? 2 : 0;
        }
    }

    bool Marked(int i) const { return charge[i] != 0 || unpaired[i] != 0; }
};

// The sum of the bond orders that the bond block gives each atom, read
// leniently: the full reading below reports what is wrong with a line.
std::vector<int> BondOrderSums(const std::vector<std::string>& lines, size_t at, int n, int m) {
    std::vector<int> sums(n, 0);
    for (int b = 0; b < m && at < lines.size(); ++b, ++at) {
        int a1 = 0, a2 = 0, order = 0;
        if (lines[at].size() < 9 || !ReadColumnInt(lines[at], 0, 3, a1) || !ReadColumnInt(lines[at], 3, 3, a2) ||
            !ReadColumnInt(lines[at], 6, 3, order))
            continue;
        if (a1 < 1 || a1 > n || a2 < 1 || a2 > n || a1 == a2 || order < 1 || order > 3) continue;
        sums[a1 - 1] += order;
        sums[a2 - 1] += order;
    }
    return sums;
}

// Whether a counts line ends in the version tag "V3000".
bool IsV3000Counts(const std::string& counts) {
    size_t end = counts.find_last_not_of(" \t\r");
    return end != std::string::npos && end >= 5 && counts.compare(end - 4, 5, "V3000") == 0 &&
           (counts[end - 5] == ' ' || counts[end - 5] == '\t');
}

}  // namespace

void ZeroFragment::Read(const std::vector<std::string>& lines, bool record) {
    if (record && lines.size() < 5) throw Corrupted_file("Mol-file is too short");
    if (!record && lines.size() < 3) throw Corrupted_file("Failed while reading comment lines in mol-file");
    if (record && lines[3].size() < 6) throw Corrupted_file("Failed while reading line 4 in mol-file");
    int n = 0, m = 0;
    bool hasCounts = lines.size() > 3;
    // A counts line tagged "V3000" holds no counts: the atoms stand in
    // "M  V30" lines, which this reader does not read.
    if (hasCounts && IsV3000Counts(lines[3])) throw Corrupted_file("V3000 records are not read");
    if (!hasCounts || !ReadColumnInt(lines[3], 0, 3, n))
        throw Corrupted_file("Failed while reading number of atoms in mol-file");
    if (n < 1) throw Out_of_range("Bad number of atoms!");
    if (!ReadColumnInt(lines[3], 3, 3, m)) throw Corrupted_file("Failed while reading number of bonds in mol-file");
    if (m < 0) throw Out_of_range("Bad number of bonds!");
    if (!record && lines.size() == 4) throw Corrupted_file("Failed while reading line 4 in mol-file");

    // Property lines stand between the bond block and "M  END": charges and
    // radicals are read, every other line is passed over.
    AtomStates states(n);
    size_t end = lines.size();
    for (size_t at = 4 + static_cast<size_t>(n) + static_cast<size_t>(m); at < lines.size(); ++at) {
        if (IsEndLine(lines[at])) {
            end = at;
            break;
        }
    }
    const std::vector<int> bondSums = BondOrderSums(lines, 4 + static_cast<size_t>(n), n, m);

    {
        size_t at = 4;
        // Atom lines: x y z symbol and twelve integers; the 2nd integer is the
        // charge field, the 4th the hydrogen count field, the 6th the valence
        // field.
        std::vector<int> hydrogens(n, 0), valences(n, 0);
        std::vector<std::string> symbols(n);
        for (int i = 0; i < n; ++i, ++at) {
            if (at >= lines.size()) throw Corrupted_file("Failed while reading atoms in mol-file");
            std::vector<std::string> t = Tokens(lines[at]);
            if (t.size() < 4 || !IsReal(t[0]) || !IsReal(t[1]) || !IsReal(t[2]))
                throw Corrupted_file("Failed while reading atoms in mol-file");
            long fields[12] = {0};
            for (size_t k = 0; k < 12; ++k) {
                long v = 0;
                if (4 + k < t.size() && IsInt(t[4 + k], v)) {
                    fields[k] = v;
                    continue;
                }
                // The record reader takes missing trailing integers as 0.
                if (!record) throw Corrupted_file("Failed while reading atoms in mol-file");
                break;
            }
            if (t[3].size() > 2) throw Out_of_range(Format("Bad element symbol in atoms' line %d", i));
            long h = fields[3], v = fields[5];
            if (h < 0 || h > kFieldMax) throw Out_of_range(Format("Bad hydrogen count in atoms' line %d", i));
            // The valence field holds 1 to 14, or 15 for no valence at all.
            if (v < 0 || v > kNoValenceField) throw Out_of_range(Format("Bad valence in atoms' line %d", i));
            symbols[i] = t[3];
            valences[i] = v == kNoValenceField ? Atom::kZeroValence : static_cast<int>(v);
            hydrogens[i] = h != 0 ? static_cast<int>(h) - 1 : 0;
            states.FromAtomBlock(i, fields[1]);
        }
        for (size_t p = at + static_cast<size_t>(m); p < end; ++p) states.FromPropertyLine(lines[p], n);

        for (int i = 0; i < n; ++i) {
            int valence = valences[i];
            const char* symbol = symbols[i].c_str();
            if (states.Marked(i)) {
                // The generator has no charges: a fragments file gives the
                // group uncharged, with a valence where it needs one.
                if (!record)
                    throw Out_of_range(Format(states.charge[i] != 0
                                                  ? "Charge on atom %d: give a valence instead (N 5 in nitro)"
                                                  : "Radical on atom %d: give a valence instead",
                                              i + 1));
                if (valence == 0) {
                    valence = ChargedValence(symbol, states.charge[i], states.unpaired[i]);
                    if (valence < 0) throw Out_of_range(Format("Charge or radical on atom %d cannot be used", i + 1));
                    if (valence == 0) valence = Atom::kZeroValence;
                }
            } else if (valence == 0 && record) {
                // Sulfones, sulfonic acids and the like: the element's next
                // valence that holds the atom's bonds.
                int needed = bondSums[i] + hydrogens[i];
                if (needed > BuiltInValence(symbol)) valence = HigherValence(symbol, needed);
            }
            ownedAtoms.push_back(std::make_unique<Atom>(i, HeapString(symbols[i]), valence));
            Atom* atom = ownedAtoms.back().get();
            // Hydrogens beyond the valence are refused before they are made.
            if (hydrogens[i] > atom->Valency())
                throw Out_of_range(Format("Number of bonds has exceeded atom %d valence", i + 1));
        }
        int H = 0;
        for (int h : hydrogens) H += h;
        for (int i = n; i < n + H; ++i) ownedAtoms.push_back(std::make_unique<Atom>(i, HeapString("H"), 1));
        if (H == 0) AddElementToArray(&DefinedChemSymbols, iNumberOfElements, HeapString("H"));
        iNumberOfAtoms = n;

        for (int b = 0; b < m; ++b, ++at) {
            int a1 = 0, a2 = 0, order = 0;
            if (at >= lines.size() || lines[at].size() < 9 || !ReadColumnInt(lines[at], 0, 3, a1) ||
                !ReadColumnInt(lines[at], 3, 3, a2) || !ReadColumnInt(lines[at], 6, 3, order))
                throw Corrupted_file("Failed while reading bonds in mol-file");
            a1 -= 1;
            a2 -= 1;
            if (a1 < 0 || a1 >= n || a2 < 0 || a2 >= n || a1 == a2)
                throw Out_of_range(Format("Bad atom number(s) in bonds' line %d", b));
            if (order < 1) throw Out_of_range(Format("Bad bond type in bonds' line %d", b));
            Atom* x = ownedAtoms[a1].get();
            Atom* y = ownedAtoms[a2].get();
            if (x->FreeValence() < order)
                throw Out_of_range(Format("Number of bonds has exceeded atom %d valence in bonds' line %d", a1 + 1, b));
            if (y->FreeValence() < order)
                throw Out_of_range(Format("Number of bonds has exceeded atom %d valence in bonds' line %d", a2 + 1, b));
            if (x->IsHydrogen() || y->IsHydrogen()) {
                ConnectAtoms(x, y, order);
                hydrogenConnections->Add(x, y, order);
                iBondCount += order;
            } else {
                heavyConnections->Add(x, y, order);
                levels += order;
            }
        }

        int next = n;
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < hydrogens[i]; ++k) {
                Atom* a = ownedAtoms[i].get();
                if (a->IsSaturated()) throw Out_of_range(Format("Number of bonds has exceeded atom %d valence", i + 1));
                Atom* h = ownedAtoms[next++].get();
                ConnectAtoms(a, h, 1);
                hydrogenConnections->Add(a, h, 1);
                iBondCount += 1;
            }
        }

        // Every bond between heavy atoms must fit as well, or generation
        // would overrun the atom's room for bonds.
        std::vector<int> heavy(n, 0);
        for (const Connection& c : heavyConnections->connections) {
            heavy[c.first->number] += c.order;
            heavy[c.second->number] += c.order;
        }
        for (int i = 0; i < n; ++i)
            if (ownedAtoms[i]->BondSum() + heavy[i] > ownedAtoms[i]->Valency())
                throw Out_of_range(Format("Number of bonds has exceeded atom %d valence", i + 1));
        if (record && end == lines.size()) throw Corrupted_file("Failed while reading \"M  END\" line in mol-file");
        if (!states.damage.empty()) throw Corrupted_file(states.damage);
    }

    iAtomCount = static_cast<int>(ownedAtoms.size());
    atoms = new Atom*[iAtomCount];
    for (int i = 0; i < iAtomCount; ++i) atoms[i] = ownedAtoms[i].get();
    DenoteAtomsToFragment();
    number = iNumberOfFragments;
    Fragment* self = this;
    AddElementToArray(&ppFragments, iNumberOfFragments, self);
}

ZeroFragment::~ZeroFragment() { FreeMemory(); }
