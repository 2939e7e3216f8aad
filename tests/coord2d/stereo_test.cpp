// Mode 0 keeps the configuration the input defines. Every panel is laid out
// through the run driver; a small check written here reads the centres'
// parities and the double bonds' cis/trans from the input's wedges and 2D
// coordinates (or its 3D coordinates) and from the written wedges and new
// coordinates, and compares them. Which atoms and double bonds carry a
// configuration is what RDKit read of each input
// (tests/data/coord2d/stereo/stereo_reference.txt), so the check does not
// lean on the library's own perception.
#include "OrmundTestUtil.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "DrawnConfiguration.h"

using namespace ormund_test;

namespace {

// ------------------------------------------------------------ records

struct Bond {
  int a, b, type, stereo;
};

struct Record {
  std::string title;  // line 1
  std::string comment;  // line 3
  std::vector<double> x, y, z;  // 1-based
  std::vector<Bond> bonds;
  bool threeD = false;

  int Atoms() const { return (int)x.size() - 1; }
  std::vector<int> Neighbours(int c) const
  {
    std::vector<int> n;
    for (const auto &b : bonds)
      if (b.a == c) n.push_back(b.b);
      else if (b.b == c) n.push_back(b.a);
    std::sort(n.begin(), n.end());
    return n;
  }
  const Bond *BondOf(int p, int q) const
  {
    for (const auto &b : bonds)
      if ((b.a == p && b.b == q) || (b.a == q && b.b == p)) return &b;
    return nullptr;
  }
};

std::vector<Record> ReadRecords(const std::string &path)
{
  std::vector<Record> out;
  std::vector<std::string> lines = Lines(ReadFile(path));
  size_t i = 0;
  while (i + 3 < lines.size()) {
    Record r;
    r.title = lines[i];
    r.comment = lines[i + 2];
    int na = std::stoi(lines[i + 3].substr(0, 3)), nb = std::stoi(lines[i + 3].substr(3, 3));
    r.x.assign(1, 0.0), r.y.assign(1, 0.0), r.z.assign(1, 0.0);
    for (int k = 0; k < na; k++) {
      const std::string &l = lines[i + 4 + k];
      r.x.push_back(std::stod(l.substr(0, 10)));
      r.y.push_back(std::stod(l.substr(10, 10)));
      r.z.push_back(std::stod(l.substr(20, 10)));
      if (std::fabs(r.z.back()) > 1e-4) r.threeD = true;
    }
    for (int k = 0; k < nb; k++) {
      const std::string &l = lines[i + 4 + na + k];
      r.bonds.push_back({std::stoi(l.substr(0, 3)), std::stoi(l.substr(3, 3)), std::stoi(l.substr(6, 3)),
                         l.size() >= 12 ? std::stoi(l.substr(9, 3)) : 0});
    }
    out.push_back(r);
    while (i < lines.size() && lines[i] != "$$$$") i++;
    i++;
  }
  return out;
}

// ----------------------------------------------------- the check itself

// Parity of centre c: the sign of the volume spanned by its neighbours in
// increasing atom order, each a unit vector from c (in 2D lifted by +1 or
// -1 when a wedge or hash has its narrow end at c), a missing fourth one
// (hydrogen or lone pair) opposite the sum of the others and last.
int Parity(const Record &r, int c)
{
  std::vector<int> n = r.Neighbours(c);
  if (n.size() < 3 || n.size() > 4) return 0;
  std::vector<std::array<double, 3>> v;
  for (int a : n) {
    std::array<double, 3> d = {r.x[a] - r.x[c], r.y[a] - r.y[c], r.threeD ? r.z[a] - r.z[c] : 0.0};
    double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double &e : d) e /= len;
    if (!r.threeD) {
      for (const auto &b : r.bonds)
        if (b.a == c && b.b == a) d[2] = b.stereo == 1 ? 1.0 : b.stereo == 6 ? -1.0 : 0.0;
    }
    v.push_back(d);
  }
  if (v.size() == 3) v.push_back({-(v[0][0] + v[1][0] + v[2][0]), -(v[0][1] + v[1][1] + v[2][1]),
                                  -(v[0][2] + v[1][2] + v[2][2])});
  double e[3][3];
  for (int k = 0; k < 3; k++)
    for (int j = 0; j < 3; j++) e[k][j] = v[k + 1][j] - v[0][j];
  double det = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
               e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
  return std::fabs(det) < 1e-3 ? 0 : det > 0 ? 1 : -1;
}

