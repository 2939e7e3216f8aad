// Connected components, free electrons and the ring set (a minimum cycle
// basis over bond indices) of a search molecule.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "search/AdjacList.h"
#include "Messages.h"

namespace substructure {

int AdjacList::CountComponents()
{
    std::vector<bool> reached(iNumberOfAtoms, false);
    std::vector<int> queue;
    int components = 0;
    for (int start = 0; start < iNumberOfAtoms; ++start) {
        if (reached[start])
            continue;
        ++components;
        reached[start] = true;
        queue.assign(1, start);
        for (size_t head = 0; head < queue.size(); ++head) {
            const SAtom& atom = pAtoms[queue[head]];
            for (int k = 0; k < atom.degree; ++k)
                if (!reached[atom.neighbours[k]]) {
                    reached[atom.neighbours[k]] = true;
                    queue.push_back(atom.neighbours[k]);
                }
        }
    }
    iNumberOfComponents = components;
    return components;
}

void SAtom::GetIfMoveableElectrons()
{
    const int hx = (hydrogens - 1 >= 0 && hydrogens - 1 <= 4) ? hydrogens - 1 : 0;
    const int h = GetImpliedHydrogenes(hx);
    const int e = element;
    int c = 0;
    if (e >= kBoron && e <= kOxygen)
        c = (e - 2) - charge - degree - (h + hx);
    else if (e == kPhosphorus || e == kSulfur)
        c = (e - 10) - charge - degree - (h + hx);
    else if (e == kFluorine || e == kChlorine || e == kBromine || e == kIodine)
        c = 6;
    if (c < 0) {
        Message() << "Error in routine SAtom::PiElectrons." << '\n'
                  << "Error! Atom #: " << int{index} << " Non-H-bonds: " << int{orderSum}
                  << " Atom-symbol: " << symbol << '\n'
                  << "Error! Calculated Pi-electrons are: " << c << '\n'
                  << "Error! PiElectrons set to zero." << '\n';
        c = 0;
    }
    // A large charge can make c exceed a byte: keep the count at the limit.
    typeCounts[0] = static_cast<int8_t>(std::clamp(c - typeCounts[2] - 2 * typeCounts[3], -128, 127));
}

void AdjacList::SetNElectrons()
{
    for (int a = 0; a < iNumberOfAtoms; ++a)
        pAtoms[a].GetIfMoveableElectrons();
}

// Breadth-first search from s to t over usable bonds, never expanding t.
// Each usable bond from a reached atom x into t closes a ring: the tree path
// s .. x, the bond x-t and the closure bond t-s. Adds at most r rings.
int AdjacList::FindShortestRingPath(int s, int t, int closure, const bool* usable, int r,
                                    BigWord* found, int nFound)
{
    struct Step { int atom; int bond; };
    std::vector<Step> back(iNumberOfAtoms, Step{-1, -1});
    std::vector<bool> reached(iNumberOfAtoms, false);
    std::vector<int> queue{s};
    reached[s] = true;
    int added = 0;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int x = queue[head];
        const SAtom& atom = pAtoms[x];
        for (int k = 0; k < atom.degree; ++k) {
            const int bond = atom.bondIndices[k];
            const int y = atom.neighbours[k];
            if (!usable[bond])
                continue;
            if (y == t) {
                BigWord ring(iNumberOfBonds);
                ring.SetBit(closure);
                ring.SetBit(bond);
                for (int v = x; v != s; v = back[v].atom)
                    ring.SetBit(back[v].bond);
                found[nFound + added] = ring;
                if (++added == r)
                    return added;
            } else if (!reached[y]) {
                reached[y] = true;
                back[y] = Step{x, bond};
                queue.push_back(y);
            }
        }
    }
    return added;
}

void AdjacList::FindRings(int& r, BigWord*& rings)
{
    r = RingCount();
    rings = nullptr;
    if (r <= 0 || iNumberOfAtoms == 0) {
        r = 0;
        return;
    }
    rings = new (std::nothrow) BigWord[r];
    if (!rings) {
        Message() << "Memory problems. Sorry." << '\n'
                  << "Can't allocated the requested memeory in routine -->> AdjacList::FindRings" << '\n';
        r = 0;
        return;
    }
    for (int i = 0; i < r; ++i)
        rings[i] = BigWord(iNumberOfBonds);

    // Spanning tree of the component of atom 0; the other bonds close rings.
    struct Closure { int bond; int expanded; int neighbour; };
    std::vector<Closure> closures;
    std::vector<bool> reached(iNumberOfAtoms, false);
    std::vector<bool> met(iNumberOfBonds, false);
    std::vector<int> queue{0};
    reached[0] = true;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int x = queue[head];
        const SAtom& atom = pAtoms[x];
        for (int k = 0; k < atom.degree; ++k) {
            const int bond = atom.bondIndices[k];
            const int y = atom.neighbours[k];
            if (met[bond])
                continue;
            met[bond] = true;
            if (!reached[y]) {
                reached[y] = true;
                queue.push_back(y);
            } else {
                closures.push_back(Closure{bond, x, y});
            }
        }
    }

    // Candidates: each search adds at most r rings, two searches per closure.
    std::vector<BigWord> candidates(2 * closures.size() * static_cast<size_t>(r) + 1);
    int nCandidates = 0;
    std::unique_ptr<bool[]> usable(new bool[iNumberOfBonds]);
    std::fill(usable.get(), usable.get() + iNumberOfBonds, true);
    for (const Closure& c : closures) {
        usable[c.bond] = false;
        nCandidates += FindShortestRingPath(c.neighbour, c.expanded, c.bond, usable.get(), r,
                                            candidates.data(), nCandidates);
        usable[c.bond] = true;
    }
    for (const Closure& c : closures)
        usable[c.bond] = false;
    for (const Closure& c : closures) {
        nCandidates += FindShortestRingPath(c.neighbour, c.expanded, c.bond, usable.get(), r,
                                            candidates.data(), nCandidates);
        usable[c.bond] = true;
    }

    BigWordQuickSort(nCandidates, candidates.data());

    // Smallest independent candidates first. The basis has one row more than
    // bonds, the most independent rows there can be.
    const int nbits = iNumberOfBonds;
    std::vector<BigWord> basisRows(nbits + 1, BigWord(nbits));
    std::vector<int> pivotColumns(nbits > 0 ? nbits : 1, -3);
    BigWord* basis = basisRows.data();
    int* pivot = pivotColumns.data();
    int count = -1;
    for (int i = 0; i < nCandidates && count + 1 < r; ++i)
        if (CheckLinearIndependence(nbits, count, pivot, candidates[i], basis))
            rings[count] = candidates[i];
}

} // namespace substructure
