// Classes of equivalent atoms of a labelled graph: the start labels refined
// by the classes and bond orders of the neighbours until no class splits
// any more (Morgan's extended connectivity). Shared by the reading of drawn
// stereocentres and the symmetry of written conformations.
#pragma once

#include <utility>
#include <vector>

namespace tavrel {

struct LabelledGraph {
  std::vector<int> label;
  std::vector<std::vector<std::pair<int, int>>> neighbours;  // (vertex, bond order)
};

// The class of each vertex, numbered from 0 in the order of the signatures.
std::vector<int> RefinedClasses(const LabelledGraph &g);

}  // namespace tavrel
