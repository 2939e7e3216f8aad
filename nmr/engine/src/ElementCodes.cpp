// Type codes of the engine: label parser, symbols, element numbers, valences.
#include "nmr/engine/ElementCodes.h"

#include <array>
#include <string>

namespace nmr {

namespace {

// Element symbols by atomic number (index 0 unused).
constexpr std::array<const char*, 104> kElementSymbols = {
    "",   "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si",
    "P",  "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu",
    "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru",
    "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr",
    "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",
    "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac",
    "Th", "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr"};

constexpr int kFirstShiftedElement = 9;  // F: from here on, code = atomic number + 7
constexpr int kLastElement = 103;        // Lr

struct LabelCode {
    const char* text;
    int16_t type;
};

// Labels that are not plain element symbols, and the light elements whose
// codes do not follow the atomic number + 7 rule.
constexpr LabelCode kSpecialLabels[] = {
    {"R", TypeCode::R},       {"D", TypeCode::D},       {"He", 3},                {"Li", 4},
    {"Be", 5},                {"B", 6},                 {"C", TypeCode::C},       {"N", TypeCode::N},
    {"O", TypeCode::O},       {"Np", TypeCode::NPlus},  {"C+", TypeCode::CPlus},  {"+C", TypeCode::CPlus},
    {"Cp", TypeCode::CPlus},  {"C-", TypeCode::CMinus}, {"-C", TypeCode::CMinus}, {"Cn", TypeCode::CMinus},
    {"N+", TypeCode::NPlus},  {"+N", TypeCode::NPlus},  {"N-", TypeCode::NMinus}, {"-N", TypeCode::NMinus},
    {"Nn", TypeCode::NMinus}, {"O+", TypeCode::OPlus},  {"+O", TypeCode::OPlus},  {"Op", TypeCode::OPlus},
    {"O-", TypeCode::OMinus}, {"-O", TypeCode::OMinus}, {"On", TypeCode::OMinus},
};

int16_t LookUpElementPart(const std::string& text)
{
    if (text.empty()) return TypeCode::H;
    for (const LabelCode& special : kSpecialLabels)
        if (text == special.text) return special.type;
    for (int z = kFirstShiftedElement; z <= kLastElement; ++z)
        if (text == kElementSymbols[z]) return static_cast<int16_t>(z + 7);
    return TypeCode::Unknown;
}

bool StartsHydrogenElement(std::string_view rest)
{
    return rest.size() >= 2 && rest[0] == 'H' &&
           (rest[1] == 'e' || rest[1] == 'f' || rest[1] == 'g' || rest[1] == 'o');
}

}  // namespace

int16_t ParseAtomLabel(std::string_view label, int16_t& hydrogens)
{
    hydrogens = 0;
    std::string element;
    std::size_t i = 0;
    while (i < label.size() && label[i] != 'H') element.push_back(label[i++]);
    // One hydrogen group at most; He, Hf, Hg and Ho are elements, not hydrogens.
    if (i < label.size() && !StartsHydrogenElement(label.substr(i))) {
        ++i;
        if (i < label.size() && label[i] >= '2' && label[i] <= '5') {
            hydrogens = static_cast<int16_t>(label[i] - '0');
            ++i;
        } else {
            hydrogens = 1;
        }
    }
    element.append(label.substr(i));
    const int16_t type = LookUpElementPart(element);
    return element.size() >= 3 ? TypeCode::Unknown : type;
}

const char* TypeSymbol(int16_t type)
{
    switch (type) {
    case TypeCode::R: return "R";
    case TypeCode::H: return "H";
    case TypeCode::D: return "D";
    case 3: return "He";
    case 4: return "Li";
    case 5: return "Be";
    case 6: return "B";
    case TypeCode::C: case TypeCode::CPlus: case TypeCode::CMinus: return "C";
    case TypeCode::N: case TypeCode::NPlus: case TypeCode::NMinus: return "N";
    case TypeCode::O: case TypeCode::OPlus: case TypeCode::OMinus: return "O";
    default: break;
    }
    if (type >= kFirstShiftedElement + 7 && type <= kLastElement + 7) return kElementSymbols[type - 7];
    return "?";
}

int16_t TypeElementNumber(int16_t type)
{
    switch (type) {
    case TypeCode::R: return 106;
    case TypeCode::H: return 1;
    case TypeCode::D: return 104;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    case TypeCode::C: case TypeCode::CPlus: case TypeCode::CMinus: return 6;
    case TypeCode::N: case TypeCode::NPlus: case TypeCode::NMinus: return 7;
    case TypeCode::O: case TypeCode::OPlus: case TypeCode::OMinus: return 8;
    default: return type >= 16 ? static_cast<int16_t>(type - 7) : 0;
    }
}

int16_t StandardValence(int16_t type)
{
    switch (type) {
    case TypeCode::D: return 1;
    case TypeCode::C: return 4;
    case TypeCode::CPlus: return 3;
    case TypeCode::CMinus: return 3;
    case TypeCode::N: return 3;
    case TypeCode::NPlus: return 4;
    case TypeCode::NMinus: return 2;
    case TypeCode::O: return 2;
    case TypeCode::OPlus: return 3;
    case TypeCode::OMinus: return 1;
    case TypeCode::F: return 1;
    case TypeCode::Si: return 4;
    case TypeCode::S: return 2;
    case TypeCode::Cl: return 1;
    case TypeCode::Br: return 1;
    case TypeCode::I: return 1;
    default: return 0;
    }
}

}  // namespace nmr
