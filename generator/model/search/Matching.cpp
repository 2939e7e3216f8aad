// Match-matrix subgraph isomorphism. A matrix of allowed (query atom, target
// atom) pairs is narrowed by neighbourhood refinement after every choice of
// a target atom for the next query atom; every complete choice that
// survives is an embedding, registered by the set of target bonds it covers.
#include "search/Matching.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "search/QuickSortRanges.h"
#include "Messages.h"

namespace substructure {
namespace {

constexpr uint8_t kAllowed = 255;
constexpr int kStable = 255;
constexpr int kChanged = 12;
constexpr int kContradiction = 0;
constexpr long kMatrixLimit = 65536;

// One working matrix of nQ x nT bytes and one saved copy per depth.
struct MatchMatrix {
    int nQ = 0;
    int nT = 0;
    std::unique_ptr<std::unique_ptr<uint8_t[]>[]> copies;
    size_t Size() const { return static_cast<size_t>(nQ) * static_cast<size_t>(nT); }
};

// Allocates and zeroes the nQ copies; returns how many it could provide.
int IniMatchMatrix(MatchMatrix& m, int nQ, int nT)
{
    m.nQ = nQ;
    m.nT = nT;
    if (static_cast<long>(nQ) * nT >= kMatrixLimit) {
        Message() << "Array dimension exceeds limit of current implementation!" << '\n'
                  << "Sorry, can't allocate that much." << '\n'
                  << "Exception in Function -->> IniMatchMatrix occurred" << '\n';
        return 0;
    }
    m.copies.reset(new (std::nothrow) std::unique_ptr<uint8_t[]>[nQ]);
    if (!m.copies) {
        Message() << "Sorry can't allocate the requested memory" << '\n'
                  << "Exception in Function -->> IniMatchMatrix occurred" << '\n';
        return 0;
    }
    for (int d = 0; d < nQ; ++d) {
        m.copies[d].reset(new (std::nothrow) uint8_t[m.Size()]());
        if (!m.copies[d]) {
            Message() << "Sorry can't allocate the requested memory" << '\n'
                      << "Exception in Function -->> IniMatchMatrix occurred" << '\n';
            return d;
        }
    }
    return nQ;
}

void DeleteMatchMatrix(MatchMatrix& m) { m.copies.reset(); }

bool AtomsCompatible(const SAtom& q, const SAtom& t)
{
    return q.element == t.element && q.charge == t.charge && t.degree >= q.degree &&
           t.typeCounts[1] >= q.typeCounts[1] && t.typeCounts[2] >= q.typeCounts[2] &&
           t.typeCounts[3] >= q.typeCounts[3] && t.hydrogens >= q.hydrogens;
}

void FirstCheckForCompatibility(const AdjacList& target, const AdjacList& query, uint8_t* m)
{
    const int nT = target.NumberOfAtoms();
    for (int q = 0; q < query.NumberOfAtoms(); ++q)
        for (int t = 0; t < nT; ++t)
            m[q * nT + t] = AtomsCompatible(query[q], target[t]) ? kAllowed : 0;
}

// One refinement pass: a pair (q, t) stays allowed only when every neighbour
// of q has an allowed partner among the neighbours of t over a compatible
// bond, and t offers as many such neighbours as q has.
int Refine2(const AdjacList& target, const AdjacList& query, uint8_t* m)
{
    const int nT = target.NumberOfAtoms();
    bool changed = false;
    for (int q = 0; q < query.NumberOfAtoms(); ++q) {
        uint8_t* row = m + q * nT;
        const SAtom& qa = query[q];
        for (int t = 0; t < nT; ++t) {
            if (row[t] != kAllowed)
                continue;
            const SAtom& ta = target[t];
            bool marked[kMaxNeighbours] = {};
            bool ok = true;
            for (int i = 0; i < qa.degree && ok; ++i) {
                const uint8_t* partnerRow = m + qa.neighbours[i] * nT;
                bool found = false;
                for (int j = 0; j < ta.degree; ++j)
                    if (partnerRow[ta.neighbours[j]] == kAllowed && (qa.bondMasks[i] & ta.bondMasks[j]) != 0) {
                        marked[j] = true;
                        found = true;
                    }
                ok = found;
            }
            if (ok && std::count(marked, marked + ta.degree, true) < qa.degree)
                ok = false;
            if (!ok) {
                row[t] = 0;
                changed = true;
            }
        }
        if (std::find(row, row + nT, kAllowed) == row + nT)
            return kContradiction;
    }
    return changed ? kChanged : kStable;
}

int RefineToFixedPoint(const AdjacList& target, const AdjacList& query, uint8_t* m)
{
    int result = kChanged;
    while (result == kChanged)
        result = Refine2(target, query, m);
    return result;
}

// The embeddings found so far, each the ascending list of the target bonds
// the query bonds are mapped onto, stored one after another.
struct IsoBookKeeper {
    int length = 0;   // entries per embedding: the query's bonds
    int capacity = 0; // embeddings the buffer holds
    int count = 0;
    std::unique_ptr<short[]> lists;
};

bool StartBookKeeping(IsoBookKeeper& k, int queryBonds, int targetBonds)
{
    k.length = queryBonds;
    k.capacity = std::max(1, 2 * targetBonds);
    k.lists.reset(new (std::nothrow) short[static_cast<size_t>(k.capacity) * k.length]);
    return k.lists != nullptr;
}

void RegisterIsomorphism(const AdjacList& target, const AdjacList& query, IsoBookKeeper& k,
                         const std::vector<int>& map)
{
    std::vector<short> list;
    std::vector<bool> handled(query.NumberOfBonds(), false);
    for (int q = 0; q < query.NumberOfAtoms(); ++q) {
        const SAtom& qa = query[q];
        for (int i = 0; i < qa.degree; ++i) {
            const int b = qa.bondIndices[i];
            if (handled[b])
                continue;
            handled[b] = true;
            const SAtom& ta = target[map[q]];
            const int partner = map[qa.neighbours[i]];
            int j = 0;
            while (j < ta.degree && ta.neighbours[j] != partner)
                ++j;
            if (j == ta.degree)
                return; // refinement leaves no unmatched bond; never registered half

            list.push_back(static_cast<short>(ta.bondIndices[j]));
        }
    }
    if (static_cast<int>(list.size()) != k.length)
        return;
    QuickSort(k.length, list.data());
    for (int e = 0; e < k.count; ++e)
        if (std::equal(list.begin(), list.end(), k.lists.get() + static_cast<size_t>(e) * k.length))
            return; // the same bonds, reached by another mapping
    if (k.count == k.capacity) {
        const size_t grown = static_cast<size_t>(k.capacity) * 2;
        short* bigger = grown <= static_cast<size_t>(INT32_MAX / 2)
                            ? new (std::nothrow) short[grown * k.length]
                            : nullptr;
        if (!bigger) {
            Message() << "Memory problems in Routine -->> RegisterIsomorphism (pIsoBookKeeper)" << '\n'
                      << "Too many Isomorphisms present!" << '\n';
            return;
        }
        std::copy(k.lists.get(), k.lists.get() + static_cast<size_t>(k.count) * k.length, bigger);
        k.lists.reset(bigger);
        k.capacity = static_cast<int>(grown);
    }
    std::copy(list.begin(), list.end(), k.lists.get() + static_cast<size_t>(k.count) * k.length);
    ++k.count;
}

// Depth-first choice of one free target atom per query atom, in index
// order, refining to a fixed point after every choice.
int Isomorphism(const AdjacList& target, const AdjacList& query, MatchMatrix& mm)
{
    const int nQ = mm.nQ;
    const int nT = mm.nT;
    std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[mm.Size()]);
    IsoBookKeeper keeper;
    if (!work || !StartBookKeeping(keeper, query.NumberOfBonds(), target.NumberOfBonds())) {
        Message() << "Cannot allocate requested memory." << '\n'
                  << "Exception occurred in routine -->> Isomorphism. Quit routine!" << '\n';
        return 0;
    }
    auto row = [&](int d) { return work.get() + (d - 1) * nT; }; // row of depth d
    auto storeMatchMatrix = [&](int d) { std::memcpy(mm.copies[d - 1].get(), work.get(), mm.Size()); };
    auto reStoreMatchMatrix = [&](int d) { std::memcpy(work.get(), mm.copies[d - 1].get(), mm.Size()); };
    std::vector<bool> used(nT, false);
    std::vector<int> choice(nQ + 1, -1);
    std::vector<int> map(nQ, -1);
    // An untried candidate at depth d: a free allowed target atom after c.
    auto detIfCompatNodeIsUntried = [&](int d, int c) {
        for (int t = c + 1; t < nT; ++t)
            if (row(d)[t] == kAllowed && !used[t])
                return true;
        return false;
    };

