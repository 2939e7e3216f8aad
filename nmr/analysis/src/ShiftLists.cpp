// The per-class lists of nuclei found by an analysis.
#include "nmr/analysis/ShiftLists.h"

#include <algorithm>
#include <functional>

namespace nmr::analysis {

void ShiftLists::Insert(int shiftClass, int16_t shift)
{
    std::vector<int16_t>& list = lists_[static_cast<std::size_t>(shiftClass)];
    list.insert(std::upper_bound(list.begin(), list.end(), shift, std::greater<int16_t>()), shift);
}

std::size_t ShiftLists::Count() const
{
    std::size_t n = 0;
    for (const auto& list : lists_) n += list.size();
    return n;
}

}  // namespace nmr::analysis
