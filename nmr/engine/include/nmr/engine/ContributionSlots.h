// Numbered contribution texts and the contribution slots of a prediction
// record, shared by the steps that add to a predicted shift after the base.
#pragma once

#include <cstdint>
#include <string>

#include "nmr/engine/ShiftRecord.h"

namespace nmr {

// Appends a numbered text to the contribution list of the running
// prediction and returns its number.
int16_t AppendContribution(const std::string& text, int16_t match);

// Puts {ref, value} into the record's first free slot after the base. When
// every slot is in use, the last slot refers to a "substituent list has been
// cut here" entry instead (its value stays), so the protocol shows the cut.
void PutContribution(ShiftRecord& record, int16_t ref, int16_t value);

}  // namespace nmr
