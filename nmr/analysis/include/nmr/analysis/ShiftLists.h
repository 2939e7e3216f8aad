// The nuclei an analysis finds: six lists indexed by multiplicity class, one
// shift per nucleus, each list in descending order. Shifts are in 0.01 ppm
// for 1H and 0.1 ppm for 13C. Classes: 1H 0 singlet, 1 doublet, 2 triplet,
// 5 everything else; 13C method 2 0 positive, 1 negative signal; 13C
// methods 1 and 3 all 5.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace nmr::analysis {

inline constexpr int kShiftClasses = 6;
inline constexpr int kUndeterminedClass = 5;

class ShiftLists {
public:
    // Puts one nucleus into a class, behind the nuclei of equal shift.
    // Throws std::bad_alloc.
    void Insert(int shiftClass, int16_t shift);

    const std::vector<int16_t>& List(int shiftClass) const { return lists_[static_cast<std::size_t>(shiftClass)]; }

    // Nuclei in all classes.
    std::size_t Count() const;

private:
    std::array<std::vector<int16_t>, kShiftClasses> lists_;
};

}  // namespace nmr::analysis
