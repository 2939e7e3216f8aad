// Canonical numbering of a refined fragment. The refinement leaves classes of
// atoms it cannot tell apart; one atom of the first such class is
// individualised and the classes are refined again, until every atom stands
// alone. Where the choice of that atom could matter, every choice is tried
// and the numbering whose description is smallest wins, so that isomorphic
// structures always get one numbering's code. Choices that a symmetry of the
// structure relates are tried once only: atoms of a class that differ in
// nothing but each other (twins), and subtrees whose first numbering turned
// out to be the image of one already seen.
#include <algorithm>
#include <optional>
#include <vector>

#include "Fragment.h"
#include "Topology.h"

namespace {

// The search state of a fragment that individualising and refining change:
// the atom order, the class numbers and the tied ranges.
struct Snapshot {
    std::vector<Atom*> order;
    std::vector<int> classes;
    std::vector<EquiTopology> ranges;

    explicit Snapshot(const Fragment& f) : order(f.atoms, f.atoms + f.iAtomCount), classes(f.iAtomCount) {
        for (int i = 0; i < f.iAtomCount; ++i) classes[i] = f.atoms[i]->Value(kTopologyClass);
        for (MyList<EquiTopology*>* node = f.ranges->Next(); node != nullptr; node = node->Next())
            ranges.push_back(*node->Value());
    }

    void RestoreInto(Fragment& f) const {
        std::copy(order.begin(), order.end(), f.atoms);
        for (int i = 0; i < f.iAtomCount; ++i) f.atoms[i]->invariants[kTopologyClass]->value = classes[i];
        // The head keeps the whole array; the tied ranges follow in order.
        while (f.ranges->Next() != nullptr) delete f.ranges->erase(1);
        for (size_t k = ranges.size(); k-- > 0;) f.ranges->add(new EquiTopology(ranges[k]));
        f.iTiedClasses = static_cast<int>(ranges.size());
    }
};

// Bonds of an atom that the numbering describes: those inside its fragment
// (bonds to hydrogen atoms stay with the input fragment).
bool Inside(const Atom* a, const Bond* b) { return b->info->fragment == a->fragment; }

// What the description below tells about an atom on its own: element,
// valence, sp state, then its starting class, tag class and hydrogens given as
// atoms.
constexpr int kOwnCodes[] = {5, 6};
constexpr int kMarkCodes[] = {0, 7, 8};

bool SameProperties(const Atom* x, const Atom* y) {
    for (int code : kOwnCodes)
        if (x->Value(code) != y->Value(code)) return false;
    for (int code : kMarkCodes)
        if (x->Value(code) != y->Value(code)) return false;
    return x->iSpState == y->iSpState;
}

// Two atoms are twins when they have the same properties and the same
// neighbours (apart from each other) with the same bond orders: exchanging
// them is a symmetry that moves no other atom.
bool Twins(const Atom* x, const Atom* y) {
    if (!SameProperties(x, y) || x->EntryCount() != y->EntryCount()) return false;
    for (int e = 0; e < x->EntryCount(); ++e) {
        const Bond* bx = x->bonds[e];
        if (!Inside(x, bx) || bx->other == y) continue;
        const Bond* by = y->BondTo(bx->other);
        if (by == nullptr || by->info->order != bx->info->order) return false;
    }
    for (int e = 0; e < y->EntryCount(); ++e) {
        const Bond* by = y->bonds[e];
        if (!Inside(y, by) || by->other == x) continue;
        if (x->BondTo(by->other) == nullptr) return false;
    }
    return true;
}

bool TwinOfAny(const std::vector<Atom*>& atoms, const Atom* x) {
    for (const Atom* t : atoms)
        if (Twins(t, x)) return true;
    return false;
}

class NumberingSearch {
public:
    explicit NumberingSearch(Fragment& f) : frag(f), n(f.iAtomCount), base(f.atoms, f.atoms + f.iAtomCount) {
        // While the search runs, an atom's canonical-number field holds its
        // index in base, so that leaves and symmetries can name atoms.
        for (int i = 0; i < n; ++i) base[i]->iCanonicalNumber = i;
    }
    NumberingSearch(const NumberingSearch&) = delete;
    NumberingSearch& operator=(const NumberingSearch&) = delete;

