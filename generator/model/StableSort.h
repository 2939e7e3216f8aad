// A stable sort of a short array in place, without the temporary buffer that
// std::stable_sort allocates on every call. The refinement sorts the atoms of
// a class and the bonds of a neighbour sphere, a few dozen at most, many
// times for every partial structure. Each element goes in after the elements
// that do not compare greater (binary insertion), so equal elements keep
// their order and the result is the one of any stable sort.
#pragma once
#include <algorithm>
#include <cstring>
#include <type_traits>

template <class T, class Less>
void StableSort(T* first, T* last, Less less) {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes");
    if (last - first < 2) return;
    for (T* next = first + 1; next < last; ++next) {
        T value = *next;
        T* at = std::upper_bound(first, next, value, [&less](const T& x, const T& y) { return less(x, y); });
        if (at == next) continue;
        std::memmove(at + 1, at, static_cast<size_t>(next - at) * sizeof(T));
        *at = value;
    }
}
