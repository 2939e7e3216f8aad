// Classes of equivalent vertices by iterated refinement.
#include "GraphClasses.h"

#include <algorithm>
#include <map>

namespace tavrel {

std::vector<int> RefinedClasses(const LabelledGraph &g)
{
  size_t n = g.label.size();
  std::vector<int> cls = g.label;
  size_t count = 0;
  for (;;) {
    std::map<std::vector<int>, int> ranks;
    std::vector<std::vector<int>> signature(n);
    for (size_t v = 0; v < n; v++) {
      std::vector<int> around;
      for (auto [w, order] : g.neighbours[v]) around.push_back(cls[static_cast<size_t>(w)] * 8 + order);
      std::sort(around.begin(), around.end());
      signature[v].push_back(cls[v]);
      signature[v].insert(signature[v].end(), around.begin(), around.end());
      ranks.emplace(signature[v], 0);
    }
    int next = 0;
    for (auto &[key, rank] : ranks) rank = next++;
    for (size_t v = 0; v < n; v++) cls[v] = ranks[signature[v]];
    if (ranks.size() == count) return cls;
    count = ranks.size();
  }
}

}  // namespace tavrel