    std::memcpy(work.get(), mm.copies[0].get(), mm.Size());
    if (RefineToFixedPoint(target, query, work.get()) == kContradiction)
        return 0;

    int d = 1;
    int c = -1;
    storeMatchMatrix(d);
    bool untried = detIfCompatNodeIsUntried(d, c);
    while (untried) {
        // ChooseActNode: the next free allowed column becomes the only one.
        int next = c + 1;
        while (next < nT && !(row(d)[next] == kAllowed && !used[next]))
            ++next;
        c = next;
        if (c < nT) {
            std::fill(row(d), row(d) + nT, uint8_t{0});
            row(d)[c] = kAllowed;
            map[d - 1] = c;
            if (RefineToFixedPoint(target, query, work.get()) == kStable) {
                if (d < nQ) { // StepForth
                    choice[d] = c;
                    used[c] = true;
                    ++d;
                    storeMatchMatrix(d);
                    if (detIfCompatNodeIsUntried(d, -1))
                        c = -1;
                } else {
                    RegisterIsomorphism(target, query, keeper, map);
                }
            }
        }
        for (;;) {
            reStoreMatchMatrix(d);
            untried = detIfCompatNodeIsUntried(d, c);
            if (untried || d == 1)
                break;
            // StepBack
            if (c >= 0 && c < nT)
                used[c] = false;
            --d;
            c = choice[d];
            used[c] = false;
        }
    }
    return keeper.count;
}

} // namespace

void QuickSort(int n, short* a)
{
    QuickSortRanges(
        n, a, [](short u, short v) { return u > v; }, [](short u, short v) { return u < v; },
        [](short& to, short from) { to = from; });
}

int CheckForCompatibleAtoms(const AdjacList& target, const AdjacList& query)
{
    int pairs = 0;
    for (int q = 0; q < query.NumberOfAtoms(); ++q)
        for (int t = 0; t < target.NumberOfAtoms(); ++t)
            if (AtomsCompatible(query[q], target[t]))
                ++pairs;
    return pairs;
}

int CountEmbeddings(const AdjacList& target, const AdjacList& query)
{
    const int nQ = query.NumberOfAtoms();
    const int nT = target.NumberOfAtoms();
    if (nQ <= 0 || nT <= 0)
        return 0;
    MatchMatrix mm;
    int count = 0;
    if (IniMatchMatrix(mm, nQ, nT) == nQ) {
        FirstCheckForCompatibility(target, query, mm.copies[0].get());
        count = Isomorphism(target, query, mm);
    }
    DeleteMatchMatrix(mm);
    return count;
}

} // namespace substructure
