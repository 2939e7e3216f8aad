// Round trips: every molecule of a fixture of real molecules (chains, rings,
// a cage, charges, a radical, six neighbours, one atom) is written as CTX,
// ROSDAL, VELDRAN and BRCT, all into one file per format, and read back
// with the matching input type. What each format carries must come back;
// what it loses is stated per format. No writer writes stereo descriptors:
// stereo travels only in the coordinates, of which the ROSDAL reader takes
// x and y and the CTX and BRCT readers none.
#include <array>
#include <cmath>
#include <map>

#include "FormatTestUtil.h"

using namespace tavrel;

namespace {

struct Format {
  const char *name;
  int16_t output, input;
  tavrel_test::Carried carried;
};

// Per molecule, what was written: its description, name, comment and the
// coordinates of each atom by output number.
struct WrittenMolecule {
  tavrel_test::Description description;
  std::string rid, comment;
  std::map<int, std::array<double, 3>> coordinates;
};

class RoundTripTest : public tavrel_test::FormatTest {
 protected:
  // z of every atom line of the fixture, entry by entry (the molfile reader
  // takes x and y only).
  static std::vector<std::vector<double>> FixtureZ()
  {
    std::vector<std::vector<double>> z;
    std::vector<std::string> lines = tavrel_test::Lines(tavrel_test::ReadFile(Fixture()));
    for (size_t i = 0; i < lines.size(); i++) {
      if (lines[i].find("V2000") == std::string::npos) continue;
      int atoms = std::stoi(lines[i].substr(0, 3));
      z.emplace_back();
      for (int k = 1; k <= atoms; k++) z.back().push_back(std::stod(lines[i + static_cast<size_t>(k)].substr(20, 10)));
    }
    return z;
  }
  static std::string Fixture() { return tavrel_test::DataPath("formats/molecules.sdf"); }

  // Writes every fixture molecule in the format; returns what was written.
  std::vector<WrittenMolecule> WriteFixture(const Format &f)
  {
    std::vector<std::vector<double>> z = FixtureZ();
    std::remove("out.dat");
    ReadFrom(Fixture(), INPUT_MOLFILE);
    options.outType = f.output;
    std::vector<WrittenMolecule> written;
    for (size_t entry = 0; Next() == 0; entry++) {
      size_t k = 0;
      for (ATOM *a = mol.firstAtom; a != nullptr; a = a->next, k++) {
        a->z = z[entry][k];
        a->flags = ATOM_IN_FRAGMENT;
      }
      EXPECT_EQ(ausgab(mol, options, nullptr, 0), 0) << f.name << " " << mol.rid << ": " << Message();
      WrittenMolecule w{tavrel_test::Describe(mol, f.carried), mol.rid, mol.comment, {}};
      for (const ATOM *a = mol.firstAtom; a != nullptr; a = a->next) w.coordinates[a->outNumber] = {a->x, a->y, a->z};
      written.push_back(w);
    }
    EXPECT_EQ(Message(), "") << f.name;
    CloseOutput();
    EXPECT_EQ(written.size(), z.size());
    EXPECT_EQ(written.size(), 19u);  // every molecule of the fixture
    return written;
  }

