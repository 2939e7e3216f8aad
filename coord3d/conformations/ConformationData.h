// Conformation data structure of the current fragment: the units of
// conformational choice, their side conditions, candidates and the tree
// that combines them.
#pragma once

#include <cstdint>

#include "FragmentManagement.h"
#include "RingModels.h"
#include "RingSearch.h"
#include "StepResult.h"

namespace tavrel {

struct SYPSE {
  int16_t first;    // index into the first child's candidates
  int16_t second;   // index into the second child's candidates
  int16_t partner;  // -1 when stored
  int32_t energy;
  int32_t penalty;
  int16_t score;
};

// Node of the combination tree. Child kind 0: RCONF index; 1: TCONF index;
// 2: another node, the link holding twice its index.
struct HORN {
  int16_t stored;
  int16_t released;
  int16_t reserved;
  int16_t limit;     // score limit, 30000 when built
  int16_t finished;
  int16_t link1, kind1, link2, kind2;
  SYPSE *sypse;
};

struct NEBEN {
  uint8_t type;      // 0..5
  uint8_t state;     // 255 unassigned, 0 ring model, 1 excluded, 2 node
  int16_t owner;
  int16_t reference;
  int16_t start;
  int16_t end;
  uint16_t mask;
};

// The units and their candidates (UnitCandidates, filled by the ring
// models) with the tree and the side conditions.
struct CONFO : UnitCandidates {
  int16_t nodeCount;
  int16_t nebenCount;
  int16_t nebenCapacity;
  HORN *horn;
  NEBEN *neben;
};

// NEBEN entry types.
enum NebenType : uint8_t {
  NEBEN_CONTACT_BANG = 0,   // contact pair over two bonds at one atom
  NEBEN_CONTACT_KETTE = 1,  // contact pair over three or four bonds
  NEBEN_HBOND_BANG = 2,     // hydrogen-bond pair over two bonds
  NEBEN_HBOND_KETTE = 3,    // hydrogen-bond pair over three bonds
  NEBEN_DISTANCE = 4,       // stretch of a DISTANCE restriction path
  NEBEN_LARGE_RING = 5,     // stretch of a ring of more than eight atoms
};

// NEBEN entry states.
enum NebenState : uint8_t {
  NEBEN_RING_MODEL = 0,     // owned by the ring model named in owner
  NEBEN_EXCLUDED = 1,
  NEBEN_NODE = 2,           // owned by the HORN node named in owner
  NEBEN_UNASSIGNED = 255,
};

enum ConfoMessage : int16_t {
  CONFO_RCONF = 0,          // "Error during allocation of RCONF."
  CONFO_TCONF = 1,          // "Error during allocation of TCONF."
  CONFO_NEBEN = 2,          // "Error during allocation of NEBEN."
  CONFO_TORSIONS = 3,       // more torsions than the per-torsion tables hold
  CONFO_NEBEN_OVERFLOW = 4, // more side conditions than a 16-bit count holds
};

constexpr int kMaxConfoTorsions = 256;  // per-torsion flags and marks
constexpr int kNebenStep = 50;          // NEBEN grows by this many entries

// Frees the candidate lists, the tree and the side conditions and empties
// the record.
void FreeConfo(CONFO &confo);

// 0 success, 1 an error was reported.
StepResult contur(FRAG &frag, RINGS &rings, TORS *tor, int16_t hbond, CONFO &confo);

// A ring whose every bond joins two atoms of the pi system (torsion classes
// 2 to 6: a bond with a pi part, double, aromatic or antiaromatic): its
// atoms are trigonal or linear. The large ring module checks a large one
// with its real geometry, not with its template, which bends every ring
// atom but a linear one tetrahedrally and so cannot close it (a porphyrin's
// flat 16-membered ring misses closing there by several bond lengths in
// every combination).
bool ConjugatedRing(const RINGS &rings, const TORS *tor, int16_t ring);

// The steps of contur, open to the tests.
StepResult ReportConfoError(ConfoMessage code);
StepResult BuildConfoTables(FRAG &frag, RINGS &rings, TORS *tor, CONFO &confo);
StepResult BuildNebenEntries(FRAG &frag, int16_t hbond, CONFO &confo);
StepResult AssignNebenToRings(FRAG &frag, RINGS &rings, CONFO &confo);
StepResult AssignNebenToNodes(FRAG &frag, RINGS &rings, TORS *tor, CONFO &confo);
StepResult GrowNeben(CONFO &confo);
// Pair masks over a chain of 2, 3 or 4 half-edges: bit 4j + i for substituent
// i of the chain's first atom and j of its last.
uint16_t ContactMask(const FRAG &frag, BOND *const *chain, int n);
uint16_t HBondMask(BOND *const *chain, int n);
// The chain of a NEBEN entry of type 0 to 3 (two to four half-edges).
int NebenChain(const FRAG &frag, const NEBEN &entry, BOND **chain);
// Marks per torsion: 0 none, 1 and 2 the two subtrees of a node, 3 both, 4
// the current ring model.
bool CountNebenMarks(const FRAG &frag, const NEBEN &entry, const uint8_t *marks);
// The next stretch of a large ring or DISTANCE path whose torsions are all
// marked.
enum NebenSegment : int16_t {
  SEGMENT_STORE = 0,  // a stretch to store
  SEGMENT_SKIP = 2,   // a stretch to skip
  SEGMENT_NONE = 3,   // no further stretch
};
NebenSegment NextNebenSegment(const FRAG &frag, const RINGS &rings, const uint8_t *marks, NEBEN &entry);
void MarkNodeTorsions(const CONFO &confo, const RINGS &rings, int16_t node, uint8_t *marks);

}  // namespace tavrel
