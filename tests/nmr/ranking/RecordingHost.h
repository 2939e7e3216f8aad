// A stand-in for the host of a ranking call: records the call-backs, and
// can ask to stop from another thread at a chosen spin.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "nmr/ranking/RankingCall.h"

namespace nmrtest {

class RecordingHost : public nmr::RankingHost {
public:
    void CallbackShow(const std::string& text) override { shown.push_back(text); }
    void CallbackSpin() override
    {
        ++spins;
        if (abortAtSpin == spins) std::thread(nmr::RequestAbort).join();
    }

    std::vector<std::string> shown;
    int spins = 0;
    int abortAtSpin = 0;
};

}  // namespace nmrtest