// Cis (+1) or trans (-1) of the lowest-numbered neighbours at the two ends
// of double bond p=q: the signs of their offsets across the bond axis.
int CisTrans(const Record &r, int p, int q)
{
  auto across = [&](int end, int s, const double u[3], double w[3]) {
    double d[3] = {r.x[s] - r.x[end], r.y[s] - r.y[end], r.threeD ? r.z[s] - r.z[end] : 0.0};
    double along = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
    for (int k = 0; k < 3; k++) w[k] = d[k] - along * u[k];
    return std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) > 0.1;
  };
  double u[3] = {r.x[q] - r.x[p], r.y[q] - r.y[p], r.threeD ? r.z[q] - r.z[p] : 0.0};
  double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  for (double &e : u) e /= len;
  double side[2][3];
  int ends[2][2] = {{p, q}, {q, p}};
  for (int k = 0; k < 2; k++) {
    std::vector<int> subs;
    for (int n : r.Neighbours(ends[k][0]))
      if (n != ends[k][1]) subs.push_back(n);
    if (subs.empty()) return 0;
    double w[3];
    if (across(ends[k][0], subs[0], u, w)) {
      for (int j = 0; j < 3; j++) side[k][j] = w[j];
    } else if (subs.size() == 2 && across(ends[k][0], subs[1], u, w)) {
      for (int j = 0; j < 3; j++) side[k][j] = -w[j];
    } else {
      return 0;
    }
  }
  double dot = side[0][0] * side[1][0] + side[0][1] * side[1][1] + side[0][2] * side[1][2];
  return dot > 0 ? 1 : dot < 0 ? -1 : 0;
}

// True when bond p-q lies on a cycle.
bool InRing(const Record &r, int p, int q)
{
  std::vector<bool> seen(r.x.size(), false);
  std::vector<int> todo = {p};
  seen[p] = true;
  while (!todo.empty()) {
    int u = todo.back();
    todo.pop_back();
    for (int v : r.Neighbours(u)) {
      if (seen[v] || (u == p && v == q)) continue;
      if (v == q) return true;
      seen[v] = true;
      todo.push_back(v);
    }
  }
  return false;
}

// -------------------------------------------------- what RDKit read

struct Expected {
  std::string name;
  std::vector<int> centres;
  std::vector<std::pair<int, int>> defined, open;
};

// file (under tests/data) -> entries in order, from the reference files of
// the stereo panel and of the panel with explicit hydrogens
std::map<std::string, std::vector<Expected>> ReadReference()
{
  std::map<std::string, std::vector<Expected>> out;
  std::string text =
      ReadFile(DataPath("stereo/stereo_reference.txt")) + ReadFile(DataPath("hydrogens/hydrogens_reference.txt"));
  for (const auto &line : Lines(text)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string file, word;
    int index;
    Expected e;
    in >> file >> index >> e.name;
    char part = 0;
    while (in >> word) {
      if (word == "c" || word == "d" || word == "e") {
        part = word[0];
        continue;
      }
      if (part == 'c') {
        e.centres.push_back(std::stoi(word));
      } else {
        size_t dash = word.find('-');
        auto pair = std::make_pair(std::stoi(word.substr(0, dash)), std::stoi(word.substr(dash + 1)));
        (part == 'd' ? e.defined : e.open).push_back(pair);
      }
    }
    out[file].push_back(e);
  }
  return out;
}

const std::map<std::string, std::vector<Expected>> &Reference()
{
  static const auto reference = ReadReference();
  return reference;
}

// Lays out one file through the run driver; the input's records and the
// written ones by entry number.
struct LaidOut {
  std::vector<Record> in;
  std::map<int, Record> out;
  int code;
  std::string status;
};

LaidOut LayOut(const std::string &path)
{
  ScratchDir dir;
  std::string out = dir.File("out.sdf");
  snprintf(gJNIStr, sizeof gJNIStr, "%s", RUN_DONE_TEXT);
  LaidOut r;
  r.code = RunMain({path, out});
  r.status = gJNIStr;
  r.in = ReadRecords(path);
  for (auto &rec : ReadRecords(out)) r.out[std::stoi(rec.title.substr(6))] = rec;
  return r;
}

// Counts over one panel, for the message of a failed check.
struct Tally {
  int centres = 0, centresKept = 0, bonds = 0, bondsKept = 0, bondsEither = 0;
};