    // Explores the search tree from the fragment's present (refined) state
    // and leaves the fragment's atoms in the chosen order.
    void Run() {
        Explore(0);
        std::copy(best.begin(), best.end(), frag.atoms);
    }

private:
    static constexpr int kGoOn = -1;

    // Returns kGoOn, or the depth at which the search resumes after a leaf
    // that a symmetry maps onto a leaf already seen.
    int Explore(int depth) {
        EquiTopology* cell = frag.iTiedClasses != 0 ? frag.ranges->get(1) : nullptr;
        if (cell == nullptr || cell->last - cell->first < 2) return Leaf();
        const int first = cell->first, last = cell->last;
        std::vector<Atom*> members(frag.atoms + first, frag.atoms + last);
        // The first choice is the cell's last atom, as in a numbering that
        // only breaks ties; the others follow in array order.
        std::rotate(members.begin(), members.end() - 1, members.end());
        bool twins = true;
        for (size_t k = 1; k < members.size() && twins; ++k) twins = Twins(members[0], members[k]);

        // Only a node that may try more than one atom keeps its state.
        std::optional<Snapshot> before;
        if (!twins) before.emplace(frag);
        std::vector<int> tried;
        std::vector<Atom*> triedAtoms;
        for (size_t k = 0; k < members.size(); ++k) {
            Atom* x = members[k];
            if (k > 0 && (twins || TwinOfAny(triedAtoms, x) || SameOrbit(depth, tried, x->iCanonicalNumber)))
                continue;
            if (k > 0) before->RestoreInto(frag);
            triedAtoms.push_back(x);
            path.resize(depth);
            path.push_back(x->iCanonicalNumber);
            Individualise(x, first, last);
            tried.push_back(x->iCanonicalNumber);
            int resume = Explore(depth + 1);
            if (resume != kGoOn && resume < depth) return resume;
        }
        return kGoOn;
    }

    // Moves x to the end of its cell, gives it a class of its own and refines.
    void Individualise(Atom* x, int first, int last) {
        Atom** at = std::find(frag.atoms + first, frag.atoms + last, x);
        std::swap(*at, frag.atoms[last - 1]);
        for (int i = last - 1; i < n; ++i) frag.atoms[i]->invariants[kTopologyClass]->value += 1;
        int p = 1;
        frag.GetNewEquiTopologies(p);
        if (frag.iTiedClasses != 0) frag.SetTopology(&codes, 1);
    }

    // The description of the present order. First, per atom: element,
    // valence, sp state, bond-order sum and higher-numbered neighbours; this
    // part is all the structure code holds, so it is the same for bond
    // placements that the code treats as one, and the smallest description
    // gives the same code for all of them. Then the marks the structure code
    // leaves out (starting class, tag class, hydrogens given as atoms) and the
    // bond orders: with them, equal descriptions mean a true symmetry.
    std::vector<int> Describe(const std::vector<Atom*>& order) const {
        std::vector<int> position(n);
        for (int i = 0; i < n; ++i) position[order[i]->iCanonicalNumber] = i;
        std::vector<int> text, marks;
        text.reserve(static_cast<size_t>(n) * 10);
        std::vector<std::pair<int, int>> higher;
        for (int i = 0; i < n; ++i) {
            Atom* a = order[i];
            for (int code : kOwnCodes) text.push_back(a->Value(code));
            text.push_back(a->iSpState);
            for (int code : kMarkCodes) marks.push_back(a->Value(code));
            int sum = 0;
            higher.clear();
            for (int e = 0; e < a->EntryCount(); ++e) {
                Bond* b = a->bonds[e];
                if (!Inside(a, b)) continue;
                int k = b->other->iCanonicalNumber;
                if (k < 0 || k >= n || base[k] != b->other) continue;
                sum += b->info->order;
                if (position[k] > i) higher.emplace_back(position[k], b->info->order);
            }
            std::sort(higher.begin(), higher.end());
            text.push_back(sum);
            text.push_back(static_cast<int>(higher.size()));
            for (auto [j, order] : higher) {
                text.push_back(j);
                marks.push_back(order);
            }
        }
        text.insert(text.end(), marks.begin(), marks.end());
        return text;
    }

