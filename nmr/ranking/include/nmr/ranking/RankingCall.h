// One call of the ranking library: the measured signals it receives, the
// host's progress and abort call-backs, and the driver that runs the
// candidate loop and turns its code into the answer for the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nmr/engine/NmrErrorCode.h"

namespace nmr {

// The measured signals of one call.
struct SpectrumInput {
    int16_t count = 0;
    std::vector<float> shifts;     // ppm
    std::vector<int16_t> nNuclei;  // nuclei each signal stands for
    std::vector<int16_t> pattern;  // multiplicity class; negative = not determined
};

// The host object of the running call, which the candidate loop talks back to.
class RankingHost {
public:
    virtual ~RankingHost() = default;
    virtual void CallbackShow(const std::string& text) = 0;
    virtual void CallbackSpin() = 0;
};

// The host of the running call; null between calls (no call-backs then).
void SetRankingHost(RankingHost* host);

// Sends "<count> structures processed" through CallbackShow.
void ReportProgress(long count);

// Calls CallbackSpin, then tells whether the host asked to stop.
bool PollAbort();

// The host's stop request (from another thread) and its reset at the start of a call.
void RequestAbort();
void ClearAbort();

// The answer's preset success text for a method.
std::string PresetAnswer(int16_t method);

// Runs the candidate loop over the SD file. On failure the answer becomes the
// message of MessageBuffer ("Error: <text>!\n"); on success (and at the end
// of the SD file) it stays as preset.
NmrErrorCode RunComparison(const std::string& sdPath, const std::string& resultPath, int16_t method,
                           const SpectrumInput& input, std::string& answer);

}  // namespace nmr
