#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "search/BigWord.h"

using substructure::BigWord;

namespace {

BigWord Bits(int size, std::initializer_list<int> set)
{
    BigWord w(size);
    for (int b : set)
        w.SetBit(b);
    return w;
}

} // namespace

TEST(BigWord, EmptyWordHasNoBits)
{
    BigWord w(0);
    EXPECT_EQ(w.WordCount(), 0);
    EXPECT_EQ(w.NextBitSet(-1), -3);
    EXPECT_EQ(w.MostSigBitSet(-1), -3);
    EXPECT_FALSE(w.WordTrue());
    EXPECT_EQ(BigWord().WordCount(), 2);
    EXPECT_EQ(BigWord(33).WordCount(), 2);
}

TEST(BigWord, BitSearchesAcrossWords)
{
    BigWord w = Bits(70, {0, 31, 32, 69});
    EXPECT_EQ(w.NextBitSet(-1), 0);
    EXPECT_EQ(w.NextBitSet(0), 31); // starts after i
    EXPECT_EQ(w.NextBitSet(31), 32);
    EXPECT_EQ(w.NextBitSet(69), -3);
    EXPECT_EQ(w.MostSigBitSet(-1), 69);
    EXPECT_EQ(w.MostSigBitSet(32), 32); // includes i itself
    EXPECT_EQ(w.MostSigBitSet(30), 0);
    EXPECT_EQ(w.CountSetBits(), 4);
    w.ClearBit(0);
    EXPECT_FALSE(w.CheckBit(0));
    EXPECT_EQ(w.MostSigBitSet(30), -3);
}

TEST(BigWord, OrderIsBySetBitCount)
{
    BigWord a = Bits(64, {0, 1});
    BigWord b = Bits(64, {40, 63});
    EXPECT_FALSE(a > b);
    EXPECT_FALSE(a < b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(Bits(64, {5}) < a);
    BigWord both = a;
    both |= b;
    EXPECT_EQ(both.CountSetBits(), 4);
    both ^= a;
    EXPECT_EQ(both, b);
    EXPECT_EQ((both & b).CountSetBits(), 2);
}

TEST(BigWord, QuickSortOrdersBySetBitsAndKeepsElements)
{
    std::mt19937 rng(7);
    for (int n : {0, 1, 2, 3, 7, 8, 20, 300}) {
        std::vector<BigWord> words;
        for (int i = 0; i < n; ++i) {
            BigWord w(96);
            int bits = static_cast<int>(rng() % 20);
            for (int k = 0; k < bits; ++k)
                w.SetBit(static_cast<int>(rng() % 96));
            words.push_back(w);
        }
        std::vector<BigWord> sorted = words;
        substructure::BigWordQuickSort(n, sorted.data());
        for (int i = 1; i < n; ++i)
            EXPECT_LE(sorted[i - 1].CountSetBits(), sorted[i].CountSetBits()) << "n=" << n;
        // Same elements: every word occurs as often as before.
        for (const BigWord& w : words)
            EXPECT_EQ(std::count(words.begin(), words.end(), w), std::count(sorted.begin(), sorted.end(), w));
    }
}

TEST(BigWord, LinearIndependenceRejectsSumOfKeptRows)
{
    const int nbits = 8;
    auto rows = std::make_unique<BigWord[]>(nbits + 1);
    BigWord* basis = rows.get();
    std::vector<int> pivots(nbits);
    int* pivot = pivots.data();
    int count = -1;
    BigWord a = Bits(nbits, {0, 1, 2});
    BigWord b = Bits(nbits, {2, 3});
    BigWord sum = Bits(nbits, {0, 1, 3});
    EXPECT_TRUE(substructure::CheckLinearIndependence(nbits, count, pivot, a, basis));
    EXPECT_TRUE(substructure::CheckLinearIndependence(nbits, count, pivot, b, basis));
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(substructure::CheckLinearIndependence(nbits, count, pivot, sum, basis));
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(substructure::CheckLinearIndependence(nbits, count, pivot, a, basis));
    EXPECT_EQ(count, 1);
}

// A basis of nbits + 1 rows holds a full-rank set and still has room for the
// row the next candidate is reduced in (AddressSanitizer checks the bounds).
TEST(BigWord, LinearIndependenceStaysInsideBasisOfNbitsPlusOneRows)
{
    const int nbits = 40;
    auto rows = std::make_unique<BigWord[]>(nbits + 1);
    BigWord* basis = rows.get();
    std::vector<int> pivots(nbits);
    int* pivot = pivots.data();
    int count = -1;
    for (int i = 0; i < nbits; ++i) {
        BigWord w = Bits(nbits, {i});
        if (i > 0)
            w.SetBit(i - 1);
        EXPECT_TRUE(substructure::CheckLinearIndependence(nbits, count, pivot, w, basis));
    }
    EXPECT_EQ(count, nbits - 1);
    for (int i = 0; i < 5; ++i) {
        BigWord extra = Bits(nbits, {i, nbits - 1 - i});
        EXPECT_FALSE(substructure::CheckLinearIndependence(nbits, count, pivot, extra, basis));
    }
    EXPECT_EQ(count, nbits - 1);
}
