#include "DoubleBondConfigurations.h"

#include <cmath>

#include "Angles.h"
#include "BondLengths.h"
#include "ConformationData.h"
#include "Elements.h"
#include "GraphClasses.h"
#include "RingChain.h"
#include "TorsionWeights.h"
#include "Vec3.h"

namespace tavrel {

namespace {

// Classes of the fragment's atoms by element and charge, refined by their
// neighbours; pseudo-atoms stay out of the graph.
std::vector<int> FragmentClasses(const FRAG &frag)
{
  LabelledGraph graph;
  graph.neighbours.resize(static_cast<size_t>(frag.atomCount));
  for (int i = 0; i < frag.atomCount; i++) {
    const ATOM *a = frag.atoms[i];
    graph.label.push_back(a->element * 16 + a->charge + 8);
    for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
      if (h->to->element != kPseudoAtom) graph.neighbours[static_cast<size_t>(i)].push_back({h->to->number, h->order});
  }
  return RefinedClasses(graph);
}

// The end `a` of the double bond to `b` can carry a configuration.
bool StereoEnd(const ATOM *a, const ATOM *b, const std::vector<int> &cls)
{
  if (a->polyhedron != POLY_TRIGONAL && a->polyhedron != POLY_TRIGONAL_TWO) return false;
  std::vector<const ATOM *> others;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
    if (h->to != b && h->to->element != kPseudoAtom) others.push_back(h->to);
  if (others.size() == 1) return true;
  return others.size() == 2 && cls[static_cast<size_t>(others[0]->number)] != cls[static_cast<size_t>(others[1]->number)];
}

}  // namespace

int32_t BuiltDihedral(const BOND *h)
{
  double radians = Dihedral(Vec::At(h->reference->to), Vec::At(h->from), Vec::At(h->to),
                            Vec::At(h->partner->reference->to));
  return static_cast<int32_t>(std::lround(Tenths(radians)));
}

std::vector<int16_t> StereoDoubleBonds(const FRAG &frag, const RINGS &rings, const TORS *tor)
{
  std::vector<int16_t> bonds;
  std::vector<int> cls;
  for (int t = 0; t < frag.torsionCount; t++) {
    const BOND *h = tor[t].bond;
    if (tor[t].type != TORSION_DOUBLE || h->order != 2 || tor[t].profileCount != 4) continue;
    if (h->reference == nullptr || h->partner->reference == nullptr) continue;
    // A double bond of a ring of up to seven atoms is cis in it; one of a
    // ring whose every bond is conjugated (a porphyrin) takes the ring's
    // flat geometry, as the bonds of an aromatic ring do.
    int16_t ring = SmallestRingOf(h, rings);
    if (ring >= 0 && rings.size[ring] <= 7) continue;
    bool conjugated = false;
    ForEachRing(h, rings, [&](int16_t r, int16_t) {
      conjugated = r < rings.sssrCount && ConjugatedRing(rings, tor, r);
      return !conjugated;
    });
    if (conjugated) continue;
    if (cls.empty()) cls = FragmentClasses(frag);
    if (StereoEnd(h->from, h->to, cls) && StereoEnd(h->to, h->from, cls)) bonds.push_back(static_cast<int16_t>(t));
  }
  return bonds;
}

int16_t DoubleBondConfigurationLost(const TORS *tor, const std::vector<int16_t> &bonds)
{
  for (int16_t t : bonds) {
    int32_t off = NormalAngle(BuiltDihedral(tor[t].bond) - tor[t].weights[0].profile[0]);
    if (std::abs(off) > kHalfTurn / 2) return t;
  }
  return -1;
}

}  // namespace tavrel
