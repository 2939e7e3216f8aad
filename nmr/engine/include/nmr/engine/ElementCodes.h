// The engine's type codes: small integers for elements that also tell the
// charge of carbon, nitrogen and oxygen, and the four translations between
// them and the outside world (atom labels, symbols, element numbers,
// standard valences). Codes 16 to 110 are the elements F to Lr, atomic
// number + 7.
#pragma once

#include <cstdint>
#include <string_view>

namespace nmr {

namespace TypeCode {
inline constexpr int16_t R = 0;         // any residue
inline constexpr int16_t H = 1;
inline constexpr int16_t D = 2;
inline constexpr int16_t C = 7;         // uncharged carbon
inline constexpr int16_t CPlus = 8;
inline constexpr int16_t CMinus = 9;
inline constexpr int16_t N = 10;
inline constexpr int16_t NPlus = 11;
inline constexpr int16_t NMinus = 12;
inline constexpr int16_t O = 13;
inline constexpr int16_t OPlus = 14;
inline constexpr int16_t OMinus = 15;
inline constexpr int16_t F = 16;
inline constexpr int16_t Si = 21;
inline constexpr int16_t P = 22;
inline constexpr int16_t S = 23;
inline constexpr int16_t Cl = 24;
inline constexpr int16_t Br = 42;
inline constexpr int16_t I = 60;
inline constexpr int16_t Unknown = 111;  // a label the engine does not know
}  // namespace TypeCode

// Splits an atom label into its element part and its hydrogen group ("CH3",
// "NH+", "OH") and returns the type code of the element part; hydrogens gets
// the number of hydrogens the label names. Unknown labels give 111.
int16_t ParseAtomLabel(std::string_view label, int16_t& hydrogens);

// The symbol of a type code; "?" outside 0..110.
const char* TypeSymbol(int16_t type);

// The element number written back into an exchange atom: the atomic number,
// 104 for D and 106 for R.
int16_t TypeElementNumber(int16_t type);

// The valence that gives implicit hydrogens; 0 for every code without one.
int16_t StandardValence(int16_t type);

// Carbon in any charge state (7, 8, 9).
inline bool IsCarbonType(int16_t type) { return type >= TypeCode::C && type <= TypeCode::CMinus; }

}  // namespace nmr
