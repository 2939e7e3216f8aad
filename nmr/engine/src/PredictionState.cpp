// The per-molecule state of the running prediction.
#include "nmr/engine/PredictionState.h"

namespace nmr {

void PredictionState::Release()
{
    settings.reset();
    shiftRecords.Clear();
    contributionList.clear();
    contributionList.shrink_to_fit();
    subList.clear();
    subList.shrink_to_fit();
}

PredictionState& Prediction()
{
    static PredictionState state;
    return state;
}

}  // namespace nmr
