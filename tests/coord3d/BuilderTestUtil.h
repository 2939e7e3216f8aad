// Helpers of the model builder tests: a fragment taken through perception,
// bond lengths and polyhedra, torsion weights and the conformation data
// structure; whole runs in server mode; 3D geometry read back from written
// molfiles.
#pragma once

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "BondLengths.h"
#include "ConformationData.h"
#include "ConformationDriver.h"
#include "DrawnGeometry.h"
#include "Horn.h"
#include "LargeRings.h"
#include "PerceptionTestUtil.h"
#include "RingModels.h"
#include "TorsionWeights.h"

namespace tavrel_test {

inline Point At(const tavrel::ATOM *a) { return {a->x, a->y, a->z}; }

// The atoms a record is written with, in its order: every atom but the
// pseudo-atoms of free electron pairs.
inline std::vector<const tavrel::ATOM *> WrittenAtoms(const tavrel::MOLECULE &mol)
{
  std::vector<const tavrel::ATOM *> written;
  for (const tavrel::ATOM *a = mol.firstAtom; a != nullptr; a = a->next)
    if (a->element != 0) written.push_back(a);
  return written;
}

// Each bond of a built record against the length its end radii give it
// (`written`: the record's atoms, as WrittenAtoms lists them): a bond
// outside rings within 0.001 Angstrom, a ring bond within `ringTolerance`
// (the ring optimisation closes rings in a fixed number of iterations).
// Ring bonds beyond it are listed in `ringBondsOff` ("a-b", record
// numbers) when it is given, and fail the test otherwise.
inline void ExpectBondLengths(const WrittenMolecule &built, const std::vector<const tavrel::ATOM *> &written,
                              double ringTolerance, std::vector<std::string> *ringBondsOff = nullptr)
{
  ASSERT_EQ(written.size(), built.atoms.size());
  for (const WrittenMolecule::Bond &b : built.bonds) {
    const tavrel::BOND *h = tavrel::fibond(written[static_cast<size_t>(b.a)], written[static_cast<size_t>(b.b)]);
    ASSERT_NE(h, nullptr);
    double d = Distance(built.atoms[static_cast<size_t>(b.a)], built.atoms[static_cast<size_t>(b.b)]);
    std::string where = std::to_string(b.a + 1) + "-" + std::to_string(b.b + 1);
    if (h->ring < 0)
      EXPECT_NEAR(d, h->length * 0.0001, 0.001) << where;
    else if (ringBondsOff == nullptr)
      EXPECT_NEAR(d, h->length * 0.0001, ringTolerance) << where;
    else if (std::fabs(d - h->length * 0.0001) > ringTolerance)
      ringBondsOff->push_back(where);
  }
}

// The fixture: a molecule in line notation made into the current fragment
// and prepared step by step like the central control does.
class BuilderTest : public PerceptionTest {
 protected:
  void SetUp() override
  {
    PerceptionTest::SetUp();
    options.conform = 1;
    options.limit = 2000;
    options.contact = 2.25;
    options.hfill = 1;
  }

  // Perception and bond lengths: 0, or the number of the step that failed
  // (1 ring search, 2 pi module, 3 formal stereo, 4 bond lengths).
  int16_t Geometry()
  {
    int16_t status = Perceive();
    if (status != 0) return status;
    return tavrel::anglen(frag, rings, pex) != 0 ? 4 : 0;
  }

  // Everything up to the conformation data structure: 0, or 5 when the
  // torsion weights failed, 6 when contur failed.
  int16_t Prepare()
  {
    using namespace tavrel;
    int16_t status = Geometry();
    if (status != 0) return status;
    if (gentor(frag, rings, pex, tor) != 0) return 5;
    if (contur(frag, rings, tor, options.hbond, confo) != 0) return 6;
    return 0;
  }

  bool Build(const std::string &text) { return Load(text) && Prepare() == 0; }

