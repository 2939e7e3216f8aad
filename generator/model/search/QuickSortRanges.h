// The quicksort shared by the ring sort and the bond-list sort: random
// pivot from a small linear congruential generator, straight insertion for
// short ranges, and an explicit stack of at most 50 entries.
#pragma once

#include "Messages.h"

namespace substructure {

template <typename T, typename Greater, typename Less, typename Move>
void QuickSortRanges(int n, T* a, Greater greater, Less less, Move move)
{
    constexpr int kStackSize = 50;
    if (n <= 1)
        return;
    if (n == 2) {
        if (greater(a[0], a[1])) {
            T v = a[0];
            move(a[0], a[1]);
            move(a[1], v);
        }
        return;
    }
    int stack[kStackSize];
    int top = 0;
    int l = 0;
    int r = n - 1;
    long x = 0;
    for (;;) {
        // Ranges of up to 7 elements end here, empty ones included; the next range is then popped,
        // r before l because l was pushed first.
        if (r - l < 7) {
            for (int j = l + 1; j <= r; ++j) {
                T v = a[j];
                int i = j - 1;
                for (; i >= l && greater(a[i], v); --i)
                    move(a[i + 1], a[i]);
                move(a[i + 1], v);
            }
            if (top == 0)
                return;
            r = stack[--top];
            l = stack[--top];
            continue;
        }
        // x starts at 0 in each call and stays below 7875, so q lies within l..r and pivots are
        // repeatable: 10 elements from l = 0 give x = 1663 and q = 2.
        x = (211 * x + 1663) % 7875;
        int q = l + static_cast<int>((static_cast<long>(r - l + 1) * x) / 7875);
        T pivot = a[q];
        move(a[q], a[l]);
        int i = l;
        int j = r;
        for (;;) {
            // One slot is a hole to be filled: a[i] during this scan, a[j] during the next. Both
            // scans stop at elements equal to the pivot, which spreads duplicates over both sides.
            while (j > i && less(pivot, a[j]))
                --j;
            if (j <= i) {
                move(a[i], pivot);
                break;
            }
            move(a[i++], a[j]);
            while (i < j && greater(pivot, a[i]))
                ++i;
            if (j <= i) {
                i = j;
                move(a[i], pivot);
                break;
            }
            move(a[j--], a[i]);
        }
        if (top + 2 > kStackSize) {
            Message() << "NSTACK too small in Routiune QuickSort" << '\n';
            return;
        }
        // The larger part is stacked and the smaller handled next, so the working range at least
        // halves with each push and 25 pairs suffice for 2^25 elements.
        if (r - i >= i - l) {
            stack[top++] = i + 1;
            stack[top++] = r;
            r = i - 1;
        } else {
            stack[top++] = l;
            stack[top++] = i - 1;
            l = i + 1;
        }
    }
}

} // namespace substructure
