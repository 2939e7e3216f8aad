// Working records of one call of the pi module, shared by its resonance
// enumeration and its ring steps.
#pragma once

#include <cstdint>

#include "PiModule.h"

namespace tavrel {

constexpr int kMaxPiForms = 6;   // candidate forms of one pi atom
constexpr int kPiBondSlots = 6;  // bond list of one pi atom, separators included

struct PiAtom {
  int16_t atom;                  // fragment index
  int16_t forms[kMaxPiForms];    // candidate table rows
  int16_t formCount;
  int16_t current;               // candidate taken in the enumeration, -1 none
  int16_t bonds[kPiBondSlots];   // bonds listed by an earlier pi atom, -1, the others, -1...
  int16_t before;                // bonds before the separator
  int16_t after;                 // bonds after it
  double chargeSum;
  double electronSum;            // then the mean pi electrons
  double weight[kMaxPiForms];    // candidate weights (ring-adjusted)
};

struct PiSystem {
  int16_t count;                 // pi atoms
  double total;                  // summed weight of the counted structures
  int32_t structures;
  int16_t posLimit, negLimit;    // the input's positive / negative pi atoms, plus one
  int16_t pos, neg;              // charged forms taken now
  int16_t net;                   // the input's positives minus negatives
  int16_t capacity;              // room in atoms: one per fragment atom (MXPIA)
  PiAtom *atoms;
};

struct PiBond {
  int16_t order;                 // current order; while collecting, the visited mark
  double sum;                    // weighted order sum
};

// One allocation per call (its arrays sized from the fragment).
struct AMOVE {
  int16_t *map;                  // fragment index -> pi index of this system, -1 elsewhere
  int16_t *ringCount;            // rings counted per pi atom
  double (*factor)[kMaxPiForms]; // per pi atom and candidate form
};

// Position of a bond in a pi atom's bond list, separators not counted; -1
// when the atom does not list it.
int PatternPosition(const PiAtom &a, int16_t bond);

// Ring steps of one system (PiModuleRings.cpp).
void AdjustRingWeights(const FRAG &f, const RINGS &rings, PiSystem &s, AMOVE &amove);
void AromaticityIndex(const RINGS &rings, const PiSystem &s, const AMOVE &amove, PEX &pex);

}  // namespace tavrel
