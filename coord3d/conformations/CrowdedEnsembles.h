// Crowded ensembles: when the coordinates of a torsion ensemble fail the
// final distance control, the torsions along the bond path between the two
// atoms that stayed too close (with the inversions of the path's atoms) are
// remembered, and a later ensemble that repeats all of them is passed over
// unbuilt: it would bring the same two atoms together again. The generator
// hands out ensembles best first, so the next ones often differ only in
// torsions far from the crowded place.
#pragma once

#include <cstdint>
#include <vector>

#include "FragmentManagement.h"
#include "RingSearch.h"
#include "OverlapRelaxation.h"

namespace tavrel {

class CrowdedEnsembles {
 public:
  // Remembers the torsions along the path between the pair's atoms, and
  // those of every ring through a bond of the path, as the ensemble gave
  // them (`values`, by torsion index, before the torsion corrections of the
  // build), with the inversions of their atoms; a pair joined by no
  // torsion is not remembered.
  void Remember(const FRAG &frag, const RINGS &rings, const std::vector<int16_t> &values, const ClosePair &pair);

  // True when the ensemble in the torsion values and inversion flags
  // repeats a remembered crowding. Torsions not set (mul 0) repeat nothing,
  // so that the generator can ask about the part of an ensemble a node of
  // its tree forms.
  bool Repeats(const TORS *tor) const;

 private:
  struct Crowding {
    std::vector<int16_t> torsion, value;
    std::vector<const ATOM *> atom;
    std::vector<bool> mirrored;
  };
  std::vector<Crowding> crowded_;
};

}  // namespace tavrel
