// Conformation driver and coordinate construction: for each conformation of
// the current fragment the torsion ensemble (from the generator, or from the
// fragment's single unit when there is no tree), the corrections of the
// torsions and ring closures, the coordinates built atom by atom from bond
// lengths, local directions and torsions, the overlap relaxation, and the
// output with the conformation number appended to the name.
#include "ConformationDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Allocation.h"
#include "Angles.h"
#include "ConformationGenerator.h"
#include "CrowdedEnsembles.h"
#include "DistinctConformations.h"
#include "DoubleBondConfigurations.h"
#include "GeneratedRingModels.h"
#include "Output.h"
#include "OverlapRelaxation.h"
#include "Reporter.h"
#include "RingModels.h"
#include "RingOptimisation.h"
#include "RingWalk.h"
#include "StepResult.h"
#include "TorsionCorrection.h"
#include "TorsionWeights.h"
#include "VectorHelpers.h"

namespace tavrel {

namespace {

const char *const kDriverMessages[] = {
    "No confirmations found.",
    "Torsion tor[].mul == 0",
    kBondAngle180,
    "Error during back allocation.",
    "Distances error in final control.",
    "Configuration of double bond not kept in final control.",
};

StepResult ReportDriverError(DriverMessage code)
{
  ReportModuleDetail("Error in confirmation generator: %s", kDriverMessages[code]);
  return STEP_REPORTED;
}

// Bit k of an inversion mask (16 bits: the positions of larger rings are
// never inverted).
bool Bit(uint16_t mask, int k) { return k < 16 && ((mask >> k) & 1); }

void Place(ATOM *t, const ATOM *from, const BOND *g)
{
  double length = g->length * 0.0001;
  t->x = from->x + length * g->direction[0];
  t->y = from->y + length * g->direction[1];
  t->z = from->z + length * g->direction[2];
  t->flags |= ATOM_PLACED;
}

// After the first conformation the tree keeps the choice just written: every
// node's score limit becomes the score of the entry used there, so later
// conformations never score worse at any node.
void BindTree(CONFO &confo, int16_t rootEntry)
{
  std::vector<int16_t> entry(static_cast<size_t>(confo.nodeCount), 0);
  entry.back() = rootEntry;
  for (int j = confo.nodeCount - 1; j >= 0; j--) {
    HORN &node = confo.horn[j];
    int16_t e = entry[static_cast<size_t>(j)];
    if (node.sypse == nullptr || e < 0 || e >= node.stored) continue;
    const SYPSE &s = node.sypse[e];
    if (node.kind1 > 1) entry[static_cast<size_t>(node.link1 / 2)] = s.first;
    if (node.kind2 > 1) entry[static_cast<size_t>(node.link2 / 2)] = s.second;
    node.limit = s.score;
  }
}

}  // namespace

StepResult FixedConformation(int16_t i, CONFO &confo, RINGS &rings, TORS *tor)
{
  if (confo.tconfCount == 0 && confo.rconfCount == 0) return i == 0 ? STEP_DONE : STEP_REJECTED;
  if (confo.tconfCount == 0) {
    const RCONF &entry = confo.rconf[0];
    if (i >= entry.count || (i > 0 && entry.list[i - 1].penalty < entry.list[i].penalty)) return STEP_REJECTED;
    const PTRN &p = entry.list[i];
    int16_t ring = entry.ring;
    int n = rings.size[ring];
    for (int k = 0; k < n; k++) {
      BOND *h = rings.bonds[ring][k];
      ATOM *from = h->from;
      from->flags &= static_cast<uint16_t>(~ATOM_MIRRORED);
      if (Bit(p.mask, k)) from->flags |= ATOM_MIRRORED;
      TORS &t = tor[h->torsion];
      t.value = static_cast<int16_t>(ModelValue(entry, n, p, k, 0) +
                                     RingPhaseCorrection(rings, ring, static_cast<int16_t>(k), Bit(p.mask, k),
                                                         Bit(p.mask, (k + 1) % n)));
      t.mul = 1;
    }
    return STEP_DONE;
  }
  const TCONF &entry = confo.tconf[0];
  if (i >= entry.count || (i > 0 && entry.list[i - 1].cls < entry.list[i].cls)) return STEP_REJECTED;
  const TOPAT &q = entry.list[i];
  TORS &t = tor[entry.torsion];
  t.value = q.angle;
  t.mul = 1;
  ATOM *ends[2] = {t.bond->from, t.bond->to};
  for (int e = 0; e < 2; e++) {
    ends[e]->flags &= static_cast<uint16_t>(~ATOM_MIRRORED);
    if (q.flags & (1 << e)) ends[e]->flags |= ATOM_MIRRORED;
  }
  return STEP_DONE;
}

StepResult PlaceAtoms(FRAG &frag, TORS *tor)
{
  for (int i = 0; i < frag.atomCount; i++) frag.atoms[i]->flags &= static_cast<uint16_t>(~ATOM_PLACED);
  struct Entry {
    ATOM *atom, *parent;
  };
  Entry queue[kPlacementQueue];
  int tail = 0;
  ATOM *first = frag.atoms[0];
  first->x = first->y = first->z = 0.0;
  first->flags |= ATOM_PLACED;
  for (BOND *h = first->firstBond; h != nullptr; h = h->next) {
    Place(h->to, first, h);
    if (h->to->polyhedron != 0 && tail < kPlacementQueue) queue[tail++] = {h->to, first};
  }
  for (int head = 0; head < tail; head++) {
    ATOM *c = queue[head].atom, *p = queue[head].parent;
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (p->polyhedron != 0) {
      BOND *h = fibond(p, c);
      if (h == nullptr || h->torsion < 0 || plazir(h, tor, m) != 0) return ReportDriverError(DRIVER_PLAZIR);
    }
    for (BOND *g = c->firstBond; g != nullptr; g = g->next) {
      mvec33(m, g->direction, g->direction);
      ATOM *t = g->to;
      if ((t->flags & ATOM_PLACED) && t->polyhedron != 0) continue;
      bool wasPlaced = (t->flags & ATOM_PLACED) != 0;
      Place(t, c, g);
      // Each atom is queued once (the queue holds at most every atom).
      if (t->polyhedron != 0 && t != p && !wasPlaced && tail < kPlacementQueue) queue[tail++] = {t, c};
    }
  }
  return STEP_DONE;
}

StepResult BuildConformation(FRAG &frag, RINGS &rings, TORS *tor, double contact, ClosePair *crowded,
                             const std::vector<int16_t> *kept)
{
  std::vector<int16_t> values;
  if (kept != nullptr)
    for (int16_t t : *kept) values.push_back(tor[t].value);
  verbug(frag, tor);
  if (kept != nullptr)
    for (size_t k = 0; k < kept->size(); k++) tor[(*kept)[k]].value = values[k];
  CloseModelledRings(rings, tor);
  StepResult status = ringop(frag, rings, tor);
  if (status != STEP_DONE) return status;
  // Closing small rings that share single bonds with a ring that has models
  // may have opened that ring again.
  CloseModelledRings(rings, tor, true);
  if (PlaceAtoms(frag, tor) != STEP_DONE) return STEP_REPORTED;
  return uelapp(frag, rings, tor, contact, crowded);
}

namespace {

// Failed builds tolerated beyond the conformations wanted: the next
// ensembles often differ where the failed one crowded atoms together. The
// taxanes' first 20 to 30 builds keep two heavy atoms of their cage and
// ester groups closer than the final control allows.
constexpr int kExtraFailedBuilds = 30;

// Builds the coordinates of the current ensemble; the local directions are
// kept for the next one (an inverted atom's polyhedron is mirrored through
// its centre for this one). Errors are held back in `failure`.
StepResult BuildEnsemble(FRAG &frag, RINGS &rings, TORS *tor, double contact, const std::vector<int16_t> &kept,
                         std::string &failure, ClosePair &crowded)
{
  // Owned, so that memory running out in the build (a container that cannot
  // grow) does not leak it.
  std::unique_ptr<double, void (*)(void *)> owned(MallocArray<double>(frag.halfEdgeCount * 3), FREE);
  double *backup = owned.get();
  if (backup == nullptr) return ReportDriverError(DRIVER_BACKUP);
  for (int a = 0; a < frag.atomCount; a++)
    for (BOND *h = frag.atoms[a]->firstBond; h != nullptr; h = h->next) {
      std::copy(h->direction, h->direction + 3, backup + 3 * h->halfEdge);
      if (h->from->flags & ATOM_MIRRORED)
        for (double &c : h->direction) c = -c;
    }
  StepResult status;
  {
    ErrorHold hold;
    status = BuildConformation(frag, rings, tor, contact, &crowded, &kept);
    if (status != STEP_DONE) failure = hold.Text();
  }
  for (int a = 0; a < frag.atomCount; a++)
    for (BOND *h = frag.atoms[a]->firstBond; h != nullptr; h = h->next)
      std::copy(backup + 3 * h->halfEdge, backup + 3 * h->halfEdge + 3, h->direction);
  return status;
}

// The DISTANCE and TORSION restrictions of the fragment hold on the built
// coordinates. The generator checks them on the torsions it chooses; the
// corrections of the torsions and the relaxation of contacts may still
// move a restricted distance or torsion out of its limits.
void Difference(const ATOM *a, const ATOM *b, double out[3])
{
  out[0] = a->x - b->x, out[1] = a->y - b->y, out[2] = a->z - b->z;
}

bool RestrictionsKept(const FRAG &frag, const TORS *tor)
{
  auto gap = [](const ATOM *a, const ATOM *b) {
    double d[3];
    Difference(a, b, d);
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  };
  for (int k = 0; k < frag.distanceCount; k++) {
    const DIZ &path = frag.diz[k];
    double d = gap(path.bon[0]->from, path.bon[path.length - 1]->to);
    if (d < path.min * 0.01 || d > path.max * 0.01) return false;
  }
  for (int t = 0; t < frag.torsionCount; t++) {
    int32_t span = tor[t].windowMax - tor[t].windowMin;
    if (span == kTurn) continue;  // not restricted
    if (span < 0) span += kTurn;
    if (PositiveAngle(BuiltDihedral(tor[t].bond) - tor[t].windowMin) > span) return false;
  }
  return true;
}

}  // namespace

StepResult cstruc(IoJob &job, FRAG &frag, RINGS &rings, TORS *tor, CONFO &confo)
{
  const OptionRecord &opt = job.options;
  // An ensemble that can differ from one taken before only in hydrogen
  // positions is passed over unbuilt; a built conformation within
  // kDistinctRmsd of a written one (symmetry considered), or whose
  // coordinates leave a DISTANCE or TORSION restriction, is not written.
  // Passing over more than LIMIT of them per conformation wanted ends the
  // search like the effort limit of the generator. An ensemble whose
  // coordinates fail the final distance control is not written either;
  // after more than CONFORM + kExtraFailedBuilds such failures, or when the
  // generator is exhausted before anything was written, the distance error
  // is reported. An ensemble that repeats the torsions along the path
  // between two atoms a failed one left too close is passed over unbuilt.
  DistinctConformations distinct(frag, tor);
  const std::vector<int16_t> stereoBonds = StereoDoubleBonds(frag, rings, tor);
  CrowdedEnsembles crowded;
  std::vector<int16_t> values(static_cast<size_t>(frag.torsionCount));
  // The models of a large ring are closed and eased of crowding as they
  // are: the torsion correction leaves their torsions alone.
  std::vector<int16_t> kept;
  for (int e = 0; e < confo.rconfCount; e++)
    if (confo.rconf[e].models != nullptr)
      for (int k = 0; k < rings.size[confo.rconf[e].ring]; k++) kept.push_back(rings.bonds[confo.rconf[e].ring][k]->torsion);
  const TorsionListClasses classes(tor, frag.torsionCount);
  int64_t passedOver = 0;
  // The generator's effort (LIMIT, more for a large tree) counts from the
  // last conformation written or build that failed: ensembles passed over
  // unbuilt share it, so that ensembles repeating a crowding cannot run on
  // without bound.
  const int32_t limit = EffortLimit(opt.limit, confo);
  const KnownFailure repeats = [&crowded](const TORS *t) { return crowded.Repeats(t); };
  int32_t spent = 0, used = 0;
  int16_t written = 0, failed = 0;
  int16_t wanted = std::max<int16_t>(opt.conform, 1);
  int64_t passLimit = static_cast<int64_t>(opt.limit) * wanted;
  std::string failure, configurationFailure;
  auto stop = [&](int32_t ensembles) -> StepResult {
    if (written > 0) {
      ShowWarning(Format("Warning: only %hd conformation(s) found", written).c_str());
      return STEP_DONE;
    }
    // A double bond that no build kept is the cause to report, before the
    // crowding of the builds that tried to keep it.
    if (!configurationFailure.empty()) {
      ShowError(configurationFailure.c_str());
      return STEP_DISTANCE_ERROR;
    }
    if (!failure.empty()) {
      ShowError(failure.c_str());
      return STEP_DISTANCE_ERROR;
    }
    SetDetail("\nCreated %hd torsion ensemble(s)", static_cast<int16_t>(std::min<int32_t>(ensembles, INT16_MAX)));
    return ReportDriverError(DRIVER_NONE_FOUND);
  };
  // Ensembles taken; passed-over ones can outnumber a 16-bit count (the
  // fixed path ends within its candidate list).
  for (int32_t i = 0;; i++) {
    StepResult status = confo.nodeCount == 0
                            ? FixedConformation(static_cast<int16_t>(std::min<int32_t>(i, INT16_MAX)), confo, rings, tor)
                            : nxtcon(frag, rings, tor, confo, limit - spent, repeats, &used);
    spent += used;
    if (status == STEP_REPORTED) return STEP_REPORTED;
    if (status == STEP_REJECTED) return stop(i);
    for (int t = 0; t < frag.torsionCount; t++) {
      if (tor[t].mul < 1) return ReportDriverError(DRIVER_MUL);
      tor[t].value = static_cast<int16_t>(tor[t].value / tor[t].mul);
    }
    if (crowded.Repeats(tor) || distinct.SeenEnsemble(tor)) {
      if (++passedOver > passLimit) return ReportGeneratorError(GENERATOR_EFFORT);
      continue;
    }
    for (int t = 0; t < frag.torsionCount; t++) values[static_cast<size_t>(t)] = tor[t].value;
    std::string error;
    ClosePair pair{-1, -1};
    status = BuildEnsemble(frag, rings, tor, opt.contact, kept, error, pair);
    if (status == STEP_DISTANCE_ERROR) {
      if (pair.first >= 0) {
        crowded.Remember(frag, rings, values, pair);
        if (confo.nodeCount > 0) DropKnownFailures(frag, rings, tor, confo, repeats);
      }
      failure = error;
      if (++failed > wanted + kExtraFailedBuilds) return stop(i + 1);
      spent = 0;
      continue;
    }
    if (status != STEP_DONE) {
      if (!error.empty()) ShowError(error.c_str());
      return status;
    }
    // A double bond built as the other isomer fails like a build that
    // crowds atoms: the next ensemble is tried, and when none keeps it the
    // fragment is refused with the message, never written as the other
    // isomer.
    int16_t lost = DoubleBondConfigurationLost(tor, stereoBonds);
    if (lost >= 0) {
      {
        ErrorHold hold;
        const BOND *h = tor[lost].bond;
        SetDetail("\nOccurred at bond: %hd-%hd", h->from->outNumber, h->to->outNumber);
        ReportDriverError(DRIVER_CONFIGURATION);
        configurationFailure = hold.Text();
      }
      if (++failed > wanted + kExtraFailedBuilds) return stop(i + 1);
      spent = 0;
      continue;
    }
    if (!RestrictionsKept(frag, tor) || distinct.Duplicate()) {
      if (++passedOver > passLimit) return ReportGeneratorError(GENERATOR_EFFORT);
      continue;
    }
    SetConformationSuffix(job.mol, written, opt.conform);
    if (ausgab(job, &classes, written) != STEP_DONE) return STEP_REPORTED;
    written++;
    spent = 0;
    // After the first conformation the tree keeps its choice (the root's
    // entry just released); the fixed path has no root node.
    if (written == 1 && confo.nodeCount > 0)
      BindTree(confo, static_cast<int16_t>(confo.horn[confo.nodeCount - 1].released - 1));
    if (written >= wanted) return STEP_DONE;
  }
}

}  // namespace tavrel
