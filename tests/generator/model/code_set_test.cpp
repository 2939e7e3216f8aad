// The hashed set of packed structure codes against an ordered set of bit
// vectors: both must agree on every insertion, for codes that are prefixes of
// each other, differ only in trailing zeros, or are longer than a block.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "CodeSet.h"

namespace {

CodeBits Packed(const std::vector<bool>& bits) {
    CodeBits code;
    for (bool b : bits) code.PutBit(b);
    return code;
}

TEST(CodeSet, AgreesWithAnOrderedSetOfBitVectors) {
    std::mt19937 random(7);
    std::set<std::vector<bool>> reference;
    CodeSet set;
    // Short codes repeat often, so that many insertions find their code.
    for (int k = 0; k < 60000; ++k) {
        std::vector<bool> bits(random() % (k % 7 == 0 ? 200 : 12));
        for (size_t i = 0; i < bits.size(); ++i) bits[i] = random() % 2 != 0;
        bool isNew = reference.insert(bits).second;
        ASSERT_EQ(set.Insert(Packed(bits)), isNew) << k;
    }
    EXPECT_EQ(set.Size(), reference.size());
}

TEST(CodeSet, PrefixesAndTrailingZerosAreOtherCodes) {
    CodeSet set;
    const std::vector<std::vector<bool>> codes = {
        {}, {false}, {false, false}, {true}, {true, false}, {true, false, false, false, false, false, false, false},
        {true, false, false, false, false, false, false, false, false}};
    for (const auto& c : codes) EXPECT_TRUE(set.Insert(Packed(c))) << c.size();
    for (const auto& c : codes) EXPECT_FALSE(set.Insert(Packed(c))) << c.size();
    EXPECT_EQ(set.Size(), codes.size());
    set.Clear();
    EXPECT_TRUE(set.Empty());
    EXPECT_TRUE(set.Insert(Packed(codes[3])));
}

TEST(CodeSet, CodesLongerThanABlock) {
    CodeSet set;
    std::vector<bool> longCode(700000, false);
    longCode[123457] = true;
    EXPECT_TRUE(set.Insert(Packed({true, true})));
    EXPECT_TRUE(set.Insert(Packed(longCode)));
    longCode.back() = true;
    EXPECT_TRUE(set.Insert(Packed(longCode)));
    EXPECT_TRUE(set.Insert(Packed({true, false})));
    EXPECT_FALSE(set.Insert(Packed(longCode)));
    EXPECT_FALSE(set.Insert(Packed({true, true})));
    EXPECT_EQ(set.Size(), 4u);
}

TEST(CodeBits, PutWritesTheLowBitsMostSignificantFirst) {
    CodeBits code;
    code.Put(5, 4);           // 0101
    code.Put(3, 1);           // 1: only the lowest bit fits
    code.Put(0xFFFFFFFFu, 0);  // nothing
    code.Put(1, 34);          // 33 zeros, then 1: bits above 31 are 0
    std::vector<bool> expected = {false, true, false, true, true};
    expected.resize(expected.size() + 33, false);
    expected.push_back(true);
    EXPECT_EQ(code.ToBits(), expected);
    EXPECT_EQ(code.Length(), expected.size());
    EXPECT_EQ(code.ByteCount(), (expected.size() + 7) / 8);
}

}  // namespace
