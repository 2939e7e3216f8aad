// Fuzz test of the Ormund input: SD files that mix good entries with
// damaged ones (blocks cut short, lines lost, doubled or garbled, wrong
// counts and atom numbers, crowded atoms), garbage and odd connection
// tables, with charge lines and data items of any kind, run through the run driver as the host runs a file. The seed is
// fixed and the count bounded, so a failure repeats; ORMUND_FUZZ_SEED and
// ORMUND_FUZZ_RUNS change them for a longer search.
//
// Every run must finish with no sanitizer report within the time limit,
// with code 0 when nothing was reported and 2 when an entry was reported or
// written without its layout (each such entry shown); every entry is either
// written or reported by its number, never both, never lost; every good
// entry is written under its own number; a run from the middle through the
// index agrees, also where separator lines carry blanks; a run onto a full
// disk stops with a non-zero code.
#include "OrmundTestUtil.h"

#include <array>
#include <random>
#include <set>

using namespace ormund_test;

namespace {

const char *kDone = "Calculation of 2D coordinates terminated";

int EnvInt(const char *name, int fallback)
{
  const char *v = getenv(name);
  return v != nullptr && *v != '\0' ? atoi(v) : fallback;
}

// The molfile lines (header to "M  END") of each entry of a fixture.
std::vector<std::vector<std::string>> Molfiles(const std::string &fixture)
{
  std::vector<std::vector<std::string>> out;
  std::vector<std::string> cur;
  bool inMol = true;
  for (const auto &line : Lines(ReadFile(DataPath(fixture)))) {
    if (line == "$$$$") {
      out.push_back(cur);
      cur.clear();
      inMol = true;
    } else if (inMol) {
      cur.push_back(line);
      if (line == "M  END") inMol = false;
    }
  }
  return out;
}

class Fuzzer {
 public:
  explicit Fuzzer(unsigned seed) : rng_(seed), pool_(Molfiles("real_molecules.sdf")) {}

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Int(1, 100) <= percent; }

  // A byte of damage: never a line end, and never '$' or '>', which could
  // make a separator or an item header that a damaged entry cannot help.
  char Byte()
  {
    static const std::string odd = "\t\r\x01\x7f\x80\xc3\xa9\xff";
    if (Chance(10)) return Chance(20) ? '\0' : odd[Int(0, (int)odd.size() - 1)];
    char c;
    do c = (char)Int(32, 126);
    while (c == '$' || c == '>');
    return c;
  }

  std::string Garble(int n)
  {
    std::string s;
    for (int i = 0; i < n; i++) s += Byte();
    return s;
  }

  // A good entry under the given name: in its title, or in a name item
  // behind a title that reads like a counts line.
  std::string Good(const std::string &name)
  {
    std::vector<std::string> mol = Pick();
    std::string items;
    if (Chance(50)) {
      mol[0] = name;
    } else {
      static const char *titles[] = {"50-00-0", "123456", "  1  2", "7732-18-5", ""};
      mol[0] = titles[Int(0, 4)];
      items = "> <name>\n" + name + "\n\n";
    }
    if (Chance(20)) {
      mol.pop_back();  // no "M  END"
    } else if (Chance(30)) {
      char buf[64];
      snprintf(buf, sizeof buf, "M  CHG  2   1%4d%4d%4d", Int(-15, 15), Int(-3, 300), Int(-20, 20));
      mol.insert(mol.end() - 1, buf);
    }
    // Other items (kept as read), and an entry that ends with an item
    // header and no value, or a cut header, just before its "$$$$".
    if (Chance(30)) items += "> <NOTE>\n" + Garble(Int(0, 300)) + "\n" + Garble(Int(1, 40)) + "\n\n";
    if (Chance(15)) items += Chance(50) ? "> <NO_VALUE>\n" : "> <\n";
    return Join(mol) + items + Separator();
  }

  // The line that ends an entry, now and then with blanks or a tab around
  // it, which the reader and the index both take for one.
  std::string Separator()
  {
    static const char *forms[] = {"  $$$$\n", "$$$$ \n", "\t$$$$\t\r\n", "$$$$\r\n"};
    return Chance(85) ? "$$$$\n" : forms[Int(0, 3)];
  }

  // An entry damaged between its first line and its "M  END".
  std::string Damaged(const std::string &name)
  {
    std::vector<std::string> mol = Pick();
    int rounds = Int(1, 4);
    for (int r = 0; r < rounds && !mol.empty(); r++) Damage(mol);
    std::string items = Chance(70) ? "> <name>\n" + name + "\n\n" : "";
    return Join(mol) + items + Separator();
  }

  // Lines of noise and nothing else.
  std::string Garbage()
  {
    std::string s;
    for (int i = Int(0, 12); i > 0; i--) s += Garble(Int(0, 90)) + "\n";
    return s + "$$$$\n";
  }

