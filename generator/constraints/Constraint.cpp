#include "Constraint.h"

// The run's constraint lists; AllConstraints owns every constraint object.
std::list<Constraint*> ActiveConstraints;
std::list<Constraint*> RetroConstraints;
std::list<Constraint*> ConstraintsToInitialize;
std::list<Constraint*> AllConstraints;

Constraint::Constraint() : iSerialNumber(static_cast<int>(AllConstraints.size()) + 1) {}
