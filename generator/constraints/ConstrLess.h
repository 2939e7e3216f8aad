// Strict weak order of the constraints that tag an atom: by descending class
// name, then by the kind's own order within one class.
#pragma once

class Constraint;

struct ConstrLess {
    bool operator()(Constraint* a, Constraint* b) const;
};