  // A well-formed entry of a random graph: self bonds, double bonds between
  // two atoms, crowded atoms, nitro abbreviations, odd bond types.
  std::string Odd(const std::string &name)
  {
    static const char *symbols[] = {"C", "C", "C", "N", "O", "S", "Fe", "Qq", "D", "Cl", "P"};
    int na = Int(1, Chance(10) ? 120 : 30);
    std::vector<std::string> atoms;
    for (int i = 0; i < na; i++) atoms.push_back(symbols[Int(0, 10)]);
    std::vector<std::array<int, 3>> bonds;
    for (int i = 2; i <= na; i++)
      if (Chance(90)) bonds.push_back({Int(1, i - 1), i, Chance(80) ? 1 : Int(0, 9)});
    for (int k = Int(0, na); k > 0; k--) bonds.push_back({Int(1, na), Int(1, na), Int(1, 3)});
    if (Chance(10))  // one atom with many neighbours
      for (int i = 2; i <= std::min(na, 12); i++) bonds.push_back({1, i, 1});
    if (bonds.size() > 255) bonds.resize(255);
    char buf[160];
    std::string s = name + "\n  QzFuzz\n\n";
    snprintf(buf, sizeof buf, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", na, (int)bonds.size());
    s += buf;
    for (const auto &a : atoms) {
      snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0  0  0  0  0  0  0  0\n", 0.1 * Int(-99, 99),
               0.1 * Int(-99, 99), 0.0, a.c_str(), Chance(90) ? 0 : Int(0, 7));
      s += buf;
    }
    for (const auto &b : bonds) {
      snprintf(buf, sizeof buf, "%3d%3d%3d  0  0  0  0\n", b[0], b[1], b[2]);
      s += buf;
    }
    return s + "M  END\n" + Separator();
  }

 private:
  std::vector<std::string> Pick() { return pool_[Int(0, (int)pool_.size() - 1)]; }

  static std::string Join(const std::vector<std::string> &lines)
  {
    std::string s;
    for (const auto &l : lines) s += l + "\n";
    return s;
  }

  void Damage(std::vector<std::string> &mol)
  {
    int n = (int)mol.size();
    int i = Int(0, n - 1);
    std::string &line = mol[i];
    switch (Int(0, 11)) {
      case 0: mol.erase(mol.begin() + i); break;
      case 1: mol.insert(mol.begin() + i, line); break;
      case 2: std::swap(line, mol[Int(0, n - 1)]); break;
      case 3: line.resize(Int(0, (int)line.size())); break;
      case 4:
        for (int k = Int(1, 5); k > 0 && !line.empty(); k--) line[Int(0, (int)line.size() - 1)] = Byte();
        break;
      case 5: mol.insert(mol.begin() + i, Garble(Int(0, 80))); break;
      case 6: mol.resize(Int(std::min(3, n), n)); break;  // a block cut short: the entry ends early
      case 7: {  // counts that do not match the blocks
        char buf[8];
        snprintf(buf, sizeof buf, "%3d%3d", Int(-5, 300), Int(-5, 300));
        if (n > 3) mol[3].replace(0, std::min<size_t>(6, mol[3].size()), buf);
        break;
      }
      case 8: {  // atom numbers outside the atom block, or self bonds
        char buf[8];
        int a = Int(-1, 260);
        snprintf(buf, sizeof buf, "%3d%3d", a, Chance(30) ? a : Int(-1, 260));
        if (line.size() >= 6 && line.find('.') == std::string::npos) line.replace(0, 6, buf);
        break;
      }
      case 9: {  // a symbol that is unknown, crowded or expanded
        static const char *symbols[] = {"Fe", "Qq", "Xx", "CL", "D", "Cla", "", "123"};
        if (line.size() >= 34 && line.find('.') != std::string::npos)
          line.replace(31, 3, std::string(symbols[Int(0, 7)]) + "   ", 0, 3);
        break;
      }
      case 10: line += Garble(Int(100, 400)); break;
      case 11: {  // coordinates no layout can hold
        static const char *values[] = {"1e308", "-inf", "nan", "99999999", "-1e-320"};
        if (line.size() >= 10 && line.find('.') != std::string::npos) line.replace(0, 10, values[Int(0, 4)]);
        break;
      }
    }
  }

  std::mt19937 rng_;
  std::vector<std::vector<std::string>> pool_;
};

// An entry as written: its number ("Entry N"), comment line and name item.
struct WrittenEntry {
  int number;
  std::string comment, name;
};

std::vector<WrittenEntry> Written(const std::string &path)
{
  std::vector<WrittenEntry> out;
  std::vector<std::string> lines = Lines(ReadFile(path));
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i].rfind("Entry ", 0) == 0 && i + 2 < lines.size())
      out.push_back({atoi(lines[i].c_str() + 6), lines[i + 2], ""});
    if (lines[i] == "> <name>" && i + 1 < lines.size() && !out.empty()) out.back().name = lines[i + 1];
  }
  return out;
}

// Entry numbers in the reports a run printed: entries that could not be
// read, or (by the other tag) entries written without their layout.
std::set<int> Reported(const std::string &printed, const std::string &tag = "Can't read SDF entry no: ")
{
  std::set<int> numbers;
  for (size_t p = printed.find(tag); p != std::string::npos; p = printed.find(tag, p + 1))
    numbers.insert(atoi(printed.c_str() + p + tag.size()));
  return numbers;
}