  // A skeleton graph made into the current fragment without standardisation
  // (elements by output number, carbon by default), its rings found, the
  // input bond orders as the pi module's orders and position codes in list
  // order.
  void Skeleton(int n, const std::vector<std::pair<int, int>> &bonds, const std::vector<int> &elements = {})
  {
    ASSERT_TRUE(LoadGraph(n, bonds));
    for (size_t i = 0; i < elements.size(); i++)
      Numbered(static_cast<int>(i) + 1)->element = static_cast<uint8_t>(elements[i]);
    ASSERT_EQ(tavrel::ring(frag, rings), 0);
    InputOrdersAsPi();
    CodesInListOrder();
  }

  // The same taken through bond lengths, torsion weights and the
  // conformation data structure.
  void PreparedSkeleton(int n, const std::vector<std::pair<int, int>> &bonds)
  {
    using namespace tavrel;
    Skeleton(n, bonds);
    ASSERT_EQ(anglen(frag, rings, pex), 0);
    ASSERT_EQ(gentor(frag, rings, pex, tor), 0);
    ASSERT_EQ(contur(frag, rings, tor, 0, confo), 0);
  }

  // The first fragment of the first entry of a molfile text, read and
  // standardised like molfile input.
  bool LoadMolfile(const std::string &text)
  {
    using namespace tavrel;
    delabo(mol);
    WriteFile("entry.mol", text);
    options.inType = INPUT_MOLFILE;
    options.posTo = -1;
    std::snprintf(options.input, sizeof options.input, "entry.mol");
    if (inpFPtr != nullptr) std::fclose(inpFPtr);
    inpFPtr = nullptr;
    int16_t counter = 0;
    if (ReadNextEntry(*this, counter) != 0 || StandardiseEntry(options, mol) != 0) return false;
    return NextFragmentOf();
  }

  // The conformations of the prepared fragment written as V2000 records
  // into "out.sdf" and read back; the status of cstruc in status.
  std::vector<WrittenMolecule> Conformations(int conform, int16_t &status)
  {
    using namespace tavrel;
    options.conform = static_cast<int16_t>(conform);
    options.outType = OUTPUT_V2000;
    std::snprintf(options.output, sizeof options.output, "out.sdf");
    if (outFPtr != nullptr) std::fclose(outFPtr);
    outFPtr = nullptr;
    std::remove("out.sdf");
    status = cstruc(*this, frag, rings, tor, confo);
    if (outFPtr != nullptr) std::fclose(outFPtr);
    outFPtr = nullptr;
    return ReadRecords(ReadFile("out.sdf"));
  }

  // A molfile entry read, prepared and built as one conformation, read back
  // from its V2000 record; a step that fails fails the test.
  void BuildOne(const std::string &entry, WrittenMolecule &built)
  {
    ASSERT_TRUE(LoadMolfile(entry)) << reporter.status;
    ASSERT_EQ(Prepare(), 0) << reporter.status;
    int16_t status;
    std::vector<WrittenMolecule> out = Conformations(1, status);
    ASSERT_EQ(status, 0) << reporter.status;
    ASSERT_EQ(out.size(), 1u);
    built = out[0];
  }

  // One record built at the default settings and checked on its
  // coordinates: bond lengths against the builder's own (ring bonds within
  // ringTolerance), heavy atoms more than three bonds apart at least 2.3
  // Angstrom apart and other atoms 1.5, the drawn configurations tallied.
  // `written` gets the atoms the record was written with.
  void BuildAndCheck(const std::string &entry, double ringTolerance, WrittenMolecule &built,
                     std::vector<const tavrel::ATOM *> &written, StereoTally &stereo)
  {
    ASSERT_NO_FATAL_FAILURE(BuildOne(entry, built));
    written = WrittenAtoms(mol);
    ASSERT_NO_FATAL_FAILURE(ExpectBondLengths(built, written, ringTolerance));
    EXPECT_GE(ClosestDistantHeavyPair(built), 2.3 - 1e-3);
    EXPECT_GT(ClosestDistantPair(built), 1.5 - 1e-3);
    CompareStereo(ReadRecords(entry)[0], built, stereo);
  }

