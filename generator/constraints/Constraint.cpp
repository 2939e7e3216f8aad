#include "Constraint.h"

Constraint::Constraint() : iSerialNumber(static_cast<int>(AllConstraints.size()) + 1) {}
