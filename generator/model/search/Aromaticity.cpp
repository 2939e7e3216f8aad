// Aromaticity of a search molecule: rings whose pi electrons make a 4n + 2
// system get the aromatic bond type, so that a ring drawn with alternating
// single and double bonds matches the same ring drawn the other way.
#include <algorithm>
#include <vector>

#include "search/AdjacList.h"

namespace substructure {
namespace {

constexpr int kOpen = 0;
constexpr int kAromatic = -1;
constexpr int kExcluded = -2;

struct RingState {
    AdjacList& mol;
    const BigWord* rings;
    int nRings;                   // rings found (the leading non-empty entries)
    int ringBits;                 // bits of a cluster word
    std::vector<int> status;      // per ring
    std::vector<int> contribution; // per atom
    std::vector<ConnecTable> table; // per bond
};

// Fused systems among the rings accepted by 'use': start with the lowest
// ungrouped ring, add every ring sharing a bond with the union until none.
template <typename Use>
std::vector<BigWord> GroupRings(const RingState& s, Use use)
{
    std::vector<BigWord> clusters;
    std::vector<bool> grouped(s.nRings, false);
    for (int first = 0; first < s.nRings; ++first) {
        if (grouped[first] || !use(first))
            continue;
        BigWord cluster(s.ringBits);
        cluster.SetBit(first);
        grouped[first] = true;
        BigWord bonds = s.rings[first];
        bool added = true;
        while (added) {
            added = false;
            for (int j = 0; j < s.nRings; ++j) {
                if (grouped[j] || !use(j) || !(s.rings[j] & bonds).WordTrue())
                    continue;
                cluster.SetBit(j);
                grouped[j] = true;
                bonds |= s.rings[j];
                added = true;
            }
        }
        clusters.push_back(cluster);
    }
    return clusters;
}

// Pi electrons each atom gives to the rings that are not excluded:
// 1 for a double or triple bond in them, 2 for a lone pair, a negative
// value for an electron-deficient atom, else 0.
void DetermineRingPiElectrons(RingState& s)
{
    const int nBonds = s.mol.NumberOfBonds();
    BigWord u(nBonds);
    for (int j = 0; j < s.nRings; ++j)
        if (s.status[j] != kExcluded)
            u |= s.rings[j];
    for (int a = 0; a < s.mol.NumberOfAtoms(); ++a) {
        const SAtom& atom = s.mol[a];
        int k = 0;
        bool doubleInU = false;
        bool tripleInU = false;
        for (int m = 0; m < atom.degree; ++m) {
            if (!u.CheckBit(atom.bondIndices[m]))
                continue;
            ++k;
            doubleInU = doubleInU || atom.bondTypes[m] == 2;
            tripleInU = tripleInU || atom.bondTypes[m] == 3;
        }
        int pi = 0;
        if ((doubleInU && atom.typeCounts[2] == 1) || (tripleInU && atom.typeCounts[3] == 1)) {
            pi = 1;
        } else if (k > 1) {
            const bool neutralCarbon = atom.element == kCarbon && atom.charge == 0;
            if (!neutralCarbon && atom.typeCounts[0] > 1) {
                pi = 2;
            } else {
                const int h = atom.hydrogens == 0 ? atom.GetImpliedHydrogenes(0)
                                                  : std::max(0, atom.hydrogens - 1);
                const int v = 2 * h + atom.typeCounts[0] + 2 * atom.typeCounts[1] +
                              4 * atom.typeCounts[2] + 6 * atom.typeCounts[3];
                if (v < 8)
                    pi = v - 8;
            }
        }
        s.contribution[a] = pi;
    }
}

// Adds the positive contributions of both ends of 'bond' to sum and notes
// an end that gives exactly one electron.
void AddBondEnds(const RingState& s, int bond, int& sum, bool& hasOne)
{
    for (int end : {int{s.table[bond].first}, int{s.table[bond].second}}) {
        if (s.contribution[end] == 1)
            hasOne = true;
        if (s.contribution[end] > 0)
            sum += s.contribution[end];
    }
}

// Judges the perimeter of each fused sub-system of the cluster; an atom
// without pi electrons on it excludes every ring through that bond.
bool CheckPerimeterForAromaticity(RingState& s, const BigWord& cluster)
{
    bool excludedAny = false;
    auto inPlay = [&](int j) { return cluster.CheckBit(j) && s.status[j] != kExcluded; };
    for (const BigWord& sub : GroupRings(s, inPlay)) {
        BigWord perimeter(s.mol.NumberOfBonds());
        for (int j = sub.NextBitSet(-1); j != -3; j = sub.NextBitSet(j))
            perimeter ^= s.rings[j];
        int sum = 0;
        bool hasOne = false;
        bool changed = false;
        for (int b = perimeter.NextBitSet(-1); b != -3; b = perimeter.NextBitSet(b)) {
            AddBondEnds(s, b, sum, hasOne);
            for (int end : {int{s.table[b].first}, int{s.table[b].second}}) {
                if (s.contribution[end] != 0)
                    continue;
                for (int j = 0; j < s.nRings; ++j)
                    if (s.status[j] != kExcluded && s.rings[j].CheckBit(b)) {
                        s.status[j] = kExcluded;
                        changed = true;
                    }
            }
        }
        if (changed) {
            excludedAny = true;
            sum = 0;
        }
        sum /= 2; // every atom was met twice
        if (sum % 4 == 2 && hasOne)
            for (int b = perimeter.NextBitSet(-1); b != -3; b = perimeter.NextBitSet(b))
                if (s.table[b].type != 3)
                    s.table[b].type = 4;
    }
    return excludedAny;
}

// Judges each ring of the cluster on its own.
void CheckRingsForAromaticity(RingState& s, const BigWord& cluster)
{
    for (int j = cluster.NextBitSet(-1); j != -3; j = cluster.NextBitSet(j)) {
        if (j >= s.nRings || s.status[j] == kExcluded)
            continue;
        int sum = 0;
        bool hasOne = false;
        for (int b = s.rings[j].NextBitSet(-1); b != -3; b = s.rings[j].NextBitSet(b))
            AddBondEnds(s, b, sum, hasOne);
        sum /= 2;
        if (sum % 4 == 2 && hasOne)
            s.status[j] = kAromatic;
    }
}

} // namespace

bool AdjacList::FindAlternatingBonds(int r, BigWord* rings)
{
    if (r <= 0 || !rings || iNumberOfAtoms == 0)
        return false;
    int nRings = 0;
    while (nRings < r && rings[nRings].WordTrue())
        ++nRings;

    RingState s{*this, rings, nRings, r, std::vector<int>(nRings, kOpen),
                std::vector<int>(iNumberOfAtoms, 0), std::vector<ConnecTable>(iNumberOfBonds)};

    std::vector<bool> entered(iNumberOfBonds, false);
    for (int a = 0; a < iNumberOfAtoms; ++a)
        for (int k = 0; k < pAtoms[a].degree; ++k) {
            const int b = pAtoms[a].bondIndices[k];
            if (entered[b])
                continue;
            entered[b] = true;
            s.table[b] = ConnecTable{static_cast<uint8_t>(a), pAtoms[a].neighbours[k], pAtoms[a].bondTypes[k]};
        }

    const std::vector<BigWord> clusters = GroupRings(s, [](int) { return true; });
    for (const BigWord& cluster : clusters) {
        DetermineRingPiElectrons(s);
        bool excluded = true;
        while (excluded) {
            excluded = CheckPerimeterForAromaticity(s, cluster);
            DetermineRingPiElectrons(s);
        }
        CheckRingsForAromaticity(s, cluster);
    }

    for (int j = 0; j < nRings; ++j)
        if (s.status[j] == kAromatic)
            for (int b = rings[j].NextBitSet(-1); b != -3; b = rings[j].NextBitSet(b))
                if (s.table[b].type != 3)
                    s.table[b].type = 4;

    bool anyAromatic = false;
    for (int a = 0; a < iNumberOfAtoms; ++a) {
        SAtom& atom = pAtoms[a];
        for (int k = 0; k < atom.degree; ++k) {
            const int8_t type = s.table[atom.bondIndices[k]].type;
            if (type == 4 && atom.bondTypes[k] != 4) {
                ++atom.typeCounts[4];
                anyAromatic = true;
            }
            atom.bondTypes[k] = type;
        }
    }
    SetEncodedBonds();
    return anyAromatic;
}

} // namespace substructure
