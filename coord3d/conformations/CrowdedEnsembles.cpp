// Crowded ensembles: the torsions along the path between two atoms that a
// built ensemble left too close, remembered so that ensembles repeating
// them are passed over.
#include "CrowdedEnsembles.h"

#include <cstddef>
#include <vector>

#include "MoleculeRecord.h"
#include "RingChain.h"

namespace tavrel {

void CrowdedEnsembles::Remember(const FRAG &frag, const RINGS &rings, const std::vector<int16_t> &values,
                                const ClosePair &pair)
{
  // Shortest bond path from the first atom to the second, breadth first.
  std::vector<const BOND *> via(static_cast<size_t>(frag.atomCount), nullptr);
  std::vector<bool> reached(static_cast<size_t>(frag.atomCount), false);
  std::vector<const ATOM *> queue{frag.atoms[pair.first]};
  reached[static_cast<size_t>(pair.first)] = true;
  for (size_t k = 0; k < queue.size() && !reached[static_cast<size_t>(pair.second)]; k++)
    for (const BOND *h = queue[k]->firstBond; h != nullptr; h = h->next) {
      size_t to = static_cast<size_t>(h->to->number);
      if (reached[to]) continue;
      reached[to] = true;
      via[to] = h;
      queue.push_back(h->to);
    }
  if (!reached[static_cast<size_t>(pair.second)]) return;
  // The path's bonds, and every bond of a ring through a path bond: the
  // ring's closure moves the path with all its torsions.
  Crowding c;
  std::vector<bool> taken(static_cast<size_t>(frag.halfEdgeCount), false);
  auto take = [&](const BOND *h) {
    if (taken[static_cast<size_t>(h->halfEdge)]) return;
    taken[static_cast<size_t>(h->halfEdge)] = taken[static_cast<size_t>(h->partner->halfEdge)] = true;
    if (h->torsion >= 0) {
      c.torsion.push_back(h->torsion);
      c.value.push_back(values[static_cast<size_t>(h->torsion)]);
    }
    for (const ATOM *a : {h->from, h->to}) {
      c.atom.push_back(a);
      c.mirrored.push_back((a->flags & ATOM_MIRRORED) != 0);
    }
  };
  for (const BOND *h = via[static_cast<size_t>(pair.second)]; h != nullptr;
       h = via[static_cast<size_t>(h->from->number)]) {
    take(h);
    ForEachRing(h, rings, [&](int16_t r, int16_t) {
      for (int k = 0; k < rings.size[r]; k++) take(rings.bonds[r][k]);
      return true;
    });
  }
  if (!c.torsion.empty()) crowded_.push_back(std::move(c));
}

bool CrowdedEnsembles::Repeats(const TORS *tor) const
{
  for (const Crowding &c : crowded_) {
    bool same = true;
    // A torsion not set yet (a part of the ensemble, as the generator's
    // nodes form it) repeats nothing.
    for (size_t k = 0; k < c.torsion.size() && same; k++)
      same = tor[c.torsion[k]].mul > 0 && tor[c.torsion[k]].value == c.value[k];
    for (size_t k = 0; k < c.atom.size() && same; k++)
      same = ((c.atom[k]->flags & ATOM_MIRRORED) != 0) == c.mirrored[k];
    if (same) return true;
  }
  return false;
}

}  // namespace tavrel