// Runs main as the console program does with file arguments, every report
// printed; returns the exit code and the printed text.
std::pair<int, std::string> RunPrinted(const std::vector<std::string> &args)
{
  snprintf(gJNIStr, sizeof gJNIStr, "%s", kDone);
  gEchoStatus = 1;
  testing::internal::CaptureStdout();
  int rc = RunMain(args);
  std::string printed = testing::internal::GetCapturedStdout();
  gEchoStatus = 0;
  return {rc, printed};
}

}  // namespace

TEST(Fuzz, MixedFilesOfGoodAndDamagedEntries)
{
  const unsigned seed = (unsigned)EnvInt("ORMUND_FUZZ_SEED", 20260614);
  const int runs = EnvInt("ORMUND_FUZZ_RUNS", 400);
  Fuzzer fz(seed);
  ScratchDir dir;
  std::string in = dir.File("in.sdf"), out = dir.File("out.sdf");
  alarm(600);  // a hang ends the test program instead of the whole CI run
  int nGood = 0, nWritten = 0, nReported = 0, nLayoutFailed = 0;

  for (int run = 0; run < runs; run++) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run));
    int total = fz.Int(1, 14);
    std::string text;
    std::vector<int> good;
    for (int pos = 1; pos <= total; pos++) {
      std::string name = "entry-" + std::to_string(pos);
      switch (fz.Int(0, 9)) {
        case 0: case 1: case 2: case 3:
          text += fz.Good(name);
          good.push_back(pos);
          break;
        case 4: case 5: case 6: text += fz.Damaged(name); break;
        case 7: text += fz.Garbage(); break;
        default: text += fz.Odd(name); break;
      }
    }
    WriteFile(in, text);
    std::string mode = fz.Chance(80) ? "0" : fz.Chance(50) ? "1" : "2";

    auto [rc, printed] = RunPrinted({in, out, "1", "100000", mode});
    std::vector<WrittenEntry> written = Written(out);
    std::set<int> reported = Reported(printed), seen, commented;
    for (const auto &w : written) {
      EXPECT_TRUE(w.number >= 1 && w.number <= total) << w.number;
      EXPECT_TRUE(seen.insert(w.number).second) << "entry " << w.number << " written twice";
      EXPECT_EQ(reported.count(w.number), 0u) << "entry " << w.number << " written and reported";
      if (!w.comment.empty()) commented.insert(w.number);
    }
    nLayoutFailed += (int)commented.size();
    EXPECT_EQ(Reported(printed, "Can't calculate 2D coordinates of entry no: "), commented)
        << "each entry written without its layout is shown";
    ASSERT_EQ(rc, reported.empty() && commented.empty() ? 0 : RUN_ENTRIES_REPORTED) << printed;
    EXPECT_EQ(seen.size() + reported.size(), (size_t)total) << "every entry is written or reported";
    for (int pos : good) {
      bool found = false;
      for (const auto &w : written) found |= w.number == pos && w.name == "entry-" + std::to_string(pos);
      EXPECT_TRUE(found) << "good entry " << pos << " of " << total << " not written under its number";
    }
    nGood += (int)good.size();
    nWritten += (int)written.size();
    nReported += (int)reported.size();
    if (reported.empty()) {
      EXPECT_STREQ(gJNIStr, kDone);
    }

    // The index finds the same entries; a run from entry `from` numbers them anew.
    ASSERT_EQ(CreateIndex(in.c_str()), total);
    int from = fz.Int(1, total);
    auto [rc2, printed2] = RunPrinted({in, out, std::to_string(from), "100000", mode});
    bool laidOutBadly = false;
    for (const auto &w : Written(out)) laidOutBadly |= !w.comment.empty();
    ASSERT_EQ(rc2, Reported(printed2).empty() && !laidOutBadly ? 0 : RUN_ENTRIES_REPORTED) << printed2;
    for (int pos : good)
      if (pos >= from) {
        bool found = false;
        for (const auto &w : Written(out)) found |= w.number == pos - from + 1 && w.name == "entry-" + std::to_string(pos);
        EXPECT_TRUE(found) << "good entry " << pos << " from entry " << from;
      }

    // A run that cannot write does not finish and says so.
    if (run % 10 == 0 && std::filesystem::exists("/dev/full")) {
      auto [rc3, printed3] = RunPrinted({in, "/dev/full", "1", "100000", mode});
      if (!seen.empty()) {
        EXPECT_EQ(rc3, RUN_WRITE_FAILED) << printed3;
      }
    }
  }
  alarm(0);
  // The runs met every outcome: entries written, refused, and not laid out.
  printf("fuzz: %d good entries, %d written, %d reported, %d written without layout\n", nGood, nWritten, nReported,
         nLayoutFailed);
  EXPECT_GT(nWritten, nGood);
  EXPECT_GT(nReported, 0);
  EXPECT_GT(nLayoutFailed, 0);
}
