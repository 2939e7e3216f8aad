// Macrocyclic drugs and natural products (tests/data/macrocycles: macrolides
// with their sugars, macrolides fused with a pyran and a piperidine, a
// cyclic undecapeptide, a glycopeptide aglycone of three fused macrocycles,
// an ansamycin, a polyene, kinase inhibitors), drawn in 2D with wedges by
// RDKit, with the MMFF94 minimum of each. Every written molecule is checked
// directly: bond lengths as the end radii give them (the rings closed), the
// configuration of every drawn centre and double bond, the angles between
// heavy atoms against the force field's, contacts; with CONFORM=10, that
// the conformations are distinct after superposition and keep their heavy
// atoms apart. A whole batch of the
// panel loses no molecule it can build and names the one it cannot.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "BuilderTestUtil.h"

using namespace tavrel;
using namespace tavrel_test;

namespace {

// The largest eigenvalue of a symmetric 4 x 4 matrix (Jacobi rotations).
double LargestEigenvalue(std::array<double, 16> a)
{
  for (int sweep = 0; sweep < 50; sweep++) {
    double off = 0.0;
    for (int p = 0; p < 4; p++)
      for (int q = p + 1; q < 4; q++) off += a[4 * p + q] * a[4 * p + q];
    if (off < 1e-22) break;
    for (int p = 0; p < 4; p++)
      for (int q = p + 1; q < 4; q++) {
        double apq = a[4 * p + q];
        if (std::fabs(apq) < 1e-300) continue;
        double theta = (a[4 * q + q] - a[4 * p + p]) / (2.0 * apq);
        double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int k = 0; k < 4; k++) {
          double akp = a[4 * k + p], akq = a[4 * k + q];
          a[4 * k + p] = c * akp - s * akq;
          a[4 * k + q] = s * akp + c * akq;
        }
        for (int k = 0; k < 4; k++) {
          double apk = a[4 * p + k], aqk = a[4 * q + k];
          a[4 * p + k] = c * apk - s * aqk;
          a[4 * q + k] = s * apk + c * aqk;
        }
      }
  }
  return std::max({a[0], a[5], a[10], a[15]});
}

// RMSD of two point sets after the best superposition (quaternion method:
// the largest eigenvalue of the key matrix of the centred sets).
double SuperposedDistance(const std::vector<Point> &x, const std::vector<Point> &y)
{
  size_t n = x.size();
  Point cx{0, 0, 0}, cy{0, 0, 0};
  for (size_t i = 0; i < n; i++) {
    cx = {cx.x + x[i].x / n, cx.y + x[i].y / n, cx.z + x[i].z / n};
    cy = {cy.x + y[i].x / n, cy.y + y[i].y / n, cy.z + y[i].z / n};
  }
  double s[3][3] = {}, squares = 0.0;
  for (size_t i = 0; i < n; i++) {
    Point a = Minus(x[i], cx), b = Minus(y[i], cy);
    double u[3] = {a.x, a.y, a.z}, w[3] = {b.x, b.y, b.z};
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) s[r][c] += u[r] * w[c];
    squares += DotP(a, a) + DotP(b, b);
  }
  std::array<double, 16> k = {
      s[0][0] + s[1][1] + s[2][2], s[1][2] - s[2][1], s[2][0] - s[0][2], s[0][1] - s[1][0],
      s[1][2] - s[2][1], s[0][0] - s[1][1] - s[2][2], s[0][1] + s[1][0], s[2][0] + s[0][2],
      s[2][0] - s[0][2], s[0][1] + s[1][0], -s[0][0] + s[1][1] - s[2][2], s[1][2] + s[2][1],
      s[0][1] - s[1][0], s[2][0] + s[0][2], s[1][2] + s[2][1], -s[0][0] - s[1][1] + s[2][2]};
  return std::sqrt(std::max(0.0, (squares - 2.0 * LargestEigenvalue(k)) / static_cast<double>(n)));
}

class MacrocyclePanelTest : public BuilderTest {
 protected:
  void SetUp() override
  {
    BuilderTest::SetUp();
    entries_ = SplitEntries(ReadFile(DataPath("../macrocycles/macrocycles_2d.sdf")));
    reference_ = ReadRecords(ReadFile(DataPath("../macrocycles/macrocycles_mmff.sdf")));
    ASSERT_EQ(entries_.size(), reference_.size());
    ASSERT_EQ(entries_.size(), 17u);
  }

  // The conformations of entry e, or none when it cannot be built.
  std::vector<WrittenMolecule> Build(size_t e, int conform)
  {
    if (!LoadMolfile(entries_[e]) || Prepare() != 0) return {};
    int16_t status;
    std::vector<WrittenMolecule> out = Conformations(conform, status);
    return status == 0 ? out : std::vector<WrittenMolecule>{};
  }

  std::vector<std::string> entries_;
  std::vector<WrittenMolecule> reference_;
};

// The heavy atoms of a written record (the drawn ones come first).
std::vector<Point> Heavy(const WrittenMolecule &m, size_t heavy)
{
  return std::vector<Point>(m.atoms.begin(), m.atoms.begin() + static_cast<std::ptrdiff_t>(heavy));
}