void CheckFile(const std::string &file, Tally &t)
{
  SCOPED_TRACE(file);
  const std::vector<Expected> &expected = Reference().at(file);
  LaidOut run = LayOut(DataPath("../" + file));
  ASSERT_EQ(run.in.size(), expected.size());
  for (size_t k = 0; k < expected.size(); k++) {
    const Expected &e = expected[k];
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(run.out.count((int)k + 1));
    const Record &in = run.in[k], &out = run.out.at((int)k + 1);
    ASSERT_EQ(out.Atoms(), in.Atoms());
    // The entry was laid out: its coordinates are new.
    EXPECT_EQ(out.comment, "");
    for (int c : e.centres) {
      SCOPED_TRACE("centre " + std::to_string(c));
      int want = Parity(in, c);
      ASSERT_NE(want, 0) << "the check reads no configuration where RDKit reads one";
      t.centres++;
      EXPECT_EQ(Parity(out, c), want);
      t.centresKept += Parity(out, c) == want;
    }
    // Wedges only where a configuration is drawn, each from its centre.
    std::set<int> centres(e.centres.begin(), e.centres.end());
    for (const auto &b : out.bonds) {
      if (b.stereo == 1 || b.stereo == 6) {
        EXPECT_TRUE(centres.count(b.a)) << "wedge at atom " << b.a;
      }
    }
    for (auto [p, q] : e.defined) {
      SCOPED_TRACE("double bond " + std::to_string(p) + "-" + std::to_string(q));
      int want = CisTrans(in, p, q);
      ASSERT_NE(want, 0);
      const Bond *b = out.BondOf(p, q);
      ASSERT_NE(b, nullptr);
      t.bonds++;
      if (b->stereo == STEREO_EITHER_DOUBLE) {
        // Only a ring double bond can be beyond the layout; never the other configuration.
        EXPECT_TRUE(InRing(in, p, q));
        t.bondsEither++;
      } else {
        EXPECT_EQ(b->stereo, 0);
        EXPECT_EQ(CisTrans(out, p, q), want);
        t.bondsKept += CisTrans(out, p, q) == want;
      }
    }
    for (auto [p, q] : e.open) EXPECT_EQ(out.BondOf(p, q)->stereo, STEREO_EITHER_DOUBLE);
  }
}

}  // namespace

// Every centre and double bond of the panels (macrocycles among them, and
// trans-cyclooctene drawn by hand) keeps its configuration, none written as
// "either".
TEST(Configuration, PanelsKeepEveryCentreAndDoubleBond)
{
  for (const char *file : {"coord2d/stereo/stereo_2d.sdf", "coord2d/stereo/stereo_3d.sdf",
                           "coord2d/stereo/stereo_odd.sdf", "macrocycles/macrocycles_2d.sdf",
                           "macrocycles/macrocycles_mmff.sdf", "coord3d/rings/rings_2d.sdf",
                           "coord3d/rings/rings_mmff.sdf"}) {
    Tally t;
    CheckFile(file, t);
    printf("%s: centres kept %d of %d, double bonds kept %d of %d, written either %d\n", file, t.centresKept,
           t.centres, t.bondsKept, t.bonds, t.bondsEither);
    // Every ring double bond of these panels can be drawn in its configuration.
    EXPECT_EQ(t.bondsEither, 0) << file;
  }
}

// Records with explicit hydrogens, drawn by RDKit with wedges on their
// hydrogens, in one ETKDG conformation, and as the 3D builder writes them
// with its hydrogens filled in: every centre (at a hydrogen's atom, one an
// isotope makes) and every double bond keeps its configuration.
TEST(Configuration, ExplicitHydrogensKeepEveryCentreAndDoubleBond)
{
  for (const char *file : {"coord2d/hydrogens/hydrogens_2d.sdf", "coord2d/hydrogens/hydrogens_3d.sdf",
                           "coord2d/hydrogens/hydrogens_tavrel.sdf"}) {
    Tally t;
    CheckFile(file, t);
    EXPECT_EQ(t.centres, 46) << file;
    EXPECT_EQ(t.bonds, 4) << file;
    EXPECT_EQ(t.bondsEither, 0) << file;
  }
}

