// The fixed tables of the model builder against their published rows and
// stated offsets: ideal directions, end radii, the double-bond table, the
// ring model table rtab, and the eclipsed and gauche correction tables.
#include <cmath>
#include <set>

#include "BondLengths.h"
#include "RingModels.h"
#include "TavrelTestUtil.h"
#include "TorsionCorrection.h"
#include "TorsionWeights.h"

using namespace tavrel;

namespace {

double AngleDegrees(const double *u, const double *v)
{
  return std::acos(u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) * 180.0 / M_PI;
}

TEST(BuilderTables, IdealDirectionsAreUnitVectorsOfTheirPolyhedra)
{
  for (const auto &d : kIdealDirections) EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.0, 1e-6);
  for (int i = 0; i < 4; i++)
    for (int j = i + 1; j < 4; j++) EXPECT_NEAR(AngleDegrees(kIdealDirections[i], kIdealDirections[j]), 109.47, 0.01);
  EXPECT_NEAR(AngleDegrees(kIdealDirections[4], kIdealDirections[5]), 120.0, 0.01);
  EXPECT_NEAR(AngleDegrees(kIdealDirections[5], kIdealDirections[6]), 120.0, 0.01);
  EXPECT_NEAR(AngleDegrees(kIdealDirections[7], kIdealDirections[9]), 90.0, 0.01);   // axial to equatorial
  EXPECT_NEAR(AngleDegrees(kIdealDirections[10], kIdealDirections[11]), 120.0, 0.01);
  EXPECT_NEAR(AngleDegrees(kIdealDirections[12], kIdealDirections[13]), 180.0, 0.01);
  // Rows as published: code 603 and the second trigonal half-edge.
  EXPECT_EQ(kIdealDirections[2][1], 0.8164965);
  EXPECT_EQ(kIdealDirections[2][2], -0.5773502);
  EXPECT_EQ(kIdealDirections[5][0], -0.5);
  EXPECT_EQ(kIdealDirections[5][1], 0.8660254);
  EXPECT_EQ(kIdealDirections[14][1], 1.0);
}

TEST(BuilderTables, EndRadiiRows)
{
  struct Row {
    int element;
    uint16_t r[6];
  };
  const Row published[] = {
      {6, {7700, 7400, 6900, 6700, 6400, 6000}},
      {7, {7000, 6500, 6000, 6200, 5800, 5500}},
      {16, {10400, 10400, 10400, 8700, 8700, 7700}},
      {5, {8200, 8200, 8200, 7500, 7500, 7500}},
  };
  const int order[12] = {6, 1, 7, 8, 9, 17, 35, 53, 16, 15, 14, 5};  // the search order
  for (int k = 0; k < 12; k++) EXPECT_EQ(kEndRadii[k].element, order[k]);
  for (const Row &row : published)
    for (const EndRadii &e : kEndRadii) {
      if (e.element != row.element) continue;
      for (int k = 0; k < 6; k++) EXPECT_EQ(e.r[k], row.r[k]) << "element " << row.element << " r" << k + 1;
    }
}

TEST(BuilderTables, DoubleBondTable)
{
  const int16_t expected[4][4] = {{1800, 0, 900, -900}, {0, 1800, -900, 900}, {900, -900, 0, 1800}, {-900, 900, 1800, 0}};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      EXPECT_EQ(kDoubleBondTable[i][j], expected[i][j]);
      EXPECT_EQ(kDoubleBondTable[i][j], kDoubleBondTable[j][i]);  // symmetric in the two ends
    }
}

// Every list of rtab: its models, offsets and rotations.
struct Model {
  int offset, rotations;
  std::vector<int> ideal, lower, upper;
};

std::vector<Model> Models(int n)
{
  std::vector<Model> models;
  const int16_t *list = rtab[n - 3];
  for (int offset = 0; list[offset] != 0; offset += 3 * n + 1) {
    Model m{offset, list[offset], {}, {}, {}};
    for (int k = 0; k < n; k++) {
      m.ideal.push_back(list[offset + 1 + k]);
      m.lower.push_back(list[offset + 1 + n + k]);
      m.upper.push_back(list[offset + 1 + 2 * n + k]);
    }
    models.push_back(m);
  }
  return models;
}

