// Torsion correction: torsion values of crowded chains shifted apart before the
// atoms are placed.
#pragma once

namespace tavrel {}  // namespace tavrel
