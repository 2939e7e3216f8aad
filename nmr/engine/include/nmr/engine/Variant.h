// Which NMR library this copy of the engine is built into. The engine is
// compiled once for the ranking library and once for the analysis library;
// the two differ in a few record fields and steps, chosen here at compile
// time (NMR_ANALYSIS_VARIANT is set by the build, 0 or 1).
#pragma once

#include <cstddef>

#ifndef NMR_ANALYSIS_VARIANT
#error "NMR_ANALYSIS_VARIANT must be 0 (ranking library) or 1 (analysis library)"
#endif

namespace nmr {

// True in the analysis library, false in the ranking library.
inline constexpr bool kAnalysisLibrary = NMR_ANALYSIS_VARIANT != 0;

// The library's name, as it appears in messages.
inline constexpr const char* kLibraryName = kAnalysisLibrary ? "Pindaroske" : "Lothmarine";

// The library's file name in messages that tell where table files belong.
inline constexpr const char* kLibraryFile = kAnalysisLibrary ? "Pindaroske.dll" : "Lothmarine.dll";

// Longest atom label an exchange atom holds.
inline constexpr std::size_t kLabelCapacity = kAnalysisLibrary ? 7 : 8;

}  // namespace nmr
