// Ring models of large rings, made for the ring at hand. The table of ring
// models covers rings of up to eight atoms; a larger ring of the smallest
// set gets its models from the preferred angles of its own torsions:
// half-rings are combined into nearly closed rings, each of these is closed
// exactly by small turns of its torsions (the bond angles and lengths stay
// those of the atoms' polyhedra), eased where it crowds atoms together, and
// scored by its torsion weights and its crowding. Bonds it shares with
// small rings take the angles of those rings' models; large rings sharing
// bonds are closed together. Such a ring is a unit
// of conformational choice like a small ring; rings too large for models
// are left to the closure conditions of the large ring module.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "FragmentManagement.h"
#include "RingChain.h"
#include "RingModels.h"
#include "RingSearch.h"
#include "StepResult.h"

namespace tavrel {

constexpr int kMaxGeneratedRing = 64;
constexpr int kMaxGeneratedModels = 24;  // models kept per ring

// A ring of the smallest set whose bonds shared with other rings of the
// smallest set are rigid: `rigid` (half-edge) holds for them (double and
// aromatic bonds), or the other ring has at most four atoms. Rings fused or
// bridged through flexible bonds depend on each other's closure.
template <class Rigid>
bool StandsAlone(const RINGS &rings, int16_t ring, Rigid rigid)
{
  int n = rings.size[ring];
  if (ring >= rings.sssrCount) return false;
  for (int k = 0; k < n; k++) {
    const BOND *h = rings.bonds[ring][k];
    bool alone = true;
    ForEachRing(h, rings, [&](int16_t other, int16_t) {
      if (other != ring && other < rings.sssrCount && rings.size[other] > 4 && !rigid(h)) alone = false;
      return alone;
    });
    if (!alone) return false;
  }
  return true;
}

// A ring of nine to kMaxGeneratedRing atoms of the smallest set gets ring
// models made for it, unless it shares a flexible bond with a ring of the
// smallest set too large for models: a bond shared with a ring of five to
// eight atoms takes the angles of that ring's table models, and large rings
// that share flexible bonds get their models together.
template <class Rigid>
bool ModelledRing(const RINGS &rings, int16_t ring, Rigid rigid)
{
  int n = rings.size[ring];
  if (n <= 8 || n > kMaxGeneratedRing || ring >= rings.sssrCount) return false;
  for (int k = 0; k < n; k++) {
    const BOND *h = rings.bonds[ring][k];
    bool modelled = true;
    ForEachRing(h, rings, [&](int16_t other, int16_t) {
      if (other < rings.sssrCount && rings.size[other] > kMaxGeneratedRing && !rigid(h)) modelled = false;
      return modelled;
    });
    if (!modelled) return false;
  }
  return true;
}

// The rings that get models and share flexible bonds with `ring`, directly
// or through one another: `ring` first, each after it sharing a bond with an
// earlier one. Such rings are closed together.
template <class Rigid>
std::vector<int16_t> CoupledRings(const RINGS &rings, int16_t ring, Rigid rigid)
{
  std::vector<int16_t> members{ring};
  for (size_t e = 0; e < members.size(); e++) {
    int16_t m = members[e];
    for (int k = 0; k < rings.size[m]; k++) {
      const BOND *h = rings.bonds[m][k];
      if (rigid(h)) continue;
      ForEachRing(h, rings, [&](int16_t other, int16_t) {
        if (other < rings.sssrCount && std::find(members.begin(), members.end(), other) == members.end() &&
            ModelledRing(rings, other, rigid))
          members.push_back(other);
        return true;
      });
    }
  }
  return members;
}

// The atoms of a ring of eight atoms that stands alone, and those of a ring
// that gets models, take the ring angles of medium and large rings.
template <class Rigid>
bool OpenedRing(const RINGS &rings, int16_t ring, Rigid rigid)
{
  return (rings.size[ring] == 8 && StandsAlone(rings, ring, rigid)) || ModelledRing(rings, ring, rigid);
}

// The models of a modelled ring (its bond-angle phases are computed first)
// into the entry: `models` in the layout of the model table, `list` their
// placements (inversion mask 0, rotation 0), best first. The ring's bonds
// shared flexibly with a ring of five to eight atoms take the angles of the
// best placements of the table's models on it. STEP_DONE, with no models
// when no closed ring was found; STEP_REPORTED when the models cannot be
// stored or the torsion windows of the small rings contradict each other.
StepResult GenerateRingModels(FRAG &frag, RINGS &rings, TORS *tor, RCONF &entry);

// The models of coupled rings (CoupledRings), closed together: one entry per
// ring, in the order of `members`, model i of every entry from the same
// closed system (a bond they share has one angle in it). The entries are
// empty when no closed system was found; STEP_REPORTED as above.
StepResult GenerateSystemModels(FRAG &frag, RINGS &rings, TORS *tor, const std::vector<int16_t> &members,
                                std::vector<RCONF> &entries);

// Closes, by the smallest turns of their torsions, the rings whose torsions
// come from models made to close them: rings of eight atoms that stand
// alone (the table's models fit tetrahedral angles) and rings that get
// models of their own, whose bonds shared with small rings took the mean of
// both rings' angles (they turn little). Coupled rings are closed together.
// Rings that cannot be closed so keep their torsions. With `onlyOpen`, only
// the rings that the ring optimisation has left open: closing the small
// rings that share their bonds moves those bonds.
void CloseModelledRings(RINGS &rings, TORS *tor, bool onlyOpen = false);

// The torsion angle a placement puts at ring position k, from the ring's
// own models or from the table: index 0 ideal, 1 lower bound, 2 upper bound.
int16_t ModelValue(const RCONF &entry, int size, const PTRN &p, int k, int which);

}  // namespace tavrel