TEST_F(MacrocyclePanelTest, MacrocyclesAreBuiltAsDrawn)
{
  StereoTally stereo;
  int written = 0;
  std::vector<std::string> coarse;  // molecules short of the goal below
  for (size_t e = 0; e < entries_.size(); e++) {
    WrittenMolecule drawn = ReadRecords(entries_[e])[0];
    const WrittenMolecule &mmff = reference_[e];
    SCOPED_TRACE(drawn.name);
    ASSERT_EQ(mmff.name, drawn.name);
    std::vector<WrittenMolecule> out = Build(e, 1);
    if (out.empty()) {
      delabo(mol);
      continue;
    }
    written++;
    const WrittenMolecule &built = out[0];
    // Every bond of the length its ends give it: every ring closed.
    ASSERT_NO_FATAL_FAILURE(ExpectBondLengths(built, WrittenAtoms(mol), 0.05));
    // Angles between heavy atoms against the force field's: half within
    // 3.5 degrees, 85 in a hundred within 10, none beyond 25.
    std::vector<double> off;
    for (size_t c = 0; c < mmff.atoms.size(); c++) {
      const std::vector<int> &n = mmff.neighbours[c];
      for (size_t x = 0; x < n.size(); x++)
        for (size_t y = x + 1; y < n.size(); y++) {
          size_t i = static_cast<size_t>(n[x]), j = static_cast<size_t>(n[y]);
          off.push_back(std::fabs(AngleDegrees(built.atoms[i], built.atoms[c], built.atoms[j]) -
                                  AngleDegrees(mmff.atoms[i], mmff.atoms[c], mmff.atoms[j])));
        }
    }
    std::sort(off.begin(), off.end());
    if (off[off.size() / 2] > 3.5) coarse.push_back(drawn.name);
    EXPECT_LE(off[off.size() * 17 / 20], 10.0);
    EXPECT_LE(off.back(), 25.0);
    // No atoms more than three bonds apart closer than the contact distance,
    // no heavy atoms closer than 2.3 Angstrom, nor three bonds apart closer
    // than 2.0.
    EXPECT_GE(ClosestDistantPair(built), 1.5 - 1e-3);
    EXPECT_GE(ClosestDistantHeavyPair(built), 2.3 - 1e-3);
    EXPECT_GE(ClosestHeavyPair(built), 2.0);
    CompareStereo(drawn, built, stereo);
    delabo(mol);
  }
  for (const std::string &miss : stereo.missed) ADD_FAILURE() << miss;
  // No molecule has half its angles off by more than 3.5 degrees (epothilone
  // B did while the ring angles of its E double bond were those of Z rings).
  EXPECT_EQ(coarse, std::vector<std::string>{});
  EXPECT_GE(written, 17);
  EXPECT_GE(stereo.centres, 180);
  EXPECT_GE(stereo.doubles, 20);
}

// Ten conformations of each, distinct: no two closer than 0.1 Angstrom
// heavy-atom RMSD after superposition (without the molecule's symmetry,
// which can only bring them closer); in none two heavy atoms more than
// three bonds apart closer than 2.3 Angstrom.
TEST_F(MacrocyclePanelTest, TenConformationsAreDistinct)
{
  int full = 0, written = 0;
  for (size_t e = 0; e < entries_.size(); e++) {
    WrittenMolecule drawn = ReadRecords(entries_[e])[0];
    SCOPED_TRACE(drawn.name);
    std::vector<WrittenMolecule> out = Build(e, 10);
    delabo(mol);
    if (out.empty()) continue;
    written++;
    EXPECT_EQ(out.size(), 10u);
    full += out.size() == 10;
    size_t heavy = drawn.atoms.size();
    for (const WrittenMolecule &m : out) EXPECT_GE(ClosestDistantHeavyPair(m), 2.3 - 1e-3);
    for (size_t i = 0; i < out.size(); i++)
      for (size_t j = 0; j < i; j++)
        EXPECT_GE(SuperposedDistance(Heavy(out[i], heavy), Heavy(out[j], heavy)), 0.1) << j + 1 << " and " << i + 1;
  }
  EXPECT_EQ(written, 17);
  EXPECT_EQ(full, 17);
}

// The whole panel as one batch through the console program: every molecule
// that is not written is reported with its entry number and title, and the
// others are written in their order.
TEST_F(MacrocyclePanelTest, ABatchWritesEveryMoleculeItCanBuild)
{
  std::string panel;
  for (const std::string &e : entries_) panel += e;
  WriteFile("in.sdf", panel);
  WriteFile("job.opt", "INPUT(MOLFILE)=in.sdf\nOUTPUT(V2000)=out.sdf\nHFILL=ON\nEXECUTE\n");
  int status = std::system((std::string(TAVREL_CONSOLE) + " job.opt 2>stderr.txt >/dev/null </dev/null").c_str());
  std::vector<WrittenMolecule> out = ReadRecords(ReadFile("out.sdf"));
  std::string reports = ReadFile("stderr.txt");
  std::set<std::string> titles;
  for (const WrittenMolecule &m : out) titles.insert(m.name);
  size_t next = 0;
  for (size_t e = 0; e < entries_.size(); e++) {
    std::string name = ReadRecords(entries_[e])[0].name;
    if (titles.count(name) != 0) {
      ASSERT_LT(next, out.size());
      EXPECT_EQ(out[next++].name, name);
    } else {
      std::string entry = "Entry " + std::to_string(e + 1) + " (" + name + "): Error";
      EXPECT_NE(reports.find(entry), std::string::npos) << name << " is neither written nor reported";
    }
  }
  EXPECT_EQ(next, out.size());
  EXPECT_EQ(out.size(), 17u);
  // An entry left out makes the exit code 1 (an error was reported).
  EXPECT_NE(status, -1);
}

}  // namespace
