// Ring models and torsion candidates: the phase angles of the bond-angle
// pairs, the torsion windows of small rings, the ring model placements of
// every ring of at most eight atoms (scored and sorted best first; larger
// rings bring their own, GeneratedRingModels) and the angle candidates of
// every torsion outside the rings.
#include "RingModels.h"

#include <algorithm>
#include <cmath>

#include "Allocation.h"
#include "Angles.h"
#include "BondLengths.h"
#include "Elements.h"
#include "Reporter.h"
#include "RingChain.h"
#include "RingWalk.h"
#include "StepResult.h"
#include "TorsionWeights.h"
#include "VectorHelpers.h"

namespace tavrel {

namespace {


const char *const kRingModelMessages[] = {
    "Stereo chemistry error in condensed ring system.",
    "Undocumented error.",
    "Error during allocation of PTRN.",
    "Overflow of MAXPAT",
    "Found no valid ring model.",
    "Error during allocation of PTRN.",
    "Undocumented error.",
    "Undocumented error.",
    "Inconsistent inversion flags.",
    "Error during allocation of TOPAT.",
    "Internal akt->anz error.",
};

int16_t Phase(const BOND *axis, const BOND *from)
{
  if (axis->to->polyhedron == POLY_TERMINAL || axis->reference == nullptr || from == axis->reference) return 0;
  double angle = delbet(axis->direction, from->direction, axis->reference->direction);
  if (angle < -99.0) return 0;  // a direction along the bond: no phase
  return static_cast<int16_t>(std::lround(Tenths(angle)));
}

// Moves [low, high] by whole turns so that it brackets x when possible;
// true when it does.
bool Bracket(int32_t &low, int32_t &high, int32_t x)
{
  int32_t turns = (x - low) >= 0 ? (x - low) / kTurn : -((low - x + kTurn - 1) / kTurn);
  low += turns * kTurn;
  high += turns * kTurn;
  return low <= x && x <= high;
}

// Moves [lo, hi] by whole turns until (lo + hi) - reference lies in
// -3600..3599.
void Align(int32_t &lo, int32_t &hi, int32_t reference)
{
  int32_t d = lo + hi - reference;
  int32_t turns = d >= 0 ? (d + kTurn) / (2 * kTurn) : -((-d + kTurn - 1) / (2 * kTurn));
  lo -= turns * kTurn;
  hi -= turns * kTurn;
}

const CURV *FindAlternative(const TORS &t, bool start, bool end)
{
  for (int k = 0; k < t.altCount; k++)
    if ((t.weights[k].invertStart != 0) == start && (t.weights[k].invertEnd != 0) == end) return &t.weights[k];
  return nullptr;
}

// Bit k of an inversion mask (16 bits: the positions of larger rings are
// never inverted).
bool Bit(uint16_t mask, int k) { return k < 16 && ((mask >> k) & 1); }

// The ideal torsions of the table's models for single bonds stay within 130
// degrees; a model with a torsion of 135 or more holds a twisted trans
// double bond there.
constexpr int32_t kTransModelTorsion = 1350;

// True when the model holds the ring flat along at least three
// consecutive bonds (ideal torsion 0): the planar model, and the
// seven-ring models made for a ring fused to an aromatic system across
// three bonds.
bool FlatRun(int n, int16_t offset)
{
  int run = 0, longest = 0;
  for (int k = 0; k < 2 * n && longest < n; k++) {
    run = RingModelValue(n, offset, 0, k % n, 0) == 0 ? run + 1 : 0;
    longest = std::max(longest, std::min(run, n));
  }
  return longest >= 3;
}

}  // namespace

StepResult ReportRingModelError(RingModelMessage code)
{
  ReportModule("Error in module of RCONF/TCONF entries: %s", kRingModelMessages[code]);
  return STEP_REPORTED;
}

int16_t RingPhaseCorrection(const RINGS &rings, int16_t ring, int16_t k, bool invertedFrom, bool invertedTo)
{
  int32_t c0 = ringdb(ring, k, 0, rings);
  int32_t c1 = ringdb(ring, k, 1, rings);
  return static_cast<int16_t>((invertedFrom ? c0 : -c0) + (invertedTo ? c1 : -c1));
}

void SubstituentPhases(FRAG &frag)
{
  for (int k = 0; k < frag.angleCount; k++) {
    BANG &b = frag.angles[k];
    b.firstAngle = Phase(b.second, b.first);
    b.secondAngle = Phase(b.first, b.second);
  }
}

StepResult RingTorsionWindows(FRAG &frag, RINGS &rings, TORS *tor)
{
  for (int t = 0; t < frag.torsionCount; t++) {
    const BOND *h = tor[t].bond;
    for (int k = 0; k < tor[t].altCount; k++) {
      CURV &a = tor[t].weights[k];
      bool failed = false;
      ForEachRing(h, rings, [&](int16_t r, int16_t p) {
        int n = rings.size[r];
        if (n < 3 || n > 7) return true;
        int32_t hi = (n - 3) * 300, lo = -hi;
        // The ring runs along the torsion's half-edge or against it; the
        // corrections go with the atoms at which they are measured.
        bool along = LeadsForward(h, rings, r, p);
        int32_t c = RingPhaseCorrection(rings, r, p, along ? a.invertStart : a.invertEnd,
                                        along ? a.invertEnd : a.invertStart);
        lo += c, hi += c;
        Align(lo, hi, a.low + a.high);
        int32_t low = a.low, high = a.high;
        if (high - low < kTurn) {
          low = std::max(low, lo);
          high = std::min(high, hi);
        } else {
          low = lo, high = hi;
        }
        if (low - high > 10) {
          failed = true;
          return false;
        }
        if (low > high) low = high = (low + high) / 2;
        a.low = static_cast<int16_t>(low);
        a.high = static_cast<int16_t>(high);
        return true;
      });
      if (failed) return ReportRingModelError(RMODEL_WINDOW);
    }
  }
  return STEP_DONE;
}

int32_t InterpolateProfile(int32_t x, int16_t profileCount, const int16_t *profile)
{
  int pairs = profileCount / 2;
  if (pairs < 1) return 0;
  auto segment = [&](int i, int j, bool wrap, int32_t &w) {
    int32_t a0 = profile[2 * i], a1 = profile[2 * j];
    int32_t w0 = profile[2 * i + 1], w1 = profile[2 * j + 1];
    while (a1 > a0 + kHalfTurn) a1 -= kTurn;
    while (a0 > a1 + kHalfTurn) a0 -= kTurn;
    int32_t y = NearTo(x, (a0 + a1) / 2.0);
    bool inside = std::min(a0, a1) <= y && y <= std::max(a0, a1);
    if (wrap && !inside && std::abs(a1 - a0) == kHalfTurn) {
      // Two points half a turn apart: the segment back to the first point
      // is the other half of the turn, not the same half again (which
      // would extrapolate the weights beyond both points).
      a1 += a1 < a0 ? kTurn : -kTurn;
      y = NearTo(x, (a0 + a1) / 2.0);
    } else if (!wrap && !inside) {
      return false;
    }
    w = a1 == a0 ? w0 : w0 + (w1 - w0) * (y - a0) / (a1 - a0);
    return true;
  };
  int32_t w = 0;
  for (int i = 0; i + 1 < pairs; i++)
    if (segment(i, i + 1, false, w)) return w;
  segment(pairs - 1, 0, true, w);
  return w;
}

int16_t SmallRingCount(const BOND *h, const RINGS &rings)
{
  int16_t count = 0;
  ForEachRing(h, rings, [&](int16_t r, int16_t) {
    if (r >= rings.sssrCount) return false;
    if (rings.size[r] <= 8) count++;
    return true;
  });
  return std::max<int16_t>(count, 1);
}

StepResult EvaluateRingPattern(FRAG &frag, RINGS &rings, TORS *tor, int16_t ring, PTRN &p)
{
  int n = rings.size[ring];
  int32_t penalty = 0, energy = 0;
  for (int k = 0; k < n; k++) {
    const BOND *h = rings.bonds[ring][k];
    TORS &t = tor[h->torsion];
    bool along = t.bond == h;
    bool fromBit = Bit(p.mask, k), toBit = Bit(p.mask, (k + 1) % n);
    const CURV *a = FindAlternative(t, along ? fromBit : toBit, along ? toBit : fromBit);
    if (a == nullptr) return ReportRingModelError(RMODEL_FLAGS);
    int32_t c = RingPhaseCorrection(rings, ring, static_cast<int16_t>(k), fromBit, toBit);
    int32_t ideal = RingModelValue(n, p.offset, p.rotation, k, 0);
    // Only a double bond stands trans in a ring model ((E)-cyclooctene's).
    if (std::abs(ideal) >= kTransModelTorsion && t.type != TORSION_DOUBLE) return STEP_REJECTED;
    ideal += c;
    int32_t lower = RingModelValue(n, p.offset, p.rotation, k, 1) + c;
    int32_t upper = RingModelValue(n, p.offset, p.rotation, k, 2) + c;
    int32_t wLow = t.windowMin, wHigh = t.windowMax;
    if (!Bracket(wLow, wHigh, ideal)) return STEP_REJECTED;
    Align(lower, upper, a->low + a->high);
    if (a->high - a->low < kTurn && (upper < a->low || a->high < lower)) return STEP_REJECTED;
    energy += InterpolateProfile(ideal, t.profileCount, a->profile) / SmallRingCount(h, rings);
    int pairs = t.profileCount / 2;
    auto near = [&](int j, int limit) { return std::abs(NormalAngle(ideal - a->profile[2 * j])) <= limit; };
    switch (t.type) {
      case TORSION_OTHER:
      case TORSION_FREE:
      case TORSION_PARTIAL:
        for (int j = 1; j < pairs; j += 2)
          if (near(j, 100)) penalty++;
        break;
      default: {
        int limit = t.type == TORSION_DOUBLE || t.type == TORSION_AROMATIC ? 50 : 120;
        // A model that holds a double bond trans in the ring may twist it as
        // far as the ring closure may ((E)-cyclooctene's).
        if (t.type == TORSION_DOUBLE && std::abs(RingModelValue(n, p.offset, p.rotation, k, 0)) > kHalfTurn / 2)
          limit = largering::kTransTwist;
        bool found = false;
        for (int j = 0; j < pairs && !found; j += 2) found = near(j, limit);
        if (t.type == TORSION_ANTIAROMATIC && found) penalty += 3;
        if (t.type == TORSION_PI && !found) penalty += 1;
        if ((t.type == TORSION_DOUBLE || t.type == TORSION_AROMATIC) && !found) return STEP_REJECTED;
      }
    }
  }
  // A flat model, or one flat along three bonds, costs 5 on a ring with an
  // atom that is not trigonal, so every puckered placement comes first: a
  // flat run suits only a ring that aromatic or partial double bonds hold
  // flat.
  if ((n == 6 || n == 7) && FlatRun(n, p.offset)) {
    for (int k = 0; k < n; k++) {
      uint8_t type = rings.bonds[ring][k]->from->polyhedron;
      if (type == POLY_TETRA_TWO || type == POLY_PYRAMIDAL || type == POLY_FLATTENED || type > POLY_TRIGONAL ||
          (n == 7 && type == POLY_PLANAR)) {
        penalty += 5;
        break;
      }
    }
  }
  (void)frag;
  p.penalty = static_cast<int16_t>(std::min<int32_t>(penalty, INT16_MAX));
  p.energy = energy;
  return STEP_DONE;
}

namespace {

// Every inversion mask of the ring's invertible positions (position 0 the
// fastest digit), every model and rotation: the accepted placements.
StepResult EnumerateRingPatterns(FRAG &frag, RINGS &rings, TORS *tor, RCONF &entry, PTRN *slots)
{
  int16_t ring = entry.ring;
  int n = rings.size[ring];
  int invertible[8];
  int count = 0;
  for (int k = 0; k < n; k++)
    if (rings.bonds[ring][k]->from->flags & ATOM_INVERTIBLE) invertible[count++] = k;
  const int16_t *list = rtab[n - 3];
  int accepted = 0;
  for (uint32_t odometer = 0; odometer < (1u << count); odometer++) {
    uint16_t mask = 0;
    for (int d = 0; d < count; d++)
      if ((odometer >> d) & 1) mask = static_cast<uint16_t>(mask | (1u << invertible[d]));
    for (int16_t offset = 0; list[offset] != 0; offset = static_cast<int16_t>(offset + 3 * n + 1)) {
      for (int16_t v = 0; v < list[offset]; v++) {
        PTRN &p = slots[accepted];
        p = PTRN{mask, offset, v, 0, 0, -1};
        StepResult result = EvaluateRingPattern(frag, rings, tor, ring, p);
        if (result == STEP_REPORTED) return STEP_REPORTED;
        if (result != STEP_DONE) continue;
        if (++accepted >= kMaxPatterns) return ReportRingModelError(RMODEL_OVERFLOW);
      }
    }
  }
  entry.count = static_cast<int16_t>(accepted);
  return STEP_DONE;
}

}  // namespace

StepResult BuildRingPatterns(FRAG &frag, RINGS &rings, TORS *tor, UnitCandidates &confo)
{
  for (int r = 0; r < confo.rconfCount; r++) {
    RCONF &entry = confo.rconf[r];
    if (entry.models != nullptr) continue;  // a large ring's own models, placed when they were made
    PTRN *slots = MallocArray<PTRN>(kMaxPatterns);
    if (slots == nullptr) return ReportRingModelError(RMODEL_ALLOCATION);
    entry.list = slots;
    entry.count = 0;
    if (EnumerateRingPatterns(frag, rings, tor, entry, slots) != STEP_DONE) return STEP_REPORTED;
    if (entry.count == 0) {
      FREE(slots);
      entry.list = nullptr;
      return ReportRingModelError(RMODEL_NONE);
    }
    PTRN *shrunk = static_cast<PTRN *>(REALLOC(slots, entry.count * static_cast<int32_t>(sizeof(PTRN))));
    if (shrunk == nullptr) return ReportRingModelError(RMODEL_SHRINK);
    entry.list = shrunk;
    std::stable_sort(shrunk, shrunk + entry.count, [](const PTRN &x, const PTRN &y) {
      return x.penalty != y.penalty ? x.penalty < y.penalty : x.energy < y.energy;
    });
  }
  return STEP_DONE;
}

namespace {

int HydrogenNeighbours(const ATOM *a)
{
  int n = 0;
  for (const BOND *h = a->firstBond; h != nullptr; h = h->next)
    if (h->to->element == kHydrogen) n++;
  return n;
}

// Candidates of every alternative from its profile, kept when inside the
// torsion's window; -1 when they would overrun the slots.
int FillTopat(bool methyl, TORS &t, TOPAT *slots, int slotCount)
{
  int n = 0;
  for (int k = 0; k < t.altCount; k++) {
    const CURV &a = t.weights[k];
    uint8_t flags = static_cast<uint8_t>((a.invertStart ? 1 : 0) | (a.invertEnd ? 2 : 0));
    int pairs = t.profileCount == 0 ? 0 : (methyl ? 1 : t.profileCount / 2);
    for (int j = 0; j < pairs; j++) {
      int16_t angle = a.profile[2 * j];
      int32_t low = t.windowMin, high = t.windowMax;
      bool inside = Bracket(low, high, angle);
      t.windowMin = static_cast<int16_t>(low);
      t.windowMax = static_cast<int16_t>(high);
      if (!inside) continue;
      if (n >= slotCount) return -1;
      slots[n++] = TOPAT{flags, static_cast<uint8_t>(j % 2), angle, a.profile[2 * j + 1], -1};
    }
  }
  return n;
}

}  // namespace

StepResult BuildTorsionPatterns(FRAG &frag, TORS *tor, UnitCandidates &confo)
{
  (void)frag;
  for (int e = 0; e < confo.tconfCount; e++) {
    TCONF &entry = confo.tconf[e];
    TORS &t = tor[entry.torsion];
    ATOM *from = t.bond->from, *to = t.bond->to;
    from->hydrogens = static_cast<int8_t>(HydrogenNeighbours(from));
    to->hydrogens = static_cast<int8_t>(HydrogenNeighbours(to));
    bool methyl = (from->element == kCarbon && from->hydrogens == 3) || (to->element == kCarbon && to->hydrogens == 3);
    int slotCount = t.profileCount < 4 || methyl ? t.altCount : (t.profileCount * t.altCount + 1) / 2;
    TOPAT *slots = MallocArray<TOPAT>(slotCount);
    if (slots == nullptr) return ReportRingModelError(RMODEL_TOPAT);
    entry.list = slots;
    int n = FillTopat(methyl, t, slots, slotCount);
    if (n < 0) return ReportRingModelError(RMODEL_CANDIDATES);
    if (n == 0) {
      for (int k = 0; k < t.altCount; k++) {
        const CURV &a = t.weights[k];
        uint8_t flags = static_cast<uint8_t>((a.invertStart ? 1 : 0) | (a.invertEnd ? 2 : 0));
        slots[k] = TOPAT{flags, 0, static_cast<int16_t>((t.windowMin + t.windowMax) / 2), 0, -1};
      }
      n = t.altCount;
    }
    entry.count = static_cast<int16_t>(n);
    std::stable_sort(slots, slots + n, [](const TOPAT &x, const TOPAT &y) {
      return x.cls != y.cls ? x.cls < y.cls : x.weight < y.weight;
    });
  }
  return STEP_DONE;
}

StepResult condrv(FRAG &frag, RINGS &rings, TORS *tor, UnitCandidates &confo)
{
  SubstituentPhases(frag);
  if (RingTorsionWindows(frag, rings, tor) != STEP_DONE) return STEP_REPORTED;
  if (BuildRingPatterns(frag, rings, tor, confo) != STEP_DONE) return STEP_REPORTED;
  return BuildTorsionPatterns(frag, tor, confo);
}

}  // namespace tavrel
