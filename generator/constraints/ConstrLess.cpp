/*
 * Orders the constraints that tag atoms, so that two atoms can be compared by their tags.
 * ConstrLess first separates classes by name and then hands two of one class to that class's Less.
 * SortTaggingConstraints must have run on both atoms before CompTaggingConstraints, which walks
 * the lists in step and would otherwise take the same tags in another order as different.
 */
#include "ConstrLess.h"

#include <algorithm>
#include <typeinfo>

#include "Atom.h"
#include "BondCountConstraints.h"
#include "BranchTag.h"
#include "Constraint.h"
#include "ConstraintClassName.h"
#include "Cycles.h"
#include "Neighboring.h"
#include "UnsaturationTags.h"

namespace {
// a->Less(b) when both are of class T.
template <class T>
bool KindLess(Constraint* a, Constraint* b, bool& known) {
    auto* x = dynamic_cast<T*>(a);
    auto* y = dynamic_cast<T*>(b);
    if (x == nullptr || y == nullptr) return false;
    // Tells "not of class T" from "of class T but not less", which both return false; without it
    // the caller would go on trying the other kinds.
    known = true;
    return x->Less(y);
}
}  // namespace

bool ConstrLess::operator()(Constraint* a, Constraint* b) const {
    if (typeid(*a) != typeid(*b)) return ConstraintClassName(b) < ConstraintClassName(a);
    if (auto* ca = dynamic_cast<CycleAtomTag*>(a)) return ca->Less(dynamic_cast<CycleAtomTag*>(b));
    // Same class: the kinds that tag atoms order their constraints themselves.
    bool known = false;
    bool less = KindLess<Neighboring>(a, b, known);
    if (!known) less = KindLess<NumberOfHydrogens>(a, b, known);
    if (!known) less = KindLess<AlfaBeta>(a, b, known);
    if (!known) less = KindLess<VH_Tag>(a, b, known);
    if (!known) less = KindLess<BranchTag>(a, b, known);
    if (!known) less = KindLess<CycleAtomTag>(a, b, known);
    if (!known) less = KindLess<FixedBond>(a, b, known);
    // Two constraints of a class without a Less here compare as equal.
    return known && less;
}

void SortTaggingConstraints(Atom* atom) {
    std::sort(atom->taggingConstraints.begin(), atom->taggingConstraints.end(), ConstrLess());
}

int CompTaggingConstraints(Atom* x, Atom* y) {
    const auto& a = x->taggingConstraints;
    const auto& b = y->taggingConstraints;
    bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), ConstrLess());
    bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), ConstrLess());
    return (!less && !greater) ? 1 : 0;
}
