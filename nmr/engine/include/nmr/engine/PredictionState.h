// The per-molecule data of the running prediction, process-wide as the engine
// runs one prediction at a time: the settings, the prediction records, the
// numbered texts of applied increments and corrections, and the list of
// substructure matches (gSubList).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nmr/engine/EngineMolecule.h"
#include "nmr/engine/ShiftRecord.h"

namespace nmr {

// One applied increment or correction; contribution slots refer to it by number.
struct ContributionEntry {
    int16_t number = 0;   // 0-based place in the list
    std::string text;     // at most 55 characters
    int16_t match = 0;    // gSubList number, 0 for none
};

// One match of a substructure record in the molecule.
struct SubListEntry {
    std::string name;
    std::vector<int16_t> atoms;   // engine atom of each substructure atom
    int16_t model = 0;
    int16_t anchorAtom = -1;
    std::array<int16_t, kMaxNeighbours> positions{-1, -1, -1, -1, -1, -1};
    std::array<int16_t, kMaxNeighbours> positionDone{};
    int16_t nUnknown = 0;
};

struct PredictionState {
    std::unique_ptr<EngineSettings> settings;
    ShiftList shiftRecords;
    std::vector<ContributionEntry> contributionList;
    std::vector<SubListEntry> subList;  // gSubList; entry 0 is never used

    // Frees everything above, in this order.
    void Release();
};

// The state of the prediction under way in this process.
PredictionState& Prediction();

}  // namespace nmr
