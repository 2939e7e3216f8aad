#include "ConstrLess.h"

#include <typeinfo>

#include "Constraint.h"
#include "ConstraintClassName.h"

bool ConstrLess::operator()(Constraint* a, Constraint* b) const {
    if (typeid(*a) != typeid(*b)) return ConstraintClassName(b) < ConstraintClassName(a);
    return false;
}
