// The refinement's allocation-free stable sort against std::stable_sort: on
// arrays with many equal keys both must give the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "StableSort.h"

namespace {

// Sorts the same items both ways, with std::stable_sort as the reference; length 0 passes an empty
// range.
TEST(StableSort, GivesTheOrderOfStdStableSort) {
    std::mt19937 random(3);
    struct Item {
        int key;
        // Input position, ignored by less. It tells items with equal keys apart, so a swapped tie
        // shows up.
        int place;
    };
    auto less = [](const Item& x, const Item& y) { return x.key < y.key; };
    for (int n : {0, 1, 2, 3, 7, 16, 40, 200}) {
        // With one key everything is tied and the input order must survive; with 1000 keys ties
        // are rare and the ordering itself is tested.
        for (int keys : {1, 2, 5, 1000}) {
            std::vector<Item> items;
            for (int i = 0; i < n; ++i) items.push_back({static_cast<int>(random() % keys), i});
            std::vector<Item> expected = items;
            std::stable_sort(expected.begin(), expected.end(), less);
            StableSort(items.data(), items.data() + items.size(), less);
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(items[i].key, expected[i].key) << n << " " << keys << " " << i;
                EXPECT_EQ(items[i].place, expected[i].place) << n << " " << keys << " " << i;
            }
        }
    }
}

}  // namespace
