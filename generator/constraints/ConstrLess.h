// Strict weak order of the constraints that tag an atom: by descending class
// name, then by the kind's own order within one class; and the order applied
// to an atom's tagging constraints.
#pragma once

class Atom;
class Constraint;

struct ConstrLess {
    bool operator()(Constraint* a, Constraint* b) const;
};

// Sorts the atom's tagging constraints with ConstrLess.
void SortTaggingConstraints(Atom* atom);
// 1 when the sorted tagging constraints of both atoms are equal under
// ConstrLess (neither list is lexicographically less), else 0.
int CompTaggingConstraints(Atom* a, Atom* b);
