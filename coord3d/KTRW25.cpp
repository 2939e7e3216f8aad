// Conformation generator. Applying a candidate of a unit (ritest for a ring
// model, totest for a torsion angle) is built in full. The enumeration
// itself is for now a stand-in that yields one ensemble per fragment: the
// first consistent choice of every unit's candidates (each list is sorted
// best first), taken in the order of the HORN tree's leaves, with
// backtracking within the effort limit. The best-first enumeration of
// several ensembles over the tree replaces it.
#include "KTRW25.h"

#include <algorithm>
#include <vector>

#include "KTRW01.h"
#include "KTRW20.h"
#include "KTRW21.h"
#include "KTRW22.h"

namespace tavrel {

namespace {

const char *const kGeneratorMessages[] = {
    "Error during (re)allocation of SYPSE (Confirmations).",
    "Undocumented error.",
    "Intern error in totest ().",
    "grz - Inconsistency in formal ().",
    "Too much effort for computation of conformations.",
    "Undocumented error.",
};

constexpr uint16_t kDecided = ATOM_GENERATOR;

// Takes the inversion `inverted` for atom a, or finds it in conflict with
// the one already decided.
bool DecideInversion(ATOM *a, bool inverted)
{
  if (!(a->flags & kDecided)) {
    a->flags |= kDecided;
    if (inverted) a->flags |= ATOM_MIRRORED;
    return true;
  }
  return ((a->flags & ATOM_MIRRORED) != 0) == inverted;
}

int32_t NearTo(int32_t x, int32_t reference)
{
  while (x > reference + 1800) x -= 3600;
  while (x < reference - 1800) x += 3600;
  return x;
}

struct Leaf {
  int16_t kind;  // CHILD_RCONF or CHILD_TCONF
  int16_t link;
  int16_t count;
};

// The leaves of the tree below the root, first child before second.
std::vector<Leaf> Leaves(const CONFO &confo)
{
  std::vector<Leaf> leaves;
  const HORN &root = confo.horn[confo.nodeCount - 1];
  std::vector<std::pair<int16_t, int16_t>> stack{{root.link2, root.kind2}, {root.link1, root.kind1}};
  while (!stack.empty()) {
    auto [link, kind] = stack.back();
    stack.pop_back();
    if (kind == CHILD_NODE) {
      const HORN &node = confo.horn[link / 2];
      stack.push_back({node.link2, node.kind2});
      stack.push_back({node.link1, node.kind1});
    } else {
      int16_t count = kind == CHILD_RCONF ? confo.rconf[link].count : confo.tconf[link].count;
      leaves.push_back({kind, link, count});
    }
  }
  return leaves;
}

}  // namespace

int16_t ReportGeneratorError(GeneratorMessage code)
{
  ReportModule("Error in conformation generator: %s", kGeneratorMessages[code]);
  return 1;
}

void ClearEnsemble(FRAG &frag, TORS *tor)
{
  for (int i = 0; i < frag.atomCount; i++)
    frag.atoms[i]->flags &= static_cast<uint16_t>(~(ATOM_MIRRORED | ATOM_GENERATOR));
  for (int t = 0; t < frag.torsionCount; t++) {
    tor[t].value = 0;
    tor[t].mul = 0;
    tor[t].reserved = 0;
    tor[t].weights[0].low = 0;
    tor[t].weights[0].high = 3600;
  }
}

int16_t ritest(int16_t p, RINGS &rings, TORS *tor, const RCONF &entry)
{
  const PTRN &pattern = entry.list[p];
  int16_t ring = entry.ring;
  int n = rings.size[ring];
  for (int k = 0; k < n; k++) {
    BOND *h = rings.bonds[ring][k];
    ATOM *a = h->from;
    if (!DecideInversion(a, (pattern.mask >> k) & 1)) return 2;
    int32_t c = RingPhaseCorrection(rings, ring, static_cast<int16_t>(k), (a->flags & ATOM_MIRRORED) != 0,
                                    (pattern.mask >> ((k + 1) % n)) & 1);
    int32_t ideal = RingModelValue(n, pattern.offset, pattern.rotation, k, 0) + c;
    int32_t lower = RingModelValue(n, pattern.offset, pattern.rotation, k, 1) + c;
    int32_t upper = RingModelValue(n, pattern.offset, pattern.rotation, k, 2) + c;
    TORS &t = tor[h->torsion];
    CURV &window = t.weights[0];
    if (t.mul < 1) {
      t.mul = 1;
      t.value = static_cast<int16_t>(ideal);
      window.low = static_cast<int16_t>(lower);
      window.high = static_cast<int16_t>(upper);
      continue;
    }
    int32_t moved = NearTo(ideal, t.value / t.mul);
    lower += moved - ideal;
    upper += moved - ideal;
    if (upper < window.low - 15 || lower > window.high + 15) return 2;
    t.value = static_cast<int16_t>(t.value + moved);
    t.mul++;
    window.low = static_cast<int16_t>(std::max<int32_t>(window.low, lower));
    window.high = static_cast<int16_t>(std::min<int32_t>(window.high, upper));
  }
  return 0;
}

int16_t totest(int16_t c, TORS *tor, const TCONF &entry)
{
  const TOPAT &candidate = entry.list[c];
  TORS &t = tor[entry.torsion];
  if (!DecideInversion(t.bond->from, candidate.flags & 1)) return 2;
  if (!DecideInversion(t.bond->to, (candidate.flags & 2) != 0)) return 2;
  if (t.mul > 0) return 1;
  t.mul = 1;
  t.value = candidate.angle;
  return 0;
}

void FinishEnsemble(FRAG &frag, TORS *tor)
{
  for (int t = 0; t < frag.torsionCount; t++) {
    if (tor[t].mul <= 0) continue;
    tor[t].value = static_cast<int16_t>(tor[t].value / tor[t].mul);
    tor[t].mul = 1;
  }
}

int16_t nxtcon(FRAG &frag, RINGS &rings, TORS *tor, CONFO &confo, int32_t limit)
{
  HORN &root = confo.horn[confo.nodeCount - 1];
  if (root.released > 0) return 2;  // the one ensemble has been handed out
  std::vector<Leaf> leaves = Leaves(confo);
  std::vector<int16_t> choice(leaves.size(), 0);
  // Applies the choices of leaves 0..depth from scratch: 0, 1 error, 2
  // inconsistent.
  auto apply = [&](size_t depth) -> int16_t {
    ClearEnsemble(frag, tor);
    for (size_t d = 0; d <= depth; d++) {
      const Leaf &leaf = leaves[d];
      int16_t result = leaf.kind == CHILD_RCONF ? ritest(choice[d], rings, tor, confo.rconf[leaf.link])
                                                : totest(choice[d], tor, confo.tconf[leaf.link]);
      if (result == 1) return ReportGeneratorError(GENERATOR_TOTEST);
      if (result != 0) return 2;
    }
    return 0;
  };
  int32_t effort = 0;
  size_t depth = 0;
  for (;;) {
    if (++effort > limit) return ReportGeneratorError(GENERATOR_EFFORT);
    int16_t result = apply(depth);
    if (result == 1) return 1;
    if (result == 0 && depth + 1 == leaves.size()) break;
    if (result == 0) {
      choice[++depth] = 0;
      continue;
    }
    // Next candidate of this leaf, or back to the previous leaf.
    while (++choice[depth] >= leaves[depth].count) {
      if (depth == 0) return 2;
      depth--;
    }
  }
  FinishEnsemble(frag, tor);
  root.released = 1;
  return 0;
}

}  // namespace tavrel