TEST(BuilderTables, RingModelListsEndWhereStated)
{
  const int ends[6] = {10, 26, 48, 190, 286, 475};
  const int counts[6] = {1, 2, 3, 10, 13, 19};
  int total = 0;
  for (int n = 3; n <= 8; n++) {
    std::vector<Model> models = Models(n);
    int end = models.back().offset + 3 * n + 1;
    EXPECT_EQ(end, ends[n - 3]) << "size " << n;
    EXPECT_EQ(RingModelListLength(n), end + 1);
    EXPECT_EQ(static_cast<int>(models.size()), counts[n - 3]);
    total += static_cast<int>(models.size());
    // The last model is the planar one with a single rotation.
    const Model &planar = models.back();
    EXPECT_EQ(planar.rotations, 1);
    for (int v : planar.ideal) EXPECT_EQ(v, 0);
    for (const Model &m : models)
      for (int k = 0; k < n; k++) {
        EXPECT_LE(m.lower[k], m.upper[k]) << "size " << n << " offset " << m.offset << " position " << k;
        // Every ideal torsion lies inside its bounds.
        EXPECT_LE(m.lower[k], m.ideal[k]);
        EXPECT_LE(m.ideal[k], m.upper[k]);
      }
  }
  EXPECT_EQ(total, 48);
}

// Of the eight-membered rings' models only (E)-cyclooctene's and its mirror
// image hold a torsion within 45 degrees of trans, where a ring double bond
// may stand twisted.
TEST(BuilderTables, OnlyTheTransCycloocteneModelsHoldATransBond)
{
  std::vector<int> trans;
  const std::vector<Model> models = Models(8);
  for (const Model &m : models)
    for (int v : m.ideal)
      if (std::abs(v) >= 1350) {
        trans.push_back(m.offset);
        break;
      }
  ASSERT_EQ(trans, (std::vector<int>{400, 425}));
  for (int k = 0; k < 8; k++) {
    EXPECT_EQ(models[17].ideal[k], -models[16].ideal[k]);
    EXPECT_EQ(models[17].lower[k], -models[16].upper[k]);
  }
}

TEST(BuilderTables, SixRingModels)
{
  std::vector<Model> models = Models(6);
  int placements = 0;
  for (const Model &m : models) placements += m.rotations;
  EXPECT_EQ(placements, 39);  // 2 + 3 + 3 + 6 + 6 + 3 + 3 + 6 + 6 + 1
  // The chair, and the twist boat at offset 57 with its partner at 76,
  // which mirrors it but for the upper bound 150 at position 1.
  EXPECT_EQ(models[0].ideal, (std::vector<int>{600, -600, 600, -600, 600, -600}));
  EXPECT_EQ(models[3].offset, 57);
  EXPECT_EQ(models[4].offset, 76);
  for (int k = 0; k < 6; k++) {
    EXPECT_EQ(models[4].ideal[k], -models[3].ideal[k]);
    EXPECT_EQ(models[4].lower[k], -models[3].upper[k]);
    if (k != 1) {
      EXPECT_EQ(models[4].upper[k], -models[3].lower[k]);
    }
  }
  EXPECT_EQ(models[4].upper[1], 150);
  EXPECT_EQ(models[3].lower[1], 150);
}

