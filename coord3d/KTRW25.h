// Conformation generator: torsion ensembles, best first, within the effort limit.
#pragma once

namespace tavrel {}  // namespace tavrel
