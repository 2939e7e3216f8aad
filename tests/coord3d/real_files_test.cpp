// Real input: SD files written by other toolkits (data items, many charges,
// Windows line ends), by this project's generator (zero coordinates, an empty
// line before "$$$$") and by the 2D library (no "M  END", no version tag).
// Every entry is read, standardised and cut into its fragments.
#include <numeric>

#include "MolfileStandardiser.h"
#include "Standardise.h"
#include "TavrelTestUtil.h"

using namespace tavrel;

namespace {

class RealFilesTest : public tavrel_test::TavrelTest {
 protected:
  void SetUp() override
  {
    TavrelTest::SetUp();
    ServerMode("");
  }
};

struct Entry {
  std::string name;
  int charges = 0;     // charged input atoms
  int components = 0;  // connected parts of the input (union-find)
  int fragments = 0;   // fragments served by the fragment management
};

int Find(std::vector<int> &parent, int i) { return parent[size_t(i)] == i ? i : parent[size_t(i)] = Find(parent, parent[size_t(i)]); }

std::vector<Entry> ReadAll(TavrelJob &job, const std::string &file)
{
  OptionRecord &options = job.options;
  MOLECULE &mol = job.mol;
  const Reporter &reporter = job.reporter;
  std::vector<Entry> entries;
  opset(options, tavrel_test::DataPath(file).c_str(), "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1, 0, 1);
  int16_t counter = 0;
  while (ReadNextEntry(job, counter) == 0) {
    Entry e;
    e.name = mol.rid;
    std::vector<ATOM *> input;
    for (ATOM *a = mol.firstAtom; a != nullptr; a = a->next) input.push_back(a), e.charges += a->charge != 0;
    std::vector<int> parent(input.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (ATOM *a : input)
      for (BOND *h = a->firstBond; h != nullptr; h = h->next)
        parent[size_t(Find(parent, h->from->outNumber - 1))] = Find(parent, h->to->outNumber - 1);
    for (size_t i = 0; i < input.size(); i++) e.components += Find(parent, int(i)) == int(i);

    EXPECT_EQ(normos(mol), 0) << e.name << ": " << reporter.status;
    for (ATOM *a = mol.firstAtom; a != nullptr; a = a->next) {
      int orders = 0, halfEdges = 0, pseudo = 0;
      for (BOND *h = a->firstBond; h != nullptr; h = h->next) orders += h->order, halfEdges++, pseudo += h->to->element == 0;
      if (a->element == 0) continue;
      int valence = AtomValence(a->element, a->charge, a->freeElectrons, FreeElectronCount::MdlRadical);
      // Heavier elements may keep extra valences (phosphate).
      if (a->element < 11) {
        EXPECT_EQ(orders, valence) << e.name << " atom " << a->outNumber;
      } else {
        EXPECT_GE(orders, valence) << e.name << " atom " << a->outNumber;
      }
      EXPECT_EQ(pseudo, halfEdges == 3 && pseudo == 1 ? 1 : 0) << e.name << " atom " << a->outNumber;
    }
    for (;;) {
      const ReleaseBuilderRecords release = [&job] { FreeConfo(job.confo); };
      EXPECT_EQ(fravel(options, mol, job.frag, job.rings, job.pex, job.tor, release), 0) << reporter.status;
      if (job.frag.atomCount == 0) break;
      e.fragments++;
    }
    delabo(mol);
    entries.push_back(e);
  }
  return entries;
}

TEST_F(RealFilesTest, OtherToolkitsWithDataItemsAndCharges)
{
  std::vector<Entry> salts = ReadAll(*this, "toolkit_salts.sdf");
  EXPECT_EQ(std::string(reporter.status), "");
  std::vector<std::string> names;
  std::vector<int> charges, components;
  for (const Entry &e : salts) {
    names.push_back(e.name), charges.push_back(e.charges), components.push_back(e.components);
    EXPECT_EQ(e.fragments, e.components) << e.name;
  }
  EXPECT_EQ(names, std::vector<std::string>({"sodium acetate", "glycine", "tetramethylammonium chloride", "nitromethane",
                                             "pyridinium chloride", "tetrasodium EDTA", "pentasodium triphosphate"}));
  EXPECT_EQ(charges, std::vector<int>({2, 2, 2, 2, 2, 8, 10}));
  EXPECT_EQ(components, std::vector<int>({2, 1, 2, 1, 2, 5, 6}));

  std::vector<Entry> babel = ReadAll(*this, "toolkit_openbabel.sdf");
  EXPECT_EQ(std::string(reporter.status), "");
  ASSERT_EQ(babel.size(), 3u);
  // Named a carbene, but its "M  RAD" value 2 is a doublet: RDKit and Open
  // Babel read the dichloromethyl radical, and so does Tavrel (its carbon
  // gets one hydrogen, by the valence check above).
  EXPECT_EQ(babel[0].name, "dichlorocarbene");
  EXPECT_EQ(babel[1].charges, 2);
  EXPECT_EQ(babel[1].fragments, 2);  // ammonium and acetate
  EXPECT_EQ(babel[2].charges, 1);
}

TEST_F(RealFilesTest, GeneratorAndTwoDimensionalLibraryOutput)
{
  for (const char *file : {"generator_c3h6o.sdf", "generator_c4h6.sdf", "ormund_c3h6o.sdf", "ormund_c4h6.sdf"}) {
    std::vector<Entry> entries = ReadAll(*this, file);
    EXPECT_EQ(std::string(reporter.status), "") << file;
    ASSERT_EQ(entries.size(), 9u) << file;
    for (size_t i = 0; i < entries.size(); i++) {
      // Generator records carry no name, and keep none; the 2D library names
      // them "Entry n" itself.
      const bool named = std::string(file).rfind("ormund", 0) == 0;
      EXPECT_EQ(entries[i].name, named ? "Entry " + std::to_string(i + 1) : "") << file;
      EXPECT_EQ(entries[i].fragments, 1) << file;
    }
  }
}

}  // namespace
