/*
 * Stores a bit set in 32-bit words, bit i in word i / 32. Setting, clearing and testing share one
 * range guard, so an index outside the stored words changes nothing and reads as unset. The two
 * bit searches build on that test. The independence check relies on them to grow a basis in which
 * no two rows have the same highest bit.
 */
#include "search/BigWord.h"

#include <algorithm>
#include <bit>

#include "search/QuickSortRanges.h"

namespace substructure {

BigWord::BigWord() : words(2, 0u) {}

BigWord::BigWord(int bits) : words(bits > 0 ? static_cast<size_t>((bits + 31) / 32) : 0u, 0u) {}

void BigWord::SetBit(int i)
{
    if (InRange(i))
        words[i / 32] |= (uint32_t{1} << (i % 32));
}

void BigWord::ClearBit(int i)
{
    if (InRange(i))
        words[i / 32] &= ~(uint32_t{1} << (i % 32));
}

bool BigWord::CheckBit(int i) const
{
    return InRange(i) && (words[i / 32] & (uint32_t{1} << (i % 32))) != 0;
}

bool BigWord::WordTrue() const
{
    return std::any_of(words.begin(), words.end(), [](uint32_t w) { return w != 0; });
}

int BigWord::NextBitSet(int i) const
{
    for (int b = std::max(i + 1, 0); b < WordCount() * 32; ++b)
        if (CheckBit(b))
            return b;
    return -3;
}

int BigWord::MostSigBitSet(int i) const
{
    int top = WordCount() * 32 - 1;
    if (i < 0 || i > top)
        i = top;
    for (int b = i; b >= 0; --b)
        if (CheckBit(b))
            return b;
    return -3;
}

int BigWord::CountSetBits() const
{
    int n = 0;
    for (uint32_t w : words)
        n += std::popcount(w);
    return n;
}

BigWord BigWord::operator&(const BigWord& other) const
{
    BigWord result(*this);
    for (size_t k = 0; k < result.words.size(); ++k)
        result.words[k] &= k < other.words.size() ? other.words[k] : 0u;
    return result;
}

BigWord& BigWord::operator|=(const BigWord& other)
{
    // Words that only one operand has are skipped, so this set keeps its length and bits of a
    // longer other are dropped.
    for (size_t k = 0; k < words.size() && k < other.words.size(); ++k)
        words[k] |= other.words[k];
    return *this;
}

BigWord& BigWord::operator^=(const BigWord& other)
{
    for (size_t k = 0; k < words.size() && k < other.words.size(); ++k)
        words[k] ^= other.words[k];
    return *this;
}

bool BigWord::operator==(const BigWord& other) const
{
    return this == &other || words == other.words;
}

void Swap(BigWord& a, BigWord& b)
{
    if (a == b)
        return;
    a.words.swap(b.words);
}

void BigWordQuickSort(int n, BigWord* a)
{
    QuickSortRanges(
        n, a, [](const BigWord& u, const BigWord& v) { return u > v; },
        [](const BigWord& u, const BigWord& v) { return u < v; },
        [](BigWord& to, const BigWord& from) { to = from; });
}

bool CheckLinearIndependence(const int& nbits, int& count, int*& pivot,
                             BigWord& candidate, BigWord*& basis)
{
    if (count == -1)
        for (int b = 0; b < nbits; ++b)
            pivot[b] = -3;
    ++count;
    basis[count] = candidate;
    BigWord& row = basis[count];
    int b = row.MostSigBitSet(nbits - 1);
    // Each XOR clears bit b, the highest bit of both rows, so b falls strictly and the loop ends.
    // With a kept row 110 at pivot[2], candidate 101 becomes 011 and stops at the free pivot[1].
    while (b != -3 && b < nbits && pivot[b] != -3) {
        row ^= basis[pivot[b]];
        b = row.MostSigBitSet(nbits - 1);
    }
    // An empty remainder means the candidate is an XOR of kept rows; taking count back lets the
    // next candidate overwrite this slot.
    if (b == -3 || b >= nbits) {
        --count;
        return false;
    }
    pivot[b] = count;
    return true;
}

} // namespace substructure
