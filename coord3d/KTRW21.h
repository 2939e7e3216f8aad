// Ring models and torsion candidates of the conformation data structure.
#pragma once

namespace tavrel {}  // namespace tavrel
