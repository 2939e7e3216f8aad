#include "PossibleBond.h"

#include "Atom.h"
#include "SearchState.h"
#include "Topology.h"

void TopolBondLead::DropChain() {
    // Nodes made by Equalize form chains; each node owns at most its next.
    TopolBondLead* node = bOwnsNext ? pNext : nullptr;
    bOwnsNext = false;
    pNext = nullptr;
    while (node != nullptr) {
        TopolBondLead* following = node->bOwnsNext ? node->pNext : nullptr;
        node->bOwnsNext = false;
        node->pNext = nullptr;
        delete node;
        node = following;
    }
}

PossibleBond::PossibleBond(Atom* a1, Atom* a2, int serial) : iSerial(serial), pAtom1(a1), pAtom2(a2), iOrder(0) {
    if (Bond* entry = a1->BondTo(a2)) iOrder = entry->info->order;
    ppStatus = std::make_unique<GenStatus*[]>(iMaxLevelNumber + 1);
}

PossibleBond::~PossibleBond() = default;

void PossibleBond::Equalize(PossibleBond* other) {
    if (other == this) return;
    TopolBondLead* ra = Lead.LeadEnd();
    TopolBondLead* rb = other->Lead.LeadEnd();
    if (ra == rb) return;
    TopolBondLead* n = new TopolBondLead;
    ra->pNext = n;
    ra->bOwnsNext = true;
    rb->pNext = n;
}

std::unique_ptr<GenStatus> PossibleBond::AssignToTopolBond(int level) {
    TopolBondLead* r = Lead.LeadEnd();
    if (r->pStatus == nullptr) {
        auto s = std::make_unique<GenStatus>(GenStatus{0, this, 0});
        r->pStatus = s.get();
        ppStatus[level] = s.get();
        return s;
    }
    ppStatus[level] = r->pStatus;
    return nullptr;
}

int EqualPB(Bond*& e1, Bond*& e2) {
    return (e1->info->order == e2->info->order && Equal_Loc(e1->other, e2->other)) ? 1 : 0;
}