// A centre in 3D with its hydrogen explicit, as conformer generators
// write it, sometimes badly: a hydrogen beside its three other neighbours
// rather than opposite them says nothing a reader trusts, and the
// configuration is that of the three, as with the hydrogen implicit (here:
// the record with the hydrogen moved opposite them). Where the three lie
// flat with the centre, the hydrogen tells it; where the centre has two
// hydrogens (one a deuterium), both count as they lie.
TEST(Configuration, ThreeDCentreReadFromItsHeavyNeighbours)
{
  struct Case {
    std::string name;
    std::array<double, 3> f, cl, br, h;
    const char *fourth;  // symbol of atom 4
    bool implicit;       // the reading with the hydrogen opposite the others
  } cases[] = {
      {"hydrogen_opposite", {0.94, 0, -0.33}, {-0.47, 0.82, -0.33}, {-0.47, -0.82, -0.33}, {0, 0, 1}, "Br", true},
      {"hydrogen_beside", {0.94, 0, -0.33}, {-0.47, 0.82, -0.33}, {-0.47, -0.82, -0.33}, {0.25, 0.2, -0.95}, "Br", true},
      {"hydrogen_under", {0.94, 0, -0.33}, {-0.47, 0.82, -0.33}, {-0.47, -0.82, -0.33}, {0, 0, -1}, "Br", true},
      {"others_flat", {1, 0, 0}, {-0.5, 0.866, 0}, {-0.5, -0.866, 0}, {0.2, 0.1, 0.97}, "Br", false},
      {"deuterium_beside", {0.94, 0, -0.33}, {-0.47, 0.82, -0.33}, {-0.47, -0.82, -0.33}, {0.25, 0.2, -0.95}, "D",
       false},
  };
  ScratchDir dir;
  std::string text;
  for (const auto &c : cases) {
    auto at = [](const char *symbol, std::array<double, 3> p) {
      return AtomSpec{symbol, 0, 1.5 * p[0], 1.5 * p[1], 1.5 * p[2]};
    };
    text += MolText(c.name, {at("C", {0, 0, 0}), at("F", c.f), at("Cl", c.cl), at(c.fourth, c.br), at("H", c.h)},
                    {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}});
  }
  std::string in = dir.File("in.sdf"), out = dir.File("out.sdf");
  WriteFile(in, text);
  EXPECT_EQ(RunMain({in, out}), 0);
  std::vector<Record> given = ReadRecords(in), written = ReadRecords(out);
  ASSERT_EQ(written.size(), std::size(cases));
  for (size_t k = 0; k < written.size(); k++) {
    SCOPED_TRACE(cases[k].name);
    Record expected = given[k];
    if (cases[k].implicit) {
      // The hydrogen opposite the sum of the other three directions.
      double sum[3] = {0, 0, 0};
      for (int a = 2; a <= 4; a++) {
        double d[3] = {expected.x[a], expected.y[a], expected.z[a]}, len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int j = 0; j < 3; j++) sum[j] += d[j] / len;
      }
      expected.x[5] = -sum[0], expected.y[5] = -sum[1], expected.z[5] = -sum[2];
    }
    ASSERT_NE(Parity(expected, 1), 0);
    EXPECT_EQ(Parity(written[k], 1), Parity(expected, 1));
  }
  // The case the reading is for: the hydrogen beside the others reads the
  // other way when taken as it lies.
  EXPECT_EQ(Parity(given[1], 1), -Parity(written[1], 1));
}

TEST(Configuration, ZeroCoordinatesDefineNone)
{
  // As the structure generator writes them: every stereogenic double bond
  // is written as either, every other one as it was, and no wedge is drawn.
  const std::string file = "coord2d/stereo/stereo_zero.sdf";
  const auto &expected = Reference().at(file);
  LaidOut run = LayOut(DataPath("../" + file));
  EXPECT_EQ(run.status, RUN_DONE_TEXT);
  for (size_t k = 0; k < expected.size(); k++) {
    SCOPED_TRACE(expected[k].name);
    const Record &out = run.out.at((int)k + 1);
    std::set<std::pair<int, int>> open(expected[k].open.begin(), expected[k].open.end());
    for (const auto &b : out.bonds) {
      EXPECT_TRUE(b.stereo != 1 && b.stereo != 6);
      if (b.type != 2) continue;
      EXPECT_EQ(b.stereo, open.count({std::min(b.a, b.b), std::max(b.a, b.b)}) ? STEREO_EITHER_DOUBLE : 0)
            << "bond " << b.a << "-" << b.b;
    }
  }
}

