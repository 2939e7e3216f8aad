// Contribution texts and slots of prediction records.
#include "nmr/engine/ContributionSlots.h"

#include "nmr/engine/PredictionState.h"

namespace nmr {

int16_t AppendContribution(const std::string& text, int16_t match)
{
    std::vector<ContributionEntry>& entries = Prediction().contributionList;
    const auto number = static_cast<int16_t>(entries.size());
    entries.push_back(ContributionEntry{number, text, match});
    return number;
}

void PutContribution(ShiftRecord& record, int16_t ref, int16_t value)
{
    for (int slot = 1; slot < kContributionSlots; ++slot) {
        if (record.contributions[slot].ref == -1) {
            record.contributions[slot] = Contribution{ref, value};
            return;
        }
    }
    record.contributions[kContributionSlots - 1].ref = AppendContribution("substituent list has been cut here", 0);
}

}  // namespace nmr
