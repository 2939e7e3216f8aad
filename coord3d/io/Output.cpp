// Output dispatch: opens the output file on the first write of a run, hands
// the current fragment to the writer of the output type and counts the
// molecules written. Also the rules shared by the writers: which atoms and
// bonds are written, and the orientation applied before writing.
#include "Output.h"

#include <cerrno>
#include <cmath>

#include "Elements.h"
#include "Reporter.h"
#include "StepResult.h"

namespace tavrel {

namespace {
const char *const kOutputMessages[] = {
    "Can't open output file.",
    "Internal error during numbering.",
    "Molecular co-ordinates too large.",
    "Structure too large for a BRCT record (max. 255 atoms, ring closures and hydrogens).",
    "Registry number too large (max. 4294967295).",
    "Can't write output file.",
};

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A BRCT file gets its file header only when it is new or empty.
bool IsNewFile(const char *path)
{
  FILE *probe = std::fopen(path, "rb");
  if (probe == nullptr) return true;
  bool empty = std::getc(probe) == EOF;
  std::fclose(probe);
  return empty;
}

// The output can take nothing more: the failure is said once, naming the
// file, and the run stops.
StepResult OutputFailed(IoJob &job, OutputMessage code, int error)
{
  job.outputFailed = true;
  NameFile(job.options.output, error);
  ReportOutputError(code);
  return STEP_REPORTED;
}
}  // namespace

void SetConformationSuffix(MOLECULE &mol, int16_t i, int16_t conform)
{
  mol.suffix[0] = '\0';
  if (conform >= 2)
    std::snprintf(mol.suffix, sizeof mol.suffix, "  # %hd/%hd", static_cast<int16_t>(i + 1), conform);
}

std::string RecordTitle(const MOLECULE &mol, size_t limit)
{
  std::string title = mol.rid;
  const std::string suffix = mol.suffix;
  const size_t room = limit > suffix.size() ? limit - suffix.size() : 0;
  if (title.size() > room) title.resize(room);
  return (title + suffix).substr(0, limit);
}

void ReportOutputError(int16_t code) { ReportModule("Error in molecule output: %s", kOutputMessages[code]); }

bool IsWrittenAtom(const ATOM *a, const OptionRecord &opt)
{
  if (!(a->flags & ATOM_IN_FRAGMENT)) return false;
  return opt.hfill ? a->element != kPseudoAtom : a->outNumber != 0;
}

bool IsWrittenBond(const BOND *h, const OptionRecord &opt)
{
  if (h->order == 0) return false;
  return opt.hfill ? h->to->element != kPseudoAtom : h->to->outNumber != 0;
}

int16_t CollectWrittenAtoms(const MOLECULE &mol, const OptionRecord &opt, ATOM **atoms)
{
  int16_t n = 0;
  for (ATOM *a = mol.firstAtom; a != nullptr && n < kMaxFragmentAtoms; a = a->next)
    if (IsWrittenAtom(a, opt)) atoms[n++] = a;
  return n;
}

void OrientForOutput(ATOM **atoms, int16_t n)
{
  if (n < 1) return;
  double mean[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < n; i++) {
    mean[0] += atoms[i]->x;
    mean[1] += atoms[i]->y;
    mean[2] += atoms[i]->z;
  }
  for (int i = 0; i < n; i++) {
    atoms[i]->x -= mean[0] / n;
    atoms[i]->y -= mean[1] / n;
    atoms[i]->z -= mean[2] / n;
  }
  if (n < 3) return;
  double u[3] = {0.0, 0.0, 0.0};
  double best = 0.0;
  for (int i = 0; i < n; i++) {
    double r[3] = {atoms[i]->x, atoms[i]->y, atoms[i]->z};
    double d = Dot(r, r);
    if (d > best) {
      best = d;
      u[0] = r[0], u[1] = r[1], u[2] = r[2];
    }
  }
  if (best <= 0.0) return;
  double length = std::sqrt(best);
  u[0] /= length, u[1] /= length, u[2] /= length;
  double v[3] = {0.0, 0.0, 0.0};
  best = 0.0;
  for (int i = 0; i < n; i++) {
    double r[3] = {atoms[i]->x, atoms[i]->y, atoms[i]->z};
    double ru = Dot(r, u);
    double w[3] = {r[0] - ru * u[0], r[1] - ru * u[1], r[2] - ru * u[2]};
    double d = Dot(w, w);
    if (d > best) {
      best = d;
      v[0] = w[0], v[1] = w[1], v[2] = w[2];
    }
  }
  if (best <= 1e-10) return;
  length = std::sqrt(best);
  v[0] /= length, v[1] /= length, v[2] /= length;
  double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  for (int i = 0; i < n; i++) {
    double r[3] = {atoms[i]->x, atoms[i]->y, atoms[i]->z};
    atoms[i]->x = Dot(u, r);
    atoms[i]->y = Dot(v, r);
    atoms[i]->z = Dot(w, r);
  }
}

StepResult ausgab(IoJob &job, const TorsionClasses *torsions, int16_t conformation)
{
  const OptionRecord &opt = job.options;
  MOLECULE &mol = job.mol;
  if (job.outputFailed) return STEP_REPORTED;  // said once already
  bool newFile = false;
  if (job.outFPtr == nullptr) {
    if (opt.outType == OUTPUT_BRCT) {
      newFile = IsNewFile(opt.output);
      job.outFPtr = std::fopen(opt.output, "ab");
    } else {
      job.outFPtr = std::fopen(opt.output, "w");
    }
    if (job.outFPtr == nullptr) return OutputFailed(job, OUTPUT_CANNOT_OPEN, errno);
  }
  FILE *out = job.outFPtr;
  StepResult status = STEP_DONE;
  switch (opt.outType) {
    case OUTPUT_CTX:
      status = WriteCtx(out, mol, opt);
      break;
    case OUTPUT_ROSDAL:
    case OUTPUT_VELDRAN:
      status = WriteRosdal(out, mol, opt, conformation);
      break;
    case OUTPUT_SYBYL:
      status = WriteSybylMol(out, mol, opt, torsions);
      break;
    case OUTPUT_MOLFILE:
    case OUTPUT_V2000:
    case OUTPUT_RASMOL:
      status = WriteMolfile(out, mol, opt);
      break;
    case OUTPUT_BRCT:
      status = WriteBrct(out, mol, opt, newFile);
      break;
    default:
      break;
  }
  // Each molecule goes to the file at once, so a full disk is met at the
  // molecule it cuts, not when the run ends.
  errno = 0;
  if (std::fflush(out) != 0 || std::ferror(out)) return OutputFailed(job, OUTPUT_CANNOT_WRITE, errno);
  if (status == STEP_DONE) job.fragAndConf++;
  return status;
}

StepResult CloseOutput(IoJob &job)
{
  if (job.outFPtr == nullptr) return STEP_DONE;
  bool failed = std::ferror(job.outFPtr) != 0;
  errno = 0;
  failed = std::fclose(job.outFPtr) != 0 || failed;
  job.outFPtr = nullptr;
  if (failed && !job.outputFailed) return OutputFailed(job, OUTPUT_CANNOT_WRITE, errno);
  return failed ? STEP_REPORTED : STEP_DONE;
}

}  // namespace tavrel
