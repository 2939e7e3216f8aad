// Atomic numbers the library names (ATOM::element), with the pseudo-atom
// that the standardisation adds for a free electron pair.
#pragma once

#include <cstdint>

namespace tavrel {

constexpr uint8_t kPseudoAtom = 0;
constexpr uint8_t kHydrogen = 1;
constexpr uint8_t kCarbon = 6;
constexpr uint8_t kNitrogen = 7;
constexpr uint8_t kOxygen = 8;
constexpr uint8_t kFluorine = 9;
constexpr uint8_t kNeon = 10;        // the last of the first row
constexpr uint8_t kSilicon = 14;
constexpr uint8_t kPhosphorus = 15;
constexpr uint8_t kSulfur = 16;
constexpr uint8_t kArgon = 18;       // the last of the third period
constexpr uint8_t kArsenic = 33;
constexpr uint8_t kSelenium = 34;
constexpr uint8_t kTellurium = 52;
constexpr uint8_t kCaesium = 55;     // the last element of the valence tables

}  // namespace tavrel
