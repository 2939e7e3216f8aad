#include "ConstrLess.h"

#include <typeinfo>

#include "Constraint.h"
#include "ConstraintClassName.h"
#include "Cycles.h"

bool ConstrLess::operator()(Constraint* a, Constraint* b) const {
    if (typeid(*a) != typeid(*b)) return ConstraintClassName(b) < ConstraintClassName(a);
    if (auto* ca = dynamic_cast<CycleAtomTag*>(a)) return ca->Less(dynamic_cast<CycleAtomTag*>(b));
    return false;
}