  // For skeletons built by hand: the input bond orders as the pi module's
  // orders (no aromaticity), and position codes in list order.
  void InputOrdersAsPi()
  {
    using namespace tavrel;
    int bonds = frag.halfEdgeCount / 2;
    pex.charge = MallocArray<int16_t>(frag.atomCount);
    pex.order = MallocArray<int16_t>(bonds);
    pex.aromaticity = MallocArray<int16_t>(bonds);
    pex.antiaromaticity = MallocArray<int16_t>(bonds);
    for (int i = 0; i < frag.atomCount; i++) {
      pex.charge[i] = static_cast<int16_t>(frag.atoms[i]->charge * 10000);
      for (BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next) {
        pex.order[h->bondNumber] = static_cast<int16_t>(h->order * 10000);
        pex.aromaticity[h->bondNumber] = 0;
        pex.antiaromaticity[h->bondNumber] = 0;
      }
    }
  }

  void CodesInListOrder()
  {
    using namespace tavrel;
    for (int i = 0; i < frag.atomCount; i++) {
      ATOM *a = frag.atoms[i];
      a->flags |= ATOM_INVERTIBLE;
      int n = 0, doubles = 0, used = 0;
      for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
        n++;
        if (h->order == 2) doubles++;
        if (h->upDown == 1 || h->upDown == -1) h->upDown = 0;
        if (h->upDown > 0 && h->upDown % 100 <= 5) used |= 1 << (h->upDown % 100);
      }
      int geometry = doubles == 1 && n < 4 ? 3 : n < 5 ? 6 : 9;
      for (BOND *h = a->firstBond; h != nullptr; h = h->next) {
        if (h->upDown != 0) continue;
        if (geometry == 3 && h->order == 2) {
          h->upDown = 399;
          continue;
        }
        int place = 1;
        while (used & (1 << place)) place++;
        used |= 1 << place;
        h->upDown = static_cast<int16_t>(geometry * 100 + place);
      }
    }
  }

  // The atom of the fragment with the given output number.
  tavrel::ATOM *Numbered(int outNumber)
  {
    for (int i = 0; i < frag.atomCount; i++)
      if (frag.atoms[i]->outNumber == outNumber) return frag.atoms[i];
    return nullptr;
  }

  tavrel::BOND *Between(int a, int b) { return tavrel::fibond(Numbered(a), Numbered(b)); }

  // Every torsion at a random value (divisor 1), and the atoms that pass
  // `mirrorable` inverted at random, the others not.
  template <class Random, class Predicate>
  void RandomEnsemble(Random &random, Predicate mirrorable)
  {
    using namespace tavrel;
    for (int t = 0; t < frag.torsionCount; t++) {
      tor[t].value = static_cast<int16_t>(std::uniform_int_distribution<int>(-1799, 1800)(random));
      tor[t].mul = 1;
    }
    for (int i = 0; i < frag.atomCount; i++) {
      ATOM *a = frag.atoms[i];
      a->flags &= static_cast<uint16_t>(~ATOM_MIRRORED);
      if (mirrorable(a) && (random() & 1)) a->flags |= ATOM_MIRRORED;
    }
  }

  // The local directions of inverted atoms mirrored through their centres,
  // as the conformation driver does before the atoms are placed.
  void MirrorDirections()
  {
    using namespace tavrel;
    for (int i = 0; i < frag.atomCount; i++)
      if (frag.atoms[i]->flags & ATOM_MIRRORED)
        for (BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next)
          for (double &c : h->direction) c = -c;
  }

  // Every half-edge direction of the fragment, to restore the local frames
  // after a placement turned them into global ones (the driver does the
  // same between conformations).
  std::vector<double> LocalDirections()
  {
    std::vector<double> all;
    for (int i = 0; i < frag.atomCount; i++)
      for (const tavrel::BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next)
        all.insert(all.end(), h->direction, h->direction + 3);
    return all;
  }
  void RestoreDirections(const std::vector<double> &all)
  {
    size_t k = 0;
    for (int i = 0; i < frag.atomCount; i++)
      for (tavrel::BOND *h = frag.atoms[i]->firstBond; h != nullptr; h = h->next, k += 3)
        std::copy(&all[k], &all[k] + 3, h->direction);
  }
};

}  // namespace tavrel_test
