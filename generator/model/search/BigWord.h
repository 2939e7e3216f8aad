// Variable-length bit set of the substructure search: rings are held as
// sets of bond indices, ring clusters as sets of ring indices.
#pragma once

#include <cstdint>
#include <vector>

namespace substructure {

class BigWord {
public:
    BigWord();                  // two words
    explicit BigWord(int bits); // ceil(bits / 32) words, none for 0 bits

    int WordCount() const { return static_cast<int>(words.size()); }

    void SetBit(int i);
    void ClearBit(int i);
    bool CheckBit(int i) const;
    bool WordTrue() const;

    // Smallest set bit above i (i = -1 starts at bit 0); -3 when none.
    int NextBitSet(int i) const;
    // Largest set bit at or below i (i = -1 means the top bit); -3 when none.
    int MostSigBitSet(int i) const;
    int CountSetBits() const;

    BigWord operator&(const BigWord& other) const;
    BigWord& operator|=(const BigWord& other);
    BigWord& operator^=(const BigWord& other);

    bool operator==(const BigWord& other) const;
    bool operator!=(const BigWord& other) const { return !(*this == other); }
    // Ordering by the number of set bits, not by numeric value.
    bool operator>(const BigWord& other) const { return CountSetBits() > other.CountSetBits(); }
    bool operator<(const BigWord& other) const { return CountSetBits() < other.CountSetBits(); }

    friend void Swap(BigWord& a, BigWord& b);

private:
    bool InRange(int i) const { return i >= 0 && i < WordCount() * 32; }

    std::vector<uint32_t> words;
};

void Swap(BigWord& a, BigWord& b);

// Sorts a[0 .. n-1] into ascending order of set-bit counts.
void BigWordQuickSort(int n, BigWord* a);

// Gaussian elimination over GF(2). count is -1 before the first call.
// The candidate is reduced in basis[count + 1]; it is kept (and true
// returned) when it is independent of the rows kept so far. basis must hold
// nbits + 1 rows of nbits bits: at most nbits rows can be independent, so
// the row written for the next candidate never lies beyond the array.
bool CheckLinearIndependence(const int& nbits, int& count, int*& pivot,
                             BigWord& candidate, BigWord*& basis);

} // namespace substructure
