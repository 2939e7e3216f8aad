// Prepares a level's candidate bonds: prunes a partial structure met before
// at this depth, joins candidates that are equivalent under a symmetry of the
// partial structure into classes, and gives each class one status record.
#include <algorithm>
#include <tuple>
#include <memory>
#include <vector>

#include "Atom.h"
#include "CodeBits.h"
#include "Fragment.h"
#include "GenTree.h"
#include "Managers.h"
#include "PlacementSensitivity.h"
#include "PossibleBond.h"
#include "TaggedAtomClasses.h"
#include "Topology.h"

namespace {

void SwapImages(Atom* x, Atom* y) { std::swap(x->iImagePos, y->iImagePos); }

// Appends the order of every bond between atoms of the numbered fragment, in
// the order of the atoms' canonical numbers, so that partial structures
// differing in where their multiple bonds sit get different codes.
void AppendBondOrders(Fragment* canon, CodeBits& code) {
    static std::vector<std::tuple<int, int, int>> bonds;
    bonds.clear();
    for (int i = 0; i < canon->iAtomCount; ++i) {
        Atom* a = canon->atoms[i];
        for (int e = 0; e < a->EntryCount(); ++e) {
            Atom* b = a->bonds[e]->other;
            if (b->position < 0 || b->fragment != a->fragment) continue;
            if (a->iCanonicalNumber < b->iCanonicalNumber)
                bonds.emplace_back(a->iCanonicalNumber, b->iCanonicalNumber, a->bonds[e]->info->order);
        }
    }
    std::sort(bonds.begin(), bonds.end());
    for (auto [x, y, order] : bonds) code.Put(static_cast<unsigned int>(order), 2);
}

// True when the trial's mapping (each working atom to the atom at its
// iImagePos) is a symmetry of the partial structure: it keeps every atom's
// starting class, maps every bond onto a bond of the same order and every
// pair kept out of the candidates onto such a pair. A trial that stopped
// half-way leaves a mapping that is not one; joining candidates by it would
// hide bonds that no symmetry relates, and lose every structure behind them.
bool IsSymmetry(const GenTree& tree) {
    Fragment* work = tree.pWorkFragment.get();
    Atom** atoms = work->atoms;
    for (int i = 0; i < work->iAtomCount; ++i) {
        Atom* x = atoms[i];
        if (x->iImagePos == x->position) continue;
        Atom* image = atoms[x->iImagePos];
        if (x->Value(kInitialClass) != image->Value(kInitialClass) || x->EntryCount() != image->EntryCount() ||
            x->BondSum() != image->BondSum())
            return false;
        for (int e = 0; e < x->EntryCount(); ++e) {
            Atom* y = x->bonds[e]->other;
            if (y->position < 0) continue;
            Bond* mapped = image->BondTo(atoms[y->iImagePos]);
            if (mapped == nullptr || mapped->info->order != x->bonds[e]->info->order) return false;
        }
        for (int j = 0; j < work->iAtomCount; ++j) {
            if (j == i) continue;
            Atom* y = atoms[j];
            if (tree.Candidate(i, j)->bExcluded != tree.Candidate(x->iImagePos, y->iImagePos)->bExcluded)
                return false;
        }
    }
    return true;
}

// One trial: maps f onto p and extends the mapping breadth-first over the
// neighbourhoods; then, when the mapping is a symmetry, joins the candidate
// bonds that it relates.
void RunTrial(GenTree& tree, Atom* f, Atom* p) {
    Atom** work = tree.pWorkFragment->atoms;
    // The trial's lists, reused from trial to trial: the atoms still to
    // extend from (read from the front), those whose mark is to be cleared,
    // and the swaps to undo, newest first.
    static std::vector<Atom*> queue, visited;
    static std::vector<PossibleBond*> swaps;
    queue.clear();
    visited.clear();
    swaps.clear();
    size_t head = 0;

    SwapImages(f, p);
    swaps.push_back(tree.Candidate(f->position, p->position));
    p->iSearchMark = -1;
    queue.push_back(p);
    visited.push_back(p);
    if (tree.Candidate(f->position, p->position)->iOrder != 0) {
        f->iSearchMark = p->position;
        queue.push_back(f);
        visited.push_back(f);
    }

    while (head < queue.size()) {
        Atom* x = queue[head];
        Atom* img = work[x->iImagePos];
        bool stop = false;
        for (int ei = 0; ei < img->EntryCount() && !stop; ++ei) {
            Bond* ep = img->bonds[ei];
            Atom* yp = ep->other;
            if (yp->position == -1) continue;
            Atom* a = yp;
            while (a->iImagePos != yp->position) a = work[a->iImagePos];
            if (a->iSearchMark == -1) continue;
            Atom* swapCandidate = nullptr;
            bool matched = false;
            for (int e = 0; e < x->EntryCount(); ++e) {
                Bond* ex = x->bonds[e];
                Atom* y = ex->other;
                if (y->position == -1) continue;
                if (swapCandidate == nullptr && y->iSearchMark == a->iSearchMark && y->iSearchMark != -1 &&
                    EqualPB(ep, ex)) {
                    bool found = false;
                    for (int ej = ei + 1; ej < img->EntryCount(); ++ej) {
                        Bond* epp = img->bonds[ej];
                        if (epp->other->position == y->iImagePos && EqualPB(ex, epp)) {
                            found = true;
                            break;
                        }
                    }
                    if (found) {
                        if (y->iSearchMark == -2) {
                            y->iSearchMark = x->position;
                            visited.push_back(y);
                        }
                    } else {
                        swapCandidate = y;
                    }
                }
                if (yp->position == y->iImagePos && EqualPB(ep, ex)) {
                    if (y->iSearchMark == -2) {
                        y->iSearchMark = x->position;
                        visited.push_back(y);
                    }
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
            if (swapCandidate == nullptr) {
                stop = true;
                continue;
            }
            Atom* c = swapCandidate;
            SwapImages(c, a);
            swaps.push_back(tree.Candidate(c->position, a->position));
            c->iSearchMark = x->position;
            queue.push_back(c);
            visited.push_back(c);
        }
        head += 1;
    }

    if (IsSymmetry(tree)) {
        Fragment* canon = tree.pCanonFragment.get();
        Atom* fImage = work[f->iImagePos];
        for (int i = 0; i < canon->iAtomCount; ++i) {
            Atom* k = canon->atoms[i];
            if (k == f) continue;
            Atom* kImage = work[k->iImagePos];
            PossibleBond* mapped = fImage != kImage ? tree.Candidate(fImage->position, kImage->position) : nullptr;
            PossibleBond* original = tree.Candidate(f->position, k->position);
            if (mapped != nullptr) mapped->Equalize(original);
        }
    }

    for (Atom* v : visited) v->iSearchMark = -2;
    for (auto pb = swaps.rbegin(); pb != swaps.rend(); ++pb) SwapImages((*pb)->pAtom1, (*pb)->pAtom2);
}

}  // namespace

bool bPlainEnumeration = false;

int GenTree::SetPossibleBonds() {
    int L = CurrentLevel();
    GenTreeLevel* lv = ppLevels[L].get();
    pCanonFragment->SetTopology(plInvariantList, 1);
    if (lv->bCheckDuplicates && !bPlainEnumeration) {
        pCanonFragment->UniqueNumbering();
        bool coded = pCanonFragment->WriteCode(levelCode);
        if (coded && bPlacementSensitivePruning) AppendBondOrders(pCanonFragment.get(), levelCode);
        bool isNew = !coded || lv->MetCodes.Insert(levelCode);
        if (!isNew) {
            pCanonFragment->FreeMemory();
            return 0;
        }
    }
    iCurrentInvariant = kTopologyClass;
    int n = pWorkFragment->iAtomCount;
    for (int i = 0; i < n; ++i) pWorkFragment->atoms[i]->iImagePos = i;

    MyList<EquiTopology*>* classes = CopyRangeList(pCanonFragment->ranges);
    if (classes != nullptr && !bPlainEnumeration) {
        for (MyList<EquiTopology*>* node = classes->Next(); node != nullptr; node = node->Next()) {
            EquiTopology* range = node->Value();
            Atom* f = pCanonFragment->atoms[range->first];
            for (int q = range->first + 1; q < range->last; ++q) RunTrial(*this, f, pCanonFragment->atoms[q]);
        }
    }

    int P = LevelStack.size() > 1 ? *std::next(LevelStack.begin()) : L;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            PossibleBond* pb = Candidate(i, j);
            if (std::unique_ptr<GenStatus> t = pb->AssignToTopolBond(L)) lv->StatusRecords.push_back(std::move(t));
            if (P >= iFirstFreeLevel && pb->ppStatus[P] != nullptr && pb->ppStatus[P]->bTried)
                pb->ppStatus[L]->bTried = 1;
        }
    }

    DefaultManagConstr* manager = DefaultManagConstr::GetGlobalPtr();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            PossibleBond* pb = Candidate(i, j);
            if (!pb->bExcluded && !pb->ppStatus[L]->bTried) {
                Atom* a = pb->pAtom1;
                Atom* b = pb->pAtom2;
                int m = std::min(a->FreeValence(), b->FreeValence());
                if (m == 0) {
                    pb->ppStatus[L]->bTried = 1;
                } else {
                    pb->ppStatus[L]->iMultiplicity += m;
                    if (manager != nullptr) manager->AddNewBond(pb);
                }
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            TopolBondLead& lead = Candidate(i, j)->Lead;
            lead.DropChain();
            lead.pNext = nullptr;
            lead.pStatus = nullptr;
            lead.bOwnsNext = false;
        }
    }

    FreeRangeList(classes);
    pCanonFragment->FreeMemory();
    return 1;
}
