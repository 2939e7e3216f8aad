// Conformation generator: torsion ensembles of the current fragment from the
// candidates of its units, combined along the HORN tree.
#pragma once

#include <cstdint>
#include <functional>

#include "ConformationData.h"
#include "FragmentManagement.h"
#include "RingSearch.h"
#include "StepResult.h"

namespace tavrel {

enum GeneratorMessage : int16_t {
  GENERATOR_SYPSE = 0,   // "Error during (re)allocation of SYPSE (Confirmations)."
  GENERATOR_TOTEST = 2,  // "Intern error in totest ()."
  GENERATOR_FORMAL = 3,  // "grz - Inconsistency in formal ()."
  GENERATOR_EFFORT = 4,  // "Too much effort for computation of conformations."
};

// Combinations known to fail, asked about every pair a node forms with the
// torsions of the node's subtree applied (the others cleared, mul 0): true
// drops the pair, as a side condition that rejects it would.
using KnownFailure = std::function<bool(const TORS *tor)>;

// The next torsion ensemble in tor (every value set, mul 1, inversion flags
// of the atoms set): 0; 1 after a reported error; 2 when no further
// ensemble exists. limit is the LIMIT option; `spent`, when given, receives
// the effort the call took.
StepResult nxtcon(FRAG &frag, RINGS &rings, TORS *tor, CONFO &confo, int32_t limit,
                  const KnownFailure &knownFailure = {}, int32_t *spent = nullptr);

// Drops from every node's store the entries not yet handed on that repeat a
// combination known to fail (just learnt: they were formed before), and
// marks those handed on with kDeadEntry as their partner mark, so that the
// parent pairs them no more. The torsion values and inversion flags are
// left as the last entry tried them.
constexpr int16_t kDeadEntry = -2;
void DropKnownFailures(FRAG &frag, RINGS &rings, TORS *tor, CONFO &confo, const KnownFailure &knownFailure);

// The effort a conformation may take (pairs formed, as nxtcon counts them)
// from the LIMIT option: LIMIT for a tree of up to kEffortNodes nodes, in
// proportion for larger ones, whose every ensemble needs a pair at each
// node.
constexpr int32_t kEffortNodes = 16;
int32_t EffortLimit(int32_t limit, const CONFO &confo);

StepResult ReportGeneratorError(GeneratorMessage code);

// The steps of nxtcon, open to the tests.
// The node's next pair of child candidates: 0 a pair in out; 1 after a
// reported error; 2 the first child node must release more; 3 the second
// must; 4 no pair within the node's score limit.
enum FormalResult : int16_t {
  FORMAL_PAIR = 0,          // a pair in out
  FORMAL_REPORTED = 1,      // an error, reported
  FORMAL_FIRST_CHILD = 2,   // the first child node must release more
  FORMAL_SECOND_CHILD = 3,  // the second must
  FORMAL_NONE = 4,          // no pair within the node's score limit
};
FormalResult formal(int16_t node, CONFO &confo, SYPSE &out);
// Applies an entry of the node to the torsions of its subtree (all others
// cleared): 0 applied; 1 after a reported error; 2 inconsistent.
StepResult ApplyAlternative(int16_t node, FRAG &frag, RINGS &rings, TORS *tor, const SYPSE &entry, CONFO &confo);
// Stores a candidate in the node's SYPSE array, sorted in behind the
// released entries and no earlier than the last of them: 0, or 1 after a
// reported error.
StepResult AddSypse(const SYPSE &formed, HORN &node);

// Clears the inversion flags of every atom and the values, divisors and
// windows of every torsion before a combination is applied.
void ClearEnsemble(FRAG &frag, TORS *tor);
// Applies ring model candidate p of an RCONF entry: 0 applied, 2 inconsistent.
StepResult ritest(int16_t p, RINGS &rings, TORS *tor, const RCONF &entry);
// Applies torsion candidate c of a TCONF entry: 0 applied, 1 the torsion
// already has a value, 2 inconsistent.
enum TotestResult : int16_t {
  TOTEST_APPLIED = 0,
  TOTEST_ALREADY_SET = 1,   // the torsion already has a value
  TOTEST_INCONSISTENT = 2,
};
TotestResult totest(int16_t c, TORS *tor, const TCONF &entry);
// Divides every summed torsion value by its count.
void FinishEnsemble(FRAG &frag, TORS *tor);

}  // namespace tavrel