  // ROSDAL and VELDRAN carry everything of the atoms and bonds; the reader
  // takes x and y (in the writer's units of 0.002 Angstrom) and no z.
  void CheckRosdal(const std::vector<WrittenMolecule> &written, const Format &f)
  {
    for (const WrittenMolecule &w : written) {
      ASSERT_EQ(Next(), 0) << f.name << " " << w.rid << ": " << tavrel::gJNIStr;
      EXPECT_EQ(tavrel_test::Describe(mol, f.carried), w.description) << f.name << " " << w.rid;
      EXPECT_EQ(mol.rid, w.rid);
      EXPECT_EQ(mol.comment, w.comment);
      bool anyCoordinate = false;
      for (const auto &[number, c] : w.coordinates)
        anyCoordinate |= static_cast<long>(c[0] * 500) != 0 || static_cast<long>(c[1] * 500) != 0 ||
                         static_cast<long>(c[2] * 500) != 0;
      for (const ATOM *a = mol.firstAtom; a != nullptr; a = a->next) {
        const std::array<double, 3> &c = w.coordinates.at(a->outNumber);
        // A record without any coordinate attribute leaves its atoms unplaced.
        EXPECT_EQ(a->x, anyCoordinate ? static_cast<double>(static_cast<long>(c[0] * 500)) : kNotPlaced) << w.rid;
        EXPECT_EQ(a->y, anyCoordinate ? static_cast<double>(static_cast<long>(c[1] * 500)) : kNotPlaced) << w.rid;
        EXPECT_EQ(a->z, kNotPlaced) << w.rid;
      }
      tavrel_test::ExpectSimpleGraph(mol);
    }
  }
};

const Format kCtx{"CTX", OUTPUT_CTX, INPUT_CTX, {false, true, true}};
const Format kRosdal{"ROSDAL", OUTPUT_ROSDAL, INPUT_ROSDAL, {}};
const Format kVeldran{"VELDRAN", OUTPUT_VELDRAN, INPUT_VELDRAN, {}};
const Format kBrct{"BRCT", OUTPUT_BRCT, INPUT_BRCT, {false, false, false}};

TEST_F(RoundTripTest, CtxKeepsAtomsBondsAndNamesButNotChargesOrCoordinates)
{
  std::vector<WrittenMolecule> written = WriteFixture(kCtx);
  ReadFrom("out.dat", kCtx.input);
  for (const WrittenMolecule &w : written) {
    ASSERT_EQ(Next(), 0) << w.rid << ": " << Message();
    EXPECT_EQ(tavrel_test::Describe(mol, kCtx.carried), w.description) << w.rid;
    EXPECT_EQ(mol.rid, w.rid);
    EXPECT_EQ(mol.comment, " " + w.comment);  // the writer's blank stays in the comment
    for (const ATOM *a = mol.firstAtom; a != nullptr; a = a->next) {
      EXPECT_EQ(a->charge, 0) << w.rid;  // no charge section is written
      EXPECT_EQ(a->z, kNotPlaced) << w.rid;
    }
    tavrel_test::ExpectSimpleGraph(mol);
  }
  EXPECT_EQ(Next(), 2);
  EXPECT_EQ(Message(), "");
}

TEST_F(RoundTripTest, RosdalAndVeldranKeepAtomsBondsChargesAndPlanarCoordinates)
{
  for (const Format *f : {&kRosdal, &kVeldran}) {
    std::vector<WrittenMolecule> written = WriteFixture(*f);
    ReadFrom("out.dat", f->input);
    CheckRosdal(written, *f);
    EXPECT_EQ(Next(), 1);
    EXPECT_EQ(Message(), "") << f->name;
  }
}

TEST_F(RoundTripTest, BrctKeepsHeavyAtomsAndConnectivity)
{
  std::vector<WrittenMolecule> written = WriteFixture(kBrct);
  ReadFrom("out.dat", kBrct.input);
  for (WrittenMolecule w : written) {
    // The hydrogens go into the hydrogen section, which the reader skips;
    // the written heavy atoms carry the record's numbers.
    tavrel_test::Description heavy;
    for (const auto &atom : w.description.atoms)
      if (std::get<0>(atom) > 0) heavy.atoms.push_back(atom);
    for (const auto &bond : w.description.bonds)
      if (std::get<0>(bond) > 0) heavy.bonds.insert(bond);
    ASSERT_EQ(Next(), 0) << w.rid << ": " << Message();
    EXPECT_EQ(tavrel_test::Describe(mol, kBrct.carried), heavy) << w.rid;
    EXPECT_STREQ(mol.rid, "0");  // no name of the fixture starts with a number
    EXPECT_EQ(mol.comment, w.rid);
    for (const ATOM *a = mol.firstAtom; a != nullptr; a = a->next) {
      for (const BOND *h = a->firstBond; h != nullptr; h = h->next) EXPECT_EQ(h->order, 1) << w.rid;
      EXPECT_EQ(a->x, kNotPlaced) << w.rid;  // the coordinate section is skipped
    }
    tavrel_test::ExpectSimpleGraph(mol);
  }
  EXPECT_EQ(Next(), 1);
  EXPECT_EQ(Message(), "");
}

}  // namespace