// The entry of an SD file whose first line is name, with its "$$$$".
static std::string EntryNamed(const std::string &path, const std::string &name)
{
  std::string text = ReadFile(path);
  size_t start = 0;
  for (size_t pos; (pos = text.find("$$$$\n", start)) != std::string::npos; start = pos + 5)
    if (text.compare(start, name.size() + 1, name + "\n") == 0) return text.substr(start, pos + 5 - start);
  return "";
}

// A hand drawing of (E,E)-cycloocta-1,3-diene (its bonds of uneven
// length): no outline of eight unit bonds with angles of at least about 70
// degrees shows both trans double bonds.
static std::string CyclooctadieneEE()
{
  std::vector<AtomSpec> atoms = Carbons(8);
  const double at[8][2] = {{0, 0}, {1, 0}, {1.5, -0.866}, {2.5, -0.866}, {3, -1.732}, {1.5, -2.5}, {-0.5, -1.0},
                           {-0.5, 0.866}};
  for (int i = 0; i < 8; i++) atoms[i].x = at[i][0], atoms[i].y = at[i][1];
  return MolText("EE-cycloocta-1,3-diene", atoms,
                 {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 1}, {6, 7, 1}, {7, 8, 1}, {8, 1, 1}});
}

TEST(Configuration, RingDoubleBondsOfEightAtomsOnAreDrawnOrEither)
{
  // Cyclooctene's ring is drawn as a regular octagon for the cis isomer and
  // with the ring turned back at the double bond for the trans isomer (as
  // it is drawn by hand); a ring too small for its trans double bonds is
  // drawn as a regular polygon, its double bonds are written as "either",
  // never as the other configuration, and the run says so.
  ScratchDir dir;
  std::string in = dir.File("in.sdf");
  struct Case {
    std::string entry;
    std::vector<std::pair<int, int>> bonds;
    int want;         // the input's configuration of each bond
    bool drawable;
  } cases[] = {{EntryNamed(DataPath("stereo/stereo_2d.sdf"), "Z-cyclooctene"), {{5, 6}}, 1, true},
               {EntryNamed(DataPath("stereo/stereo_odd.sdf"), "E-cyclooctene_drawn"), {{5, 6}}, -1, true},
               {CyclooctadieneEE(), {{1, 2}, {3, 4}}, -1, false}};
  for (const auto &c : cases) {
    ASSERT_FALSE(c.entry.empty());
    SCOPED_TRACE(c.entry.substr(0, c.entry.find('\n')));
    WriteFile(in, c.entry);
    LaidOut run = LayOut(in);
    ASSERT_EQ(run.in.size(), 1u);
    const Record &out = run.out.at(1);
    EXPECT_EQ(out.comment, "");
    for (auto [p, q] : c.bonds) {
      const Bond *b = out.BondOf(p, q);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(CisTrans(run.in[0], p, q), c.want);
      if (c.drawable) {
        EXPECT_EQ(b->stereo, 0);
        EXPECT_EQ(CisTrans(out, p, q), c.want);
      } else {
        EXPECT_EQ(b->stereo, STEREO_EITHER_DOUBLE);
      }
    }
    if (c.drawable)
      EXPECT_EQ(run.status, RUN_DONE_TEXT);
    else
      EXPECT_EQ(run.status, "Error in Ormund: Can't draw configuration of entry no:      1\n"
                            "2 stereo bond(s) written as either");
  }
}

TEST(Configuration, EitherDrawingsStayEither)
{
  LaidOut run = LayOut(DataPath("stereo/stereo_odd.sdf"));
  auto entry = [&](const std::string &name) -> const Record & {
    for (size_t k = 0; k < run.in.size(); k++)
      if (run.in[k].title == name) return run.out.at((int)k + 1);
    throw std::runtime_error(name);
  };
  // The wavy bond of butan-2-ol is kept, from its centre, and the centre
  // gets no wedge beside it, whether drawn in 2D or given in 3D.
  for (const char *name : {"butan-2-ol_wavy", "butan-2-ol_wavy_3D"}) {
    const Bond *b = entry(name).BondOf(3, 5);
    EXPECT_EQ(b->stereo, STEREO_EITHER) << name;
    EXPECT_EQ(b->a, 3) << name;
  }
  // A wedge that means nothing is not drawn again: propan-2-ol, and a
  // wedge whose narrow end is not at lactic acid's centre.
  for (const char *name : {"propan-2-ol_wedged", "lactic_acid_backward_wedge", "butan-2-ol_wavy", "butan-2-ol_wavy_3D"})
    for (const auto &bond : entry(name).bonds) EXPECT_TRUE(bond.stereo != 1 && bond.stereo != 6) << name;
}