TEST(BuilderTables, RingModelSampleRows)
{
  EXPECT_EQ(Models(4)[0].ideal, (std::vector<int>{150, -150, 150, -150}));
  EXPECT_EQ(Models(5)[1].lower, (std::vector<int>{-250, 100, -620, 200, -590}));
  EXPECT_EQ(Models(7)[4].ideal, (std::vector<int>{300, 400, -1000, 800, -450, 800, -1050}));
  EXPECT_EQ(Models(8)[10].upper, (std::vector<int>{100, -150, 1300, -850, 750, -850, 1300, -150}));
  EXPECT_EQ(Models(8)[16].offset, 400);
  // Placing a model with rotation v gives ring position k its value v + k.
  EXPECT_EQ(RingModelValue(5, 0, 2, 0, 0), 300);
  EXPECT_EQ(RingModelValue(5, 0, 2, 0, 2), 620);
  EXPECT_EQ(RingModelValue(5, 0, 2, 4, 2), -100);
  EXPECT_EQ(RingModelValue(6, 76, 5, 2, 2), 150);
}

TEST(BuilderTables, EclipsedCorrectionRows)
{
  // Row = base + W + 3 Z + 9, 18, 36 for torsions of type above 2.
  EXPECT_EQ(kEclipsedCorrections[0][0], 10);
  EXPECT_EQ(kEclipsedCorrections[8][2], 20);
  EXPECT_EQ(kEclipsedCorrections[9 + 8][1], 25);       // first restricted, W2 Z2
  EXPECT_EQ(kEclipsedCorrections[27 + 0][2], 30);      // first and second, W0 Z0
  EXPECT_EQ(kEclipsedCorrections[45 + 5][1], 60);      // first and third, W2 Z1
  EXPECT_EQ(kEclipsedCorrections[45 + 8][1], 70);
  EXPECT_EQ(kEclipsedCorrections[63 + 5][0], 2);       // all three, W2 Z1
  EXPECT_EQ(kEclipsedCorrections[72 + 2][0], 10);      // two torsions, none, W2 Z0
  EXPECT_EQ(kEclipsedCorrections[72 + 9 + 8][1], 20);  // first restricted, W2 Z2
  EXPECT_EQ(kEclipsedCorrections[72 + 18 + 6][0], 15); // second restricted, W0 Z2
  for (int row = 99; row < 108; row++)
    for (int k = 0; k < 3; k++) EXPECT_EQ(kEclipsedCorrections[row][k], 0);
  for (int row = 72; row < 108; row++) EXPECT_EQ(kEclipsedCorrections[row][2], 0);
}

TEST(BuilderTables, GaucheCorrectionRows)
{
  const int codes[20] = {025,  026,  035,  036,  052,  053,  062,  063,  0245, 0246,
                         0344, 0345, 0346, 0443, 0445, 0542, 0543, 0544, 0642, 0643};
  for (int k = 0; k < 20; k++) EXPECT_EQ(kGaucheCorrections[k].code, codes[k]);  // sorted, 180 rows
  // The n-pentane g+g- row and a few others as published.
  EXPECT_EQ(kGaucheCorrections[1].byEnds[8][0], 20);
  EXPECT_EQ(kGaucheCorrections[1].byEnds[8][1], -20);
  EXPECT_EQ(kGaucheCorrections[1].byEnds[0][0], 0);
  EXPECT_EQ(kGaucheCorrections[2].byEnds[5][1], -20);
  EXPECT_EQ(kGaucheCorrections[10].byEnds[8][2], -40);
  EXPECT_EQ(kGaucheCorrections[13].byEnds[1][0], -25);
  EXPECT_EQ(kGaucheCorrections[19].byEnds[8][2], 25);
  // Mirror codes (bins b and 8 - b) carry opposite corrections.
  auto mirror = [](int code) {
    int out = 0;
    for (int f = 1; code > 0; code /= 8, f *= 8) out += (8 - code % 8) * f;
    return out;
  };
  std::set<int> table(codes, codes + 20);
  for (const GaucheRow &row : kGaucheCorrections) {
    int m = mirror(row.code);
    if (!table.count(m)) continue;
    for (const GaucheRow &other : kGaucheCorrections) {
      if (other.code != m) continue;
      for (int e = 0; e < 9; e++)
        for (int k = 0; k < 3; k++) EXPECT_EQ(row.byEnds[e][k], -other.byEnds[e][k]) << std::oct << row.code;
    }
  }
}

}  // namespace
