// The list of prediction records.
#include "nmr/engine/ShiftRecord.h"

#include <new>

#include "nmr/engine/PredictionState.h"

namespace nmr {

ShiftRecord* ShiftList::InsertAfter(ShiftRecord* previous)
{
    auto record = std::make_unique<ShiftRecord>();
    ShiftRecord* inserted = record.get();
    std::unique_ptr<ShiftRecord>& link = previous != nullptr ? previous->next : head_;
    record->next = std::move(link);
    link = std::move(record);
    return inserted;
}

void ShiftList::RemoveAfter(ShiftRecord& previous)
{
    if (!previous.next) return;
    std::unique_ptr<ShiftRecord> removed = std::move(previous.next);
    previous.next = std::move(removed->next);
}

void ShiftList::Clear()
{
    // One record at a time, so a long list does not free itself recursively.
    while (head_) head_ = std::move(head_->next);
}

ShiftRecord* NewShiftRecord(ShiftRecord* previous)
{
    try {
        return Prediction().shiftRecords.InsertAfter(previous);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace nmr