TEST(Configuration, ModesOneAndTwoKeepTheInputsFields)
{
  ScratchDir dir;
  std::string out = dir.File("out.sdf");
  std::vector<Record> in = ReadRecords(DataPath("stereo/stereo_2d.sdf"));
  for (const char *mode : {"1", "2"}) {
    ASSERT_EQ(RunMain({DataPath("stereo/stereo_2d.sdf"), out, "1", "100000", mode}), 0);
    std::vector<Record> written = ReadRecords(out);
    ASSERT_EQ(written.size(), in.size());
    for (size_t k = 0; k < in.size(); k++)
      for (const auto &b : in[k].bonds) {
        const Bond *w = written[k].BondOf(b.a, b.b);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->stereo, b.stereo);
        EXPECT_EQ(w->a, b.a);
      }
  }
}

// Sets a table's layout and input coordinates by hand.
static void Place(CTBlk *ct, const std::vector<std::array<double, 2>> &laid, const std::vector<std::array<double, 2>> &input)
{
  for (size_t i = 0; i < laid.size(); i++) {
    ct->x[i + 1] = laid[i][0], ct->y[i + 1] = laid[i][1];
    ct->inX[i + 1] = input[i][0], ct->inY[i + 1] = input[i][1];
  }
}

static double Closest(const CTBlk *ct)
{
  double d = 1e9;
  for (int i = 1; i <= ct->natoms; i++)
    for (int j = i + 1; j <= ct->natoms; j++) d = std::min(d, std::hypot(ct->x[i] - ct->x[j], ct->y[i] - ct->y[j]));
  return d;
}

// (E)-pent-2-ene laid out cis, beside a water molecule that sits where the
// smaller side's mirror image of C1 would land: the other side is mirrored.
TEST(Configuration, MirrorPrefersTheSideThatLandsOnNothing)
{
  Table t;
  std::vector<AtomSpec> atoms = Carbons(5);
  atoms.push_back({"O"});
  ASSERT_EQ(ReadText(MolText("pentene", atoms, {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 1}}), t.ct, 0), 0);
  Place(t.ct, {{-0.5, 0.866}, {0, 0}, {1, 0}, {1.5, 0.866}, {2.5, 0.866}, {-0.45, -0.9}},
        {{-0.5, -0.866}, {0, 0}, {1, 0}, {1.5, 0.866}, {2.5, 0.866}, {5, 5}});
  StereoInfo s;
  PerceiveStereo(t.ct, &s);
  ASSERT_TRUE(s.stereoBond[2]);
  ASSERT_EQ(s.bondConfig[2], CONFIG_TRANS);
  EXPECT_EQ(DrawDoubleBonds(t.ct, &s), 0);
  EXPECT_EQ(BondConfiguration(t.ct, 2, s.refA[2], s.refB[2], t->x, t->y, nullptr), CONFIG_TRANS);
  EXPECT_DOUBLE_EQ(t->y[1], 0.866);  // C1 stayed, C4 and C5 moved
  EXPECT_NEAR(t->y[4], -0.866, 1e-9);
  EXPECT_GE(Closest(t.ct), 0.6);
}

// Pairs of bonds without a common atom that cross (their ends strictly on
// either side of each other).
static int CrossingBonds(const CTBlk *ct)
{
  auto side = [&](int p, int q, int r) {
    double v = (ct->x[q] - ct->x[p]) * (ct->y[r] - ct->y[p]) - (ct->y[q] - ct->y[p]) * (ct->x[r] - ct->x[p]);
    return v > 1e-9 ? 1 : v < -1e-9 ? -1 : 0;
  };
  int n = 0;
  for (int i = 1; i <= ct->nbonds; i++)
    for (int j = i + 1; j <= ct->nbonds; j++) {
      int a = ct->bondA[i], b = ct->bondB[i], c = ct->bondA[j], d = ct->bondB[j];
      if (a == c || a == d || b == c || b == d) continue;
      n += side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
    }
  return n;
}

