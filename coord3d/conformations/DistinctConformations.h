// Distinct conformations: the symmetry of a molecule's heavy-atom graph, the
// heavy-atom RMSD of two conformations after optimal superposition over its
// symmetry-equivalent atom mappings, and the record of the conformations of
// a fragment already written, so that no two written ones are the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "FragmentManagement.h"
#include "GraphClasses.h"

namespace tavrel {

constexpr double kDistinctRmsd = 0.1;       // Angstrom: closer conformations are the same
constexpr size_t kMaxAutomorphisms = 1000;  // symmetry mappings tried at most

// The automorphisms of the graph (vertex i goes to map[i]) that keep labels
// and bond orders, the identity first; at most `cap` of them.
std::vector<std::vector<int>> Automorphisms(const LabelledGraph &graph, size_t cap = kMaxAutomorphisms);

// RMSD of two point sets (x, y, z per point, same order) after the proper
// rotation and translation that superpose them best.
double SuperposedRmsd(const std::vector<double> &a, const std::vector<double> &b);

// The smallest superposed RMSD of b against a over the mappings: point i of
// a is compared with point map[i] of b.
double SymmetricRmsd(const std::vector<double> &a, const std::vector<double> &b,
                     const std::vector<std::vector<int>> &mappings);

// The conformations of the current fragment made so far.
class DistinctConformations {
 public:
  DistinctConformations(const FRAG &frag, const TORS *tor);

  // True when an ensemble with the same torsions about bonds that move heavy
  // atoms, and the same inversions of centres with two or more heavy
  // neighbours, was taken before (it can differ only in hydrogen
  // positions); otherwise it is recorded.
  bool SeenEnsemble(const TORS *tor);

  // True when the current heavy-atom coordinates lie within kDistinctRmsd of
  // a conformation kept before; otherwise they are kept.
  bool Duplicate();

 private:
  std::vector<const ATOM *> heavy_;          // the fragment's atoms heavier than hydrogen
  std::vector<int16_t> heavyTorsions_;       // torsions that move heavy atoms
  std::vector<const ATOM *> heavyCentres_;   // atoms with two or more heavy neighbours
  std::vector<std::vector<int>> symmetry_;   // automorphisms of the heavy-atom graph
  std::set<std::vector<int16_t>> ensembles_;
  std::vector<std::vector<double>> kept_;
};

}  // namespace tavrel