    int Leaf() {
        std::vector<Atom*> order(frag.atoms, frag.atoms + n);
        if (best.empty()) {
            // Most numberings have one leaf only: its description is made
            // when a second leaf needs it.
            firstOrder = best = std::move(order);
            firstPath = bestPath = path;
            return kGoOn;
        }
        if (firstText.empty()) firstText = bestText = Describe(firstOrder);
        std::vector<int> text = Describe(order);
        // The same description as a leaf seen before: the two orders differ by
        // a symmetry, and so does everything below the node where their paths
        // part.
        if (text == firstText) return Symmetry(order, firstOrder, firstPath);
        if (text == bestText) return Symmetry(order, best, bestPath);
        if (text < bestText) {
            bestText = std::move(text);
            best = std::move(order);
            bestPath = path;
        }
        return kGoOn;
    }

    int Symmetry(const std::vector<Atom*>& order, const std::vector<Atom*>& seen, const std::vector<int>& seenPath) {
        std::vector<int> map(n);
        for (int i = 0; i < n; ++i) map[seen[i]->iCanonicalNumber] = order[i]->iCanonicalNumber;
        symmetries.push_back(std::move(map));
        size_t common = 0;
        while (common < path.size() && common < seenPath.size() && path[common] == seenPath[common]) ++common;
        return static_cast<int>(common);
    }

    // Whether x is the image of an atom already tried at this node under the
    // symmetries found so far that fix every atom individualised above it.
    bool SameOrbit(int depth, const std::vector<int>& tried, int x) const {
        if (symmetries.empty()) return false;
        std::vector<int> parent(n);
        for (int i = 0; i < n; ++i) parent[i] = i;
        auto root = [&parent](int i) {
            while (parent[i] != i) i = parent[i] = parent[parent[i]];
            return i;
        };
        for (const std::vector<int>& map : symmetries) {
            bool fixes = true;
            for (int d = 0; d < depth && fixes; ++d) fixes = map[path[d]] == path[d];
            if (!fixes) continue;
            for (int i = 0; i < n; ++i) parent[root(i)] = root(map[i]);
        }
        for (int t : tried)
            if (root(t) == root(x)) return true;
        return false;
    }

    Fragment& frag;
    const int n;
    std::vector<Atom*> base;
    MyList<int> codes{kTopologyClass};
    std::vector<int> path;  // base indices of the atoms individualised so far
    std::vector<int> firstText, bestText;
    std::vector<Atom*> firstOrder, best;
    std::vector<int> firstPath, bestPath;
    std::vector<std::vector<int>> symmetries;
};

}  // namespace

void Fragment::UniqueNumbering() {
    const int t0 = iTiedClasses;
    if (t0 != 0 && ranges != nullptr) {
        MyList<EquiTopology*>* l0 = ranges;
        ranges = CopyRangeList(l0);
        std::vector<int> saved(iAtomCount);
        for (int i = 0; i < iAtomCount; ++i) saved[i] = atoms[i]->Value(kTopologyClass);
        NumberingSearch(*this).Run();
        // Atoms moved only within their classes, so each position gets its
        // own class number back.
        for (int i = 0; i < iAtomCount; ++i) atoms[i]->invariants[kTopologyClass]->value = saved[i];
        bTieBroken = 1;
        FreeRangeList(ranges);
        ranges = l0;
        iTiedClasses = t0;
    }
    EnumerateAtoms();
    bNumbered = 1;
}