// A trans double bond laid out cis, between ethane molecules ("walls")
// that the bond to a mirrored side would cross, though no atom comes near
// another: the wall beside the smaller side of (E)-pent-2-ene makes the
// larger side be mirrored; with a wall beside either side, the branch
// C4-C5 is turned about C3 off the wall; (E)-but-2-ene has no branch to
// turn, so its drawing stays as it was and the bond is written as
// "either". No bond ever ends up across another.
TEST(Configuration, MirroredSidesCrossNoBond)
{
  const std::array<double, 2> wall1[2] = {{-1.2, -0.3}, {0.15, -0.95}}, wall2[2] = {{2.2, -0.3}, {0.85, -0.95}};
  struct Case {
    const char *what;
    int carbons;
    int walls;
    bool drawn;
  } cases[] = {{"pentene, wall by C1", 5, 1, true}, {"pentene, both walls", 5, 2, true}, {"butene, both walls", 4, 2, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Table t;
    std::vector<AtomSpec> atoms = Carbons(c.carbons + 2 * c.walls);
    std::vector<BondSpec> bonds = ChainBonds(c.carbons);
    bonds[1].type = 2;
    std::vector<std::array<double, 2>> laid = {{-0.5, 0.866}, {0, 0}, {1, 0}, {1.5, 0.866}, {2.5, 0.866}};
    laid.resize(c.carbons);
    std::vector<std::array<double, 2>> input = laid;
    input[0] = {-0.5, -0.866};
    for (int w = 0; w < c.walls; w++) {
      const auto *wall = w == 0 ? wall1 : wall2;
      int first = (int)laid.size() + 1;
      bonds.push_back({first, first + 1, 1});
      laid.push_back(wall[0]), laid.push_back(wall[1]);
      input.push_back({10.0 + 3 * w, 10.0}), input.push_back({11.0 + 3 * w, 10.0});
    }
    ASSERT_EQ(ReadText(MolText("alkene", atoms, bonds), t.ct, 0), 0);
    Place(t.ct, laid, input);
    StereoInfo s;
    PerceiveStereo(t.ct, &s);
    ASSERT_EQ(s.bondConfig[2], CONFIG_TRANS);
    ASSERT_EQ(CrossingBonds(t.ct), 0);
    EXPECT_EQ(DrawDoubleBonds(t.ct, &s), c.drawn ? 0 : 1);
    EXPECT_EQ(CrossingBonds(t.ct), 0);
    if (c.drawn) {
      EXPECT_EQ(BondConfiguration(t.ct, 2, s.refA[2], s.refB[2], t->x, t->y, nullptr), CONFIG_TRANS);
      EXPECT_DOUBLE_EQ(t->y[1], 0.866); // C1 stayed
    } else {
      EXPECT_EQ(t->bondStereo[2], STEREO_EITHER_DOUBLE);
      for (size_t i = 0; i < laid.size(); i++) {
        EXPECT_DOUBLE_EQ(t->x[i + 1], laid[i][0]);
        EXPECT_DOUBLE_EQ(t->y[i + 1], laid[i][1]);
      }
    }
  }
}

// Within one fragment both mirror images clash alike. An undecene chain
// C1-C2=C3-C4...C11 curls round so that C11 lies where C1 goes when the
// double bond is turned trans: a branch is moved about a single bond to
// clear it, and the double bond stays trans.
TEST(Configuration, ClashOfATurnedDoubleBondIsCleared)
{
  Table t;
  std::vector<BondSpec> bonds = ChainBonds(11);
  bonds[1].type = 2;
  ASSERT_EQ(ReadText(MolText("undecene", Carbons(11), bonds), t.ct, 0), 0);
  std::vector<std::array<double, 2>> laid = {{-0.5, 0.866}, {0, 0},         {1, 0},          {1.5, 0.866},
                                             {2.5, 0.866},  {3, 0},         {2.5, -0.866},   {1.5, -0.866},
                                             {1, -1.732},   {0, -1.732},    {-0.5, -0.866}};
  std::vector<std::array<double, 2>> input = laid;
  input[0] = {-0.5, -0.866};
  input[10] = {-5, -5};
  Place(t.ct, laid, input);
  StereoInfo s;
  PerceiveStereo(t.ct, &s);
  ASSERT_EQ(s.bondConfig[2], CONFIG_TRANS);
  EXPECT_EQ(DrawDoubleBonds(t.ct, &s), 0);
  EXPECT_EQ(BondConfiguration(t.ct, 2, s.refA[2], s.refB[2], t->x, t->y, nullptr), CONFIG_TRANS);
  EXPECT_GE(Closest(t.ct), 0.6);
  for (int b = 1; b <= t->nbonds; b++)
    EXPECT_NEAR(std::hypot(t->x[t->bondA[b]] - t->x[t->bondB[b]], t->y[t->bondA[b]] - t->y[t->bondB[b]]), 1.0,
                1e-3);
}

// A layout that failed leaves coordinates that show no configuration: the
// entry keeps no wedge, and its stereogenic double bonds are either.
TEST(Configuration, FailedLayoutDrawsNone)
{
  Table t;
  std::vector<Record> in = ReadRecords(DataPath("stereo/stereo_2d.sdf"));
  std::string all = ReadFile(DataPath("stereo/stereo_2d.sdf"));
  size_t at = all.find("E-hex-4-en-3-ol_R\n");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(ReadText(all.substr(at), t.ct, 0), 0);
  StereoInfo *s = InputConfiguration(t.ct);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(KeepConfiguration(t.ct, s, false), 0);
  free(s);
  for (int b = 1; b <= t->nbonds; b++) {
    EXPECT_TRUE(t->bondStereo[b] != 1 && t->bondStereo[b] != 6);
    if (t->bondType[b] != 2) continue;
    EXPECT_EQ(t->bondStereo[b], STEREO_EITHER_DOUBLE);
  }
}

// The smallest ring through each bond and the ring systems, against a plain
// reference: every simple path between the bond's atoms that does not use
// the bond, tried by depth-first search up to a length, and ring systems
// as the groups of atoms joined by ring bonds. On the real molecules, the
// cages and the macrocycles (bonds on no cycle, fused, bridged and large
// rings), and on a chain with a doubled bond.
TEST(Perception, RingSizesAsAPlainPathSearchFindsThem)
{
  auto shortestCycle = [](const CTBlk *ct, int a, int b) {
    // Iterative deepening: the shortest path a -> b avoiding the bond a-b.
    std::vector<bool> on(ct->natoms + 1, false);
    std::function<bool(int, int)> reach = [&](int u, int left) -> bool {
      if (u == b) return true;
      if (left == 0) return false;
      on[u] = true;
      bool found = false;
      for (int k = 1; k <= ct->nbrCount[u] && !found; k++) {
        int v = ct->nbr[u][k];
        if (on[v] || (u == a && v == b)) continue;
        found = reach(v, left - 1);
      }
      on[u] = false;
      return found;
    };
    for (int len = 2; len <= 40; len++)
      if (reach(a, len)) return len + 1;
    return 0;
  };
  std::vector<std::string> files = {"real_molecules.sdf", "cages.sdf", "../macrocycles/macrocycles_2d.sdf"};
  int checked = 0;
  for (const std::string &file : files) {
    FILE *fp = fopen(DataPath(file).c_str(), "r");
    ASSERT_NE(fp, nullptr) << file;
    for (;;) {
      Table t;
      uint8_t code = ReadSDF(fp, t.ct, 0);
      if (code == SDF_EOF_BEFORE_ENTRY) break;
      if (code != SDF_OK) continue;
      StereoInfo s;
      PerceiveStereo(t.ct, &s);
      for (int b = 1; b <= t->nbonds; b++) {
        int want = shortestCycle(t.ct, t->bondA[b], t->bondB[b]);
        if (want == 0 && s.ringSize[b] > 41) continue;  // beyond the reference's reach
        ASSERT_EQ(s.ringSize[b], want) << file << " " << t->name << " bond " << b;
        checked++;
      }
      for (int b = 1; b <= t->nbonds; b++) {
        int A = t->bondA[b], B = t->bondB[b];
        if (s.ringSize[b] > 0) {
          EXPECT_TRUE(s.ringSystem[A] != 0 && s.ringSystem[A] == s.ringSystem[B]) << t->name;
        }
      }
    }
    fclose(fp);
  }
  EXPECT_GT(checked, 10000);
  // A doubled bond between two atoms of a chain is no ring of the pair.
  Table d;
  ASSERT_EQ(ReadText(MolText("doubled", Carbons(3), {{1, 2, 1}, {1, 2, 1}, {2, 3, 1}}), d.ct), SDF_OK);
  StereoInfo s;
  PerceiveStereo(d.ct, &s);
  for (int b = 1; b <= d->nbonds; b++) EXPECT_EQ(s.ringSize[b], shortestCycle(d.ct, d->bondA[b], d->bondB[b])) << b;
}
