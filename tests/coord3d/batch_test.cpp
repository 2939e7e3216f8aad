// Whole batches through the console program and the JNI entry: an output
// that is the input under any name, an output that cannot be opened or
// written, damaged entries among many good ones, the reports on standard
// error with the entry they concern, a fragment that cannot be built, help,
// and the README's example.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "FakeJvm.h"
#include "TavrelJNI.h"
#include "TavrelTestUtil.h"

using namespace tavrel;
using tavrel_test::AtomLine;
using tavrel_test::BondLine;
using tavrel_test::FakeJvm;
using tavrel_test::Molfile;
using tavrel_test::ReadFile;
using tavrel_test::WriteFile;

namespace {

namespace fs = std::filesystem;

const char kSameFile[] = "Error in central control of Tavrel: Output file is the input file.";
const char kCannotWrite[] = "Error in molecule output: Can't write output file.";
const char kCannotOpen[] = "Error in molecule output: Can't open output file.";

// A good entry: a chain of n carbons and an oxygen (the alcohols), so every
// one goes through perception and the model builder.
std::string Alcohol(const std::string &name, int carbons, const std::string &tail = "$$$$\n")
{
  std::vector<AtomLine> atoms;
  std::vector<BondLine> bonds;
  for (int i = 0; i <= carbons; i++) {
    atoms.push_back({1.3 * i, i % 2 ? 0.75 : 0.0, i < carbons ? "C" : "O"});
    if (i > 0) bonds.push_back({i, i + 1, 1});
  }
  return Molfile(name, atoms, bonds, "", tail);
}

// Titles of the records of an SD file, in order.
std::vector<std::string> Titles(const std::string &sd)
{
  std::vector<std::string> lines = tavrel_test::Lines(sd), titles;
  for (size_t i = 0; i < lines.size(); i++)
    if (i == 0 || lines[i - 1] == "$$$$") titles.push_back(lines[i]);
  return titles;
}

// The records of an SD file with each program line (the second line, which
// holds the date and time of the run) blanked, so that two runs compare
// alike even when a minute passes between them.
std::string WithoutProgramLines(const std::string &sd)
{
  std::vector<std::string> lines = tavrel_test::Lines(sd);
  std::string out;
  for (size_t i = 0; i < lines.size(); i++)
    out += (i == 1 || (i >= 2 && lines[i - 2] == "$$$$") ? std::string() : lines[i]) + "\n";
  return out;
}

// Atom counts of the records of an SD file (from their counts lines).
std::vector<int> AtomCounts(const std::string &sd)
{
  std::vector<std::string> lines = tavrel_test::Lines(sd);
  std::vector<int> counts;
  for (size_t i = 0; i + 3 < lines.size(); i++)
    if (i == 0 || lines[i - 1] == "$$$$") counts.push_back(std::atoi(lines[i + 3].substr(0, 3).c_str()));
  return counts;
}

std::vector<std::string> Listing(const fs::path &folder)
{
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct ConsoleRun {
  int status;
  std::string out, err;
};

class BatchTest : public tavrel_test::TavrelTest {
 protected:
  // The console program in the current folder (the test's scratch folder);
  // its standard output and error are kept outside it.
  ConsoleRun Console(const std::string &arguments, const std::string &folder = ".", const std::string &answers = "")
  {
    std::string out = capture_.File("stdout.txt"), err = capture_.File("stderr.txt"), in = capture_.File("stdin.txt");
    WriteFile(in, answers);
    std::string command = "cd '" + folder + "' && " + std::string(TAVREL_CONSOLE) + " " + arguments + " >'" + out +
                          "' 2>'" + err + "' <'" + in + "'";
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
  }

  testfiles::ScratchFolder capture_{"tavrel_console"};
  FakeJvm jvm_;
};

TEST_F(BatchTest, AnOutputThatIsTheInputIsRefusedUnderAnyName)
{
  std::string input;
  for (int i = 1; i <= 40; i++) input += Alcohol("alcohol " + std::to_string(i), 1 + i % 3);
  WriteFile("in.sdf", input);
  fs::create_symlink("in.sdf", "link.sdf");
  fs::create_hard_link("in.sdf", "hard.sdf");
  std::string here = fs::current_path().filename().string();
  for (const std::string &output : std::vector<std::string>{"in.sdf", "./in.sdf", "../" + here + "/in.sdf", "link.sdf", "hard.sdf",
                                    fs::absolute("in.sdf").string()}) {
    ConsoleRun run = Console("in.sdf " + output);
    EXPECT_EQ(run.status, 1) << output;
    EXPECT_EQ(run.err, "'" + output + "': " + kSameFile + "\n");
    EXPECT_EQ(ReadFile("Error.txt"), std::string(kSameFile) + "\n");
    EXPECT_EQ(ReadFile("in.sdf"), input) << output;

    EXPECT_EQ(jvm_.Call("in.sdf", output, INPUT_MOLFILE, OUTPUT_V2000, 1), kSameFile);
    EXPECT_EQ(ReadFile("in.sdf"), input) << output;
  }
  // Named by an option file, for any output type (BRCT appends).
  for (const char *type : {"MOLFILE", "BRCT"}) {
    WriteFile("job.opt", std::string("INPUT(MOLFILE)=in.sdf\nOUTPUT(") + type + ")=./link.sdf\nEXECUTE\n");
    ConsoleRun run = Console("job.opt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("'./link.sdf': ") + kSameFile + "\n");
    EXPECT_EQ(ReadFile("in.sdf"), input);
  }
  // A copy is another file: it is written.
  fs::copy_file("in.sdf", "copy.sdf");
  ConsoleRun run = Console("in.sdf copy.sdf");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Titles(ReadFile("copy.sdf")).size(), 40u);
}

// An output that names another file of the run, under any name: the
// option file itself, the RasMol location. The run stops before anything
// is written, with exit code 1, and the file keeps its bytes.
TEST_F(BatchTest, AnOutputNamingAFileOfTheRunIsRefused)
{
  WriteFile("in.sdf", Alcohol("ethanol", 2));
  WriteFile("viewer", "#!/bin/sh\n");
  fs::create_symlink("job.opt", "job_link.opt");
  const std::string kOption = "Error in central control of Tavrel: Output file is the option file.";
  const std::string kLocation = "Error in central control of Tavrel: Output file is the RasMol location.";
  struct Case {
    std::string type, output, location, message;
  } cases[] = {
      {"V2000", "job.opt", "", kOption},
      {"MOLFILE", "./job.opt", "", kOption},
      {"V2000", "job_link.opt", "", kOption},
      {"V2000", "job_hard.opt", "", kOption},
      {"BRCT", "job.opt", "", kOption},
      {"RASMOL", "viewer", "viewer", kLocation},
      {"RASMOL", "viewer_link", "viewer", kLocation},
      {"V2000", "viewer", "./viewer_hard", kLocation},
      {"V2000", "in_hard.sdf", "viewer", "Error in central control of Tavrel: Output file is the input file."},
  };
  fs::create_symlink("viewer", "viewer_link");
  fs::create_hard_link("viewer", "viewer_hard");
  fs::create_hard_link("in.sdf", "in_hard.sdf");
  for (const Case &c : cases) {
    std::string job = "INPUT(MOLFILE)=in.sdf\nOUTPUT(" + c.type + ")=" + c.output + "\n" +
                      (c.location.empty() ? "" : "LOCATION(RASMOL)=" + c.location + "\n") + "EXECUTE\n";
    fs::remove("job_hard.opt");
    WriteFile("job.opt", job);
    fs::create_hard_link("job.opt", "job_hard.opt");
    std::vector<std::string> before = Listing(".");
    const std::string viewer = ReadFile("viewer"), input = ReadFile("in.sdf");
    ConsoleRun run = Console("job.opt");
    EXPECT_EQ(run.status, 1) << c.output;
    EXPECT_EQ(run.err, "'" + c.output + "': " + c.message + "\n");
    EXPECT_EQ(ReadFile("job.opt"), job);
    EXPECT_EQ(ReadFile("viewer"), viewer);
    EXPECT_EQ(ReadFile("in.sdf"), input);
    before.push_back("Error.txt");
    std::sort(before.begin(), before.end());
    before.erase(std::unique(before.begin(), before.end()), before.end());
    EXPECT_EQ(Listing("."), before) << c.output;  // nothing written but the message
  }
  // Another file is written.
  WriteFile("job.opt", "INPUT(MOLFILE)=in.sdf\nOUTPUT(V2000)=out.sdf\nLOCATION(RASMOL)=viewer\nEXECUTE\n");
  ConsoleRun run = Console("job.opt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Titles(ReadFile("out.sdf")), std::vector<std::string>{"ethanol"});
}

// An output that is the console run's message file, "Error.txt" in the
// current folder, under any name, whether the file exists yet or not: the
// run would write its records and its messages into one file. It is
// refused before anything is written, with exit code 1, and the file holds
// the message alone. The host's server mode writes no message file.
TEST_F(BatchTest, AnOutputThatIsTheErrorFileIsRefused)
{
  WriteFile("in.sdf", Alcohol("ethanol", 2));
  const std::string kErrorFile = "Error in central control of Tavrel: Output file is the error file.";
  const std::string here = fs::current_path().filename().string();
  fs::create_directory("sub");
  fs::create_symlink("Error.txt", "link.txt");            // dangling while there is no Error.txt
  fs::create_symlink("../Error.txt", "sub/up_link.txt");  // relative to its own folder
  struct Case {
    std::string output;
    bool exists;  // Error.txt exists before the run
  } cases[] = {
      {"Error.txt", false}, {"./Error.txt", false}, {"sub/../Error.txt", false}, {"../" + here + "/Error.txt", false},
      {fs::absolute("Error.txt").string(), false}, {"link.txt", false}, {"sub/up_link.txt", false},
      {"Error.txt", true}, {"link.txt", true}, {"hard.txt", true},
  };
  for (const Case &c : cases) {
    fs::remove("Error.txt");
    fs::remove("hard.txt");
    if (c.exists) {
      WriteFile("Error.txt", "messages of an earlier run\n");
      fs::create_hard_link("Error.txt", "hard.txt");
    }
    std::vector<std::string> before = Listing(".");
    ConsoleRun run = Console("in.sdf " + c.output);
    EXPECT_EQ(run.status, 1) << c.output;
    EXPECT_EQ(run.err, "'" + c.output + "': " + kErrorFile + "\n");
    EXPECT_EQ(ReadFile("Error.txt"), kErrorFile + "\n") << c.output;
    before.push_back("Error.txt");
    std::sort(before.begin(), before.end());
    before.erase(std::unique(before.begin(), before.end()), before.end());
    EXPECT_EQ(Listing("."), before) << c.output;  // nothing written but the message
  }
  // "Error.txt" a link to a name that does not exist yet: the output of that
  // name would get the records, and the first message would empty it.
  fs::remove("Error.txt");
  fs::create_symlink("out.sdf", "Error.txt");
  for (const std::string output : {"out.sdf", "./out.sdf", "sub/../out.sdf"}) {
    fs::remove("out.sdf");
    ConsoleRun run = Console("in.sdf " + output);
    EXPECT_EQ(run.status, 1) << output;
    EXPECT_EQ(run.err, "'" + output + "': " + kErrorFile + "\n");
  }
  fs::remove("out.sdf");
  ConsoleRun other = Console("in.sdf other.sdf");
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(Titles(ReadFile("other.sdf")), std::vector<std::string>{"ethanol"});
  // Named by an option file.
  fs::remove("Error.txt");
  WriteFile("job.opt", "INPUT(MOLFILE)=in.sdf\nOUTPUT(V2000)=./Error.txt\nEXECUTE\n");
  ConsoleRun run = Console("job.opt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "'./Error.txt': " + kErrorFile + "\n");
  EXPECT_EQ(ReadFile("Error.txt"), kErrorFile + "\n");
  // Another file of that name, in another folder, is written.
  run = Console("in.sdf sub/Error.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Titles(ReadFile("sub/Error.txt")), std::vector<std::string>{"ethanol"});
  // The host writes no message file: the name is an output like any other.
  fs::remove("Error.txt");
  EXPECT_EQ(jvm_.Call("in.sdf", "Error.txt", INPUT_MOLFILE, OUTPUT_V2000, 1), "Calculation of 3D coordinates terminated");
  EXPECT_EQ(Titles(ReadFile("Error.txt")), std::vector<std::string>{"ethanol"});
}

// An input or an option file that is the console run's message file,
// "Error.txt" in the current folder, under any name: the first message
// would empty it. The run is refused before anything is read or written,
// the message goes to standard error only, and the file keeps its bytes.
TEST_F(BatchTest, AnInputOrOptionFileThatIsTheErrorFileIsRefused)
{
  // Good entries and damaged ones, each of which gives a message.
  const std::string damaged = "cut\n\n\n  1  0\n    0.0000\n$$$$\n";
  std::string input;
  for (int i = 1; i <= 40; i++) input += Alcohol("alcohol " + std::to_string(i), 1 + i % 3) + (i % 10 ? "" : damaged);
  const std::string kInput = "Error in central control of Tavrel: Input file is the error file.";
  const std::string kOption = "Error in central control of Tavrel: Option file is the error file.";
  fs::create_symlink("Error.txt", "link.sdf");
  fs::create_symlink("Error.txt", "link.opt");
  struct Case {
    std::string content;    // of Error.txt
    std::string arguments;  // of the console program
    std::string named;      // the file the message names
    std::string message;
  } cases[] = {
      {input, "Error.txt out.sdf", "Error.txt", kInput},
      {input, "./Error.txt out.sdf", "./Error.txt", kInput},
      {input, "link.sdf out.sdf", "link.sdf", kInput},
      {input, "hard.sdf out.sdf", "hard.sdf", kInput},
      {input, "run.opt", "hard.sdf", kInput},
      {"INPUT(MOLFILE)=in.sdf\nOUTPUT(V2000)=out.sdf\nEXECUTE\n", "Error.txt", "Error.txt", kOption},
      {"INPUT(MOLFILE)=in.sdf\nOUTPUT(V2000)=out.sdf\nEXECUTE\n", "link.opt", "link.opt", kOption},
      {"INPUT(MOLFILE)=in.sdf\nOUTPUT(V2000)=out.sdf\nEXECUTE\n", "hard.opt", "hard.opt", kOption},
  };
  WriteFile("in.sdf", input);
  WriteFile("run.opt", "INPUT(MOLFILE)=hard.sdf\nOUTPUT(V2000)=out.sdf\nEXECUTE\n");
  for (const Case &c : cases) {
    for (const char *name : {"Error.txt", "hard.sdf", "hard.opt"}) fs::remove(name);
    WriteFile("Error.txt", c.content);
    fs::create_hard_link("Error.txt", "hard.sdf");
    fs::create_hard_link("Error.txt", "hard.opt");
    std::vector<std::string> before = Listing(".");
    ConsoleRun run = Console(c.arguments);
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_EQ(run.err, "'" + c.named + "': " + c.message + "\n") << c.arguments;
    EXPECT_EQ(ReadFile("Error.txt"), c.content) << c.arguments;
    EXPECT_EQ(Listing("."), before) << c.arguments;  // nothing written
  }
  // "Error.txt" that is itself a link to the input.
  fs::remove("Error.txt");
  fs::create_symlink("in.sdf", "Error.txt");
  ConsoleRun linked = Console("in.sdf out.sdf");
  EXPECT_EQ(linked.status, 1);
  EXPECT_EQ(linked.err, "'in.sdf': " + kInput + "\n");
  EXPECT_EQ(ReadFile("in.sdf"), input);
  EXPECT_FALSE(fs::exists("out.sdf"));
  fs::remove("Error.txt");

  // A faulty option file that names it as the input: the message is not
  // written into it either.
  WriteFile("Error.txt", input);
  WriteFile("run.opt", "INPUT(MOLFILE)=Error.txt\nLIMIT=0\nEXECUTE\n");
  ConsoleRun run = Console("run.opt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error while reading option file: Syntax error occurred.\nCharacters read: 'LIMIT=0'\n");
  EXPECT_EQ(ReadFile("Error.txt"), input);

  // A dialogue: the message file of its first pass is refused as the input
  // of the next, and keeps the first pass's message.
  fs::remove("Error.txt");
  run = Console("", ".", "missing.sdf\nout.sdf\nError.txt\nout.sdf\n");
  const std::string first = ReadFile("Error.txt");
  EXPECT_EQ(first, "Error while reading Molfile (mol->rid = ): Can't open Input File.\nLine: 0\n\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(kInput), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists("out.sdf"));

  // A copy is another file: it is read, its damaged entries reported.
  WriteFile("copy.sdf", input);
  fs::remove("Error.txt");
  run = Console("copy.sdf out.sdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Titles(ReadFile("out.sdf")).size(), 40u);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 8);  // four messages of two lines
  // The host writes no message file: the name is an input like any other.
  WriteFile("Error.txt", input);
  EXPECT_EQ(jvm_.Call("Error.txt", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1),
            "Error while reading Molfile (mol->rid = cut): Can't read atom information.\nLine: 5\n\n"
            "Warning: multiple fragments (only one is displayed)");
  EXPECT_EQ(Titles(ReadFile("out.sdf")).size(), 40u);
  EXPECT_EQ(ReadFile("Error.txt"), input);
}

// A folder given as the input, for every input type read from a file, or as
// the option file: refused as a folder and named, before anything is
// written.
TEST_F(BatchTest, AFolderIsRefusedAsAFolderAndNamed)
{
  fs::create_directory("folder.sdf");
  const std::string kFolder = "Error in central control of Tavrel: Input file is a folder.";
  ConsoleRun run = Console("folder.sdf out.sdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "'folder.sdf' (Is a directory): " + kFolder + "\n");
  EXPECT_EQ(ReadFile("Error.txt"), kFolder + "\n");
  EXPECT_FALSE(fs::exists("out.sdf"));
  for (const char *type : {"MOLFILE", "CTX", "CTXHF", "ROSDAL", "VELDRAN", "BRCT"}) {
    WriteFile("job.opt", std::string("INPUT(") + type + ")=./folder.sdf\nOUTPUT(V2000)=out.sdf\nEXECUTE\n");
    run = Console("job.opt");
    EXPECT_EQ(run.status, 1) << type;
    EXPECT_EQ(run.err, "'./folder.sdf' (Is a directory): " + kFolder + "\n") << type;
    EXPECT_FALSE(fs::exists("out.sdf")) << type;
  }
  run = Console("folder.sdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "'folder.sdf' (Is a directory): Error in central control of Tavrel: Can't open option file.\n");
  EXPECT_EQ(jvm_.Call("folder.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1), kFolder);
  EXPECT_FALSE(fs::exists("out.sdf"));
}

// A V3000 record, as RDKit writes one, among V2000 records: it is reported
// as what it is, with its entry, and the records after it are written.
TEST_F(BatchTest, AV3000RecordIsReportedAndPassedOver)
{
  const std::string v3000 =
      "ethanol V3000\n     RDKit          2D\n\n  0  0  0  0  0  0  0  0  0  0999 V3000\n"
      "M  V30 BEGIN CTAB\nM  V30 COUNTS 3 2 0 0 0\nM  V30 BEGIN ATOM\n"
      "M  V30 1 C -1.299038 -0.250000 0.000000 0\nM  V30 2 C 0.000000 0.500000 0.000000 0\n"
      "M  V30 3 O 1.299038 -0.250000 0.000000 0\nM  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 1 1 2\n"
      "M  V30 2 1 2 3\nM  V30 END BOND\nM  V30 END CTAB\nM  END\n>  <ID>  (1) \n2\n\n$$$$\n";
  WriteFile("in.sdf", Alcohol("a", 2) + v3000 + Alcohol("c", 3));
  ConsoleRun run = Console("in.sdf out.sdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Entry 2 (ethanol V3000): Error while reading Molfile (mol->rid = ethanol V3000): V3000 records "
                     "are not read.\nLine: 4\n");
  EXPECT_EQ(Titles(ReadFile("out.sdf")), (std::vector<std::string>{"a", "c"}));
}

// An entry keeps its title as written, an empty or blank one too, so an
// untouched entry is written alike in a batch and alone; reports name such
// an entry by its number.
TEST_F(BatchTest, AnEntryKeepsItsTitleInABatchAsAlone)
{
  const std::vector<std::string> titles = {"", "   ", "\t", " ethanol "};
  std::string batch;
  for (size_t i = 0; i < titles.size(); i++) {
    WriteFile("alone.sdf", Alcohol(titles[i], 2));
    ConsoleRun run = Console("alone.sdf alone_out.sdf");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> alone = Titles(ReadFile("alone_out.sdf"));
    EXPECT_EQ(alone, std::vector<std::string>{titles[i]});
    batch += Alcohol(titles[i], 2);
  }
  WriteFile("in.sdf", batch);
  ConsoleRun run = Console("in.sdf out.sdf");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Titles(ReadFile("out.sdf")), titles);

  // A warned entry and a damaged one, both without a title.
  std::string wedged = Molfile("  ", {{0, 0, "C"}, {0, 1, "F"}, {-0.87, -0.5, "Cl"}, {0.87, -0.5, "Br"}},
                               {{1, 2, 1, 1}, {1, 3, 1}, {1, 4, 1}});
  WriteFile("in.sdf", Alcohol("", 2) + wedged + "\n\n\n  1  0\n    0.0000\n$$$$\n");
  run = Console("in.sdf out.sdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Entry 2: Warning: up/down at atom 1 added\n"
            "Entry 3: Error while reading Molfile (mol->rid = Entry 3): Can't read atom information.\nLine: 5\n");
  EXPECT_EQ(Titles(ReadFile("out.sdf")), (std::vector<std::string>{"", "  "}));
  // A ROSDAL record without a name, whose carbon cannot be standardised.
  WriteFile("in.ros", "1C-2C.\n1C(+2)-2C.\n");
  WriteFile("job.opt", "INPUT(ROSDAL)=in.ros\nOUTPUT(V2000)=out.sdf\nEXECUTE\n");
  run = Console("job.opt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.substr(0, 66), "Entry 2: Error in standardisation of input data: Atom type not all") << run.err;
}

// A V2000 record as a test reads it: the counts line, the atom block's mass
// difference and charge code, the property lines, "M  END" and what
// follows it up to "$$$$".
struct V2000Record {
  std::string title, counts;
  std::vector<std::string> symbols;
  std::vector<int> massDifferences, chargeCodes;
  std::set<std::pair<int, int>> bonds;  // atom numbers, lower first
  std::map<std::string, std::vector<std::pair<int, int>>> properties;  // "CHG", "RAD", "ISO"
  int propertyLines = 0;
  bool end = false;
  std::string after;  // the data items
};

std::vector<V2000Record> ReadV2000(const std::string &sd)
{
  std::vector<V2000Record> records;
  std::vector<std::string> lines = tavrel_test::Lines(sd);
  size_t k = 0;
  while (k + 3 < lines.size()) {
    V2000Record r;
    r.title = lines[k];
    r.counts = lines[k + 3];
    int atoms = std::atoi(r.counts.substr(0, 3).c_str()), bonds = std::atoi(r.counts.substr(3, 3).c_str());
    k += 4;
    for (int i = 0; i < atoms && k < lines.size(); i++, k++) {
      r.symbols.push_back(lines[k].substr(31, 3));
      r.massDifferences.push_back(std::atoi(lines[k].substr(34, 2).c_str()));
      r.chargeCodes.push_back(std::atoi(lines[k].substr(36, 3).c_str()));
    }
    for (int i = 0; i < bonds && k < lines.size(); i++, k++) {
      int a = std::atoi(lines[k].substr(0, 3).c_str()), b = std::atoi(lines[k].substr(3, 3).c_str());
      r.bonds.insert({std::min(a, b), std::max(a, b)});
    }
    for (; k < lines.size() && lines[k] != "$$$$" && !r.end; k++) {
      if (lines[k] == "M  END") {
        r.end = true;
        continue;
      }
      r.propertyLines++;
      std::string tag = lines[k].substr(3, 3);
      int n = std::atoi(lines[k].substr(6, 3).c_str());
      for (int e = 0; e < n; e++)
        r.properties[tag].push_back({std::atoi(lines[k].substr(9 + 8 * e, 4).c_str()),
                                     std::atoi(lines[k].substr(13 + 8 * e, 4).c_str())});
    }
    for (; k < lines.size() && lines[k] != "$$$$"; k++) r.after += lines[k] + "\n";
    k++;
    records.push_back(r);
  }
  return records;
}

// The value lines of a record's data item.
std::vector<std::string> Item(const std::string &items, const std::string &label)
{
  std::vector<std::string> lines = tavrel_test::Lines(items), value;
  size_t k = 0;
  while (k < lines.size() && !(lines[k][0] == '>' && lines[k].find("<" + label + ">") != std::string::npos)) k++;
  for (k++; k < lines.size() && !lines[k].empty(); k++) value.push_back(lines[k]);
  return value;
}

// Radicals as RDKit and Open Babel write them ("M  RAD" with the MDL
// multiplicity: 2 doublet, 3 triplet), through the plain run and with
// hydrogens written: each radical atom keeps the hydrogens RDKit gives it
// (the record's RADICALS item: atom, unpaired electrons, hydrogens) and its
// multiplicity, and the molecule all of its hydrogens. Tavrel reads its own
// records back to the same ones.
TEST_F(BatchTest, RadicalsOfOtherToolkitsKeepTheirHydrogensAndMultiplicity)
{
  WriteFile("radicals.sdf", ReadFile(tavrel_test::DataPath("toolkit_radicals.sdf")));
  WriteFile("job.opt", "INPUT(MOLFILE)=radicals.sdf\nOUTPUT(V2000)=filled.sdf\nHFILL=ON\nEXECUTE\n");
  ConsoleRun run = Console("job.opt");
  ASSERT_EQ(run.status, 0) << run.err;
  run = Console("radicals.sdf plain.sdf");
  ASSERT_EQ(run.status, 0) << run.err;
  run = Console("plain.sdf again.sdf");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<V2000Record> filled = ReadV2000(ReadFile("filled.sdf")), plain = ReadV2000(ReadFile("plain.sdf")),
                           again = ReadV2000(ReadFile("again.sdf"));
  ASSERT_EQ(filled.size(), 16u);  // eight molecules from each toolkit
  ASSERT_EQ(plain.size(), filled.size());
  ASSERT_EQ(again.size(), filled.size());
  for (size_t i = 0; i < filled.size(); i++) {
    const V2000Record &r = filled[i];
    std::vector<std::pair<int, int>> radicals;
    for (const std::string &line : Item(r.after, "RADICALS")) {
      int atom = 0, electrons = 0, hydrogens = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d", &atom, &electrons, &hydrogens), 3) << r.title;
      radicals.push_back({atom, electrons == 1 ? 2 : 3});
      int onAtom = 0;
      for (const auto &[a, b] : r.bonds)
        onAtom += (a == atom && r.symbols[size_t(b - 1)] == "H  ") || (b == atom && r.symbols[size_t(a - 1)] == "H  ");
      EXPECT_EQ(onAtom, hydrogens) << r.title << " atom " << atom;
    }
    ASSERT_FALSE(radicals.empty()) << r.title;
    EXPECT_EQ(r.properties.at("RAD"), radicals) << r.title;
    std::vector<std::string> total = Item(r.after, "HYDROGENS");
    ASSERT_EQ(total.size(), 1u) << r.title;
    EXPECT_EQ(std::count(r.symbols.begin(), r.symbols.end(), "H  "), std::atoi(total[0].c_str())) << r.title;

    EXPECT_EQ(plain[i].title, r.title);
    EXPECT_EQ(plain[i].properties, r.properties) << r.title;  // charges and radicals as with hydrogens
    EXPECT_EQ(again[i].title, r.title);
    EXPECT_EQ(again[i].symbols, plain[i].symbols) << r.title;
    EXPECT_EQ(again[i].bonds, plain[i].bonds) << r.title;
    EXPECT_EQ(again[i].chargeCodes, plain[i].chargeCodes) << r.title;
    EXPECT_EQ(again[i].properties, plain[i].properties) << r.title;
  }
}

// The call the help text and the README show first writes V2000 records
// that keep what the input says of each atom and entry: charges, radicals
// and isotopes in "M  CHG", "M  RAD" and "M  ISO" lines, "M  END", the
// title as written and the data items after every record of the entry.
TEST_F(BatchTest, ThePlainRunWritesV2000RecordsThatKeepEveryLabel)
{
  const std::string longTitle = "a title of eighty characters, blanks and all, as the header line holds them, ok.";
  ASSERT_EQ(longTitle.size(), 80u);
  const std::string longValue(300, 'L');
  std::string deuterio = Molfile("chloroform-d", {{0, 0, "C"}, {1, 0, "Cl"}, {-1, 0, "Cl"}, {0, 1, "Cl"}, {0, -1, "H"}},
                                 {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}},
                                 "", "> <NOTE>\nlabelled by the mass difference only\n\n$$$$\n");
  deuterio.replace(deuterio.find(" H   0"), 6, " H   1");  // the hydrogen's mass difference: +1
  WriteFile("in.sdf",
            Molfile("methanol 13C", {{0, 0, "C"}, {1.3, 0, "O"}}, {{1, 2, 1}}, "M  ISO  1   1  13\n",
                    "> <CAS>\n14742-26-8\n\n$$$$\n") +
                deuterio +
                Molfile("sodium acetate", {{0, 0, "C"}, {1.3, 0.75, "C"}, {2.6, 0, "O"}, {1.3, 2.25, "O"}, {5, 5, "Na"}},
                        {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}}, "M  CHG  2   4  -1   5   1\n",
                        "> <ID>\n2\n\n> <LONG>\n" + longValue + "\nsecond line\n\n$$$$\n") +
                Molfile("methyl radical", {{0, 0, "C"}}, {}, "M  RAD  1   1   2\n") +
                Alcohol(longTitle, 2));
  ConsoleRun run = Console("in.sdf out.sdf");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<V2000Record> records = ReadV2000(ReadFile("out.sdf"));
  ASSERT_EQ(records.size(), 6u);
  for (const V2000Record &r : records) {
    EXPECT_EQ(r.counts.substr(33), " V2000") << r.title;
    EXPECT_TRUE(r.end) << r.title;
    EXPECT_EQ(std::atoi(r.counts.substr(30, 3).c_str()), r.propertyLines + 1) << r.title;  // with "M  END"
  }
  using Entries = std::vector<std::pair<int, int>>;
  EXPECT_EQ(records[0].title, "methanol 13C");
  EXPECT_EQ(records[0].properties["ISO"], (Entries{{1, 13}}));
  EXPECT_EQ(records[0].massDifferences, (std::vector<int>{1, 0}));
  EXPECT_EQ(records[0].after, "> <CAS>\n14742-26-8\n\n");
  EXPECT_EQ(records[1].title, "chloroform-d");
  EXPECT_EQ(records[1].properties["ISO"], (Entries{{5, 2}}));
  EXPECT_EQ(records[1].after, "> <NOTE>\nlabelled by the mass difference only\n\n");
  // Two fragments, two records, each with the entry's items.
  const std::string items = "> <ID>\n2\n\n> <LONG>\n" + longValue + "\nsecond line\n\n";
  EXPECT_EQ(records[2].title, "sodium acetate");
  EXPECT_EQ(records[2].properties["CHG"], (Entries{{4, -1}}));
  EXPECT_EQ(records[2].chargeCodes, (std::vector<int>{0, 0, 0, 5}));
  EXPECT_EQ(records[2].after, items);
  EXPECT_EQ(records[3].title, "sodium acetate");
  EXPECT_EQ(records[3].symbols, std::vector<std::string>{"Na "});
  EXPECT_EQ(records[3].properties["CHG"], (Entries{{1, 1}}));
  EXPECT_EQ(records[3].after, items);
  EXPECT_EQ(records[4].title, "methyl radical");
  EXPECT_EQ(records[4].properties["RAD"], (Entries{{1, 2}}));
  EXPECT_EQ(records[4].after, "");
  EXPECT_EQ(records[5].title, longTitle);

  // Several conformations of an entry: each record has its suffix and the
  // entry's items.
  WriteFile("butane.sdf", Molfile("n butane", {{0, 0, "C"}, {1.3, 0.75, "C"}, {2.6, 0, "C"}, {3.9, 0.75, "C"}},
                                  {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}}, "", "> <ID>\nC4\n\n$$$$\n"));
  WriteFile("job.opt", "INPUT(MOLFILE)=butane.sdf\nOUTPUT(V2000)=conformations.sdf\nCONFORM=3\nEXECUTE\n");
  run = Console("job.opt");
  ASSERT_EQ(run.status, 0) << run.err;
  records = ReadV2000(ReadFile("conformations.sdf"));
  ASSERT_EQ(records.size(), 3u);
  for (size_t i = 0; i < records.size(); i++) {
    EXPECT_EQ(records[i].title, "n butane  # " + std::to_string(i + 1) + "/3");
    EXPECT_TRUE(records[i].end);
    EXPECT_EQ(records[i].after, "> <ID>\nC4\n\n");
  }

  // The host chooses its output type itself: 3 is still the MOLFILE dialect.
  EXPECT_EQ(jvm_.Call("in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_MOLFILE, 0),
            "Warning: multiple fragments (only one is displayed)");
  std::vector<std::string> lines = tavrel_test::Lines(ReadFile("out.sdf"));
  EXPECT_EQ(lines[3], "  2  1  0  0  0  0");
  EXPECT_EQ(lines[4].substr(31, 8), "C   1  0");  // the mass difference of carbon 13
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "M  END"), 0);
}

// Only a whole "$MOL" or "M  END" line ends an entry's block: a line that
// mentions one takes no entry with it, and the entries after keep their
// numbers in the reports.
TEST_F(BatchTest, AMentionOfASeparatorEndsNoEntry)
{
  std::string mentions = Molfile("a", {{0, 0, "C"}, {1.3, 0, "O"}}, {{1, 2, 1}},
                                 "V    1 see $MOL notes\nV    2 not M  END\nM  CHG  1   2  -1\n");
  const std::string c = "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0\n";
  std::string damaged = "c\n\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n" + c + c + "  1  ?  1  0\nM  END\n$$$$\n";
  WriteFile("in.sdf", mentions + Alcohol("b", 2) + damaged + Alcohol("d", 1));
  ConsoleRun run = Console("in.sdf out.sdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Entry 3 (c): Error while reading Molfile (mol->rid = c): Can't read bond information.\nLine: 7\n");
  std::vector<V2000Record> records = ReadV2000(ReadFile("out.sdf"));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].title, "a");
  EXPECT_EQ(records[0].properties["CHG"], (std::vector<std::pair<int, int>>{{2, -1}}));
  EXPECT_EQ(records[1].title, "b");
  EXPECT_EQ(records[2].title, "d");
}

TEST_F(BatchTest, AFullDiskIsReportedOnceAndStopsTheRun)
{
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string input;
  for (int i = 1; i <= 30; i++) input += Alcohol("alcohol " + std::to_string(i), 2);
  WriteFile("in.sdf", input);
  ConsoleRun run = Console("in.sdf /dev/full");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, std::string("'/dev/full' (No space left on device): ") + kCannotWrite + "\n");
  EXPECT_EQ(ReadFile("Error.txt"), std::string(kCannotWrite) + "\n");

  EXPECT_EQ(jvm_.Call("in.sdf", "/dev/full", INPUT_MOLFILE, OUTPUT_V2000, 1), kCannotWrite);
  EXPECT_EQ(LibraryJob().fragAndConf, 0);
  // Every output type meets it (BRCT writes binary records by appending).
  for (int type : {OUTPUT_CTX, OUTPUT_ROSDAL, OUTPUT_SYBYL, OUTPUT_BRCT})
    EXPECT_EQ(jvm_.Call("in.sdf", "/dev/full", INPUT_MOLFILE, type, 1), kCannotWrite) << type;
}

TEST_F(BatchTest, AnOutputThatCannotBeOpenedIsReportedOnceAndStopsTheRun)
{
  std::string input;
  for (int i = 1; i <= 30; i++) input += Alcohol("alcohol " + std::to_string(i), 2);
  WriteFile("in.sdf", input);
  ConsoleRun run = Console("in.sdf missing/out.sdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, std::string("'missing/out.sdf' (No such file or directory): ") + kCannotOpen + "\n");
  EXPECT_EQ(ReadFile("Error.txt"), std::string(kCannotOpen) + "\n");
  EXPECT_EQ(jvm_.Call("in.sdf", "missing/out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1), kCannotOpen);
}

// Many good entries and a few damaged ones: every good entry is written, in
// order, with its atoms; every damaged one is reported with its number and
// title on standard error, and with the reader's own text in "Error.txt".
TEST_F(BatchTest, DamagedEntriesAmongManyGoodOnesLoseNoGoodEntry)
{
  const std::string c = "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0\n";
  struct Damaged {
    std::string text;
    std::string name;
    std::string message;  // after "Error while reading Molfile (mol->rid = <name>): "
  } damaged[] = {
      // Three atoms counted, two given: the bond lines are read as atoms.
      {"cut atoms\n\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n" + c + c + "  1  2  1  0\n  2  3  1  0\nM  END\n$$$$\n",
       "cut atoms", "Can't read atom information.\nLine: 7\n"},
      {"bad bond\n\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n" + c + c + "  1  ?  1  0\nM  END\n$$$$\n", "bad bond",
       "Can't read bond information.\nLine: 7\n"},
      // The atom block ends at the entry's end: nothing of the next entry is lost.
      {"cut at end\n\n\n  4  0  0  0  0  0  0  0  0  0999 V2000\n" + c + "$$$$\n", "cut at end",
       "Can't read atom information.\nLine: 6\n"},
      {Molfile("too many", std::vector<AtomLine>(256, AtomLine{0, 0, "C"}), {}), "too many",
       "Overflow of structures of atom data.\nLine: 4\n"},
      {Molfile("bad charge", {{0, 0, "C"}, {1, 0, "O"}}, {{1, 2, 1}}, "M  CHG  1   1  99\n"), "bad charge",
       "Can't read charge information.\nLine: 8\n"},
  };
  std::string input;
  std::vector<std::string> good;
  std::vector<int> goodAtoms;
  std::string expectedErr, expectedFile;
  int entry = 0, badBondEntry = 0;
  size_t next = 0;
  for (int i = 1; i <= 150; i++) {
    if (i % 30 == 0 && next < std::size(damaged)) {
      const Damaged &d = damaged[next++];
      input += d.text;
      entry++;
      if (d.name == "bad bond") badBondEntry = entry;
      std::string text = "Error while reading Molfile (mol->rid = " + d.name + "): " + d.message;
      std::string shown = text.substr(0, text.find_last_not_of('\n') + 1);
      expectedErr += "Entry " + std::to_string(entry) + " (" + d.name + "): " + shown + "\n";
      expectedFile += text + "\n";
    }
    std::string name = "alcohol" + std::to_string(i);
    int carbons = 1 + i % 4;
    // A data value that only begins with the entry end is data.
    input += i % 25 == 0 ? Alcohol(name, carbons, "> <NOTE>\n$$$$x\n\n> <ID>\n" + name + "\n\n$$$$\n")
                         : Alcohol(name, carbons);
    entry++;
    good.push_back(name);
    goodAtoms.push_back(carbons + 1);
  }
  ASSERT_EQ(next, std::size(damaged));
  WriteFile("in.sdf", input);

  ConsoleRun run = Console("in.sdf out.sdf");
  EXPECT_EQ(run.status, 1);  // something failed
  EXPECT_EQ(run.err, expectedErr);
  EXPECT_EQ(ReadFile("Error.txt"), expectedFile);
  std::string out = ReadFile("out.sdf");
  EXPECT_EQ(Titles(out), good);
  EXPECT_EQ(AtomCounts(out), goodAtoms);  // HFILL off: the heavy atoms

  // The host: the same records, the last report in the status text.
  std::string status = jvm_.Call("in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 0);
  EXPECT_EQ(status, "Error while reading Molfile (mol->rid = bad charge): Can't read charge information.\nLine: 8\n"
                    "\nWarning: multiple fragments (only one is displayed)");
  EXPECT_EQ(WithoutProgramLines(ReadFile("out.sdf")), WithoutProgramLines(out));

  // An option file picking a damaged entry by name (written without its
  // blanks) reports it and stops there.
  WriteFile("job.opt", "INPUT(MOLFILE)=in.sdf\nOUTPUT(MOLFILE)=one.sdf\nIDENT=badbond\nEXECUTE\n");
  run = Console("job.opt");
  EXPECT_EQ(run.status, 1);
  // (The line counter counts the lines of the entries searched through.)
  EXPECT_EQ(run.err.substr(0, run.err.find("\nLine: ")),
            "Entry " + std::to_string(badBondEntry) +
                " (bad bond): Error while reading Molfile (mol->rid = bad bond): Can't read bond information.");
  EXPECT_FALSE(fs::exists("one.sdf"));
}

// A fragment that cannot be built is reported with its entry's number and
// title; the entry's other fragments, before and after it, and the later
// entries are written, and the exit code says that an error was reported.
// The fragment here is a chain of fifteen carbons under a LIMIT too small
// for its torsions, between a propanol and a butanol that need less.
TEST_F(BatchTest, AFragmentThatCannotBeBuiltLosesNothingElse)
{
  std::vector<AtomLine> atoms;
  std::vector<BondLine> bonds;
  auto chain = [&](int carbons, bool alcohol, double y) {
    int first = static_cast<int>(atoms.size()) + 1;
    for (int i = 0; i < carbons + (alcohol ? 1 : 0); i++) {
      atoms.push_back({1.3 * i, y + (i % 2 ? 0.75 : 0.0), i < carbons ? "C" : "O"});
      if (i > 0) bonds.push_back({first + i - 1, first + i, 1});
    }
  };
  chain(3, true, 0.0);
  chain(15, false, 3.0);
  chain(4, true, 6.0);
  WriteFile("in.sdf", Alcohol("ethanol", 2) + Molfile("mixture", atoms, bonds) + Alcohol("pentanol", 5));
  WriteFile("job.opt", "INPUT(MOLFILE)=in.sdf\nOUTPUT(MOLFILE)=out.sdf\nHFILL=OFF\nLIMIT=1\nEXECUTE\n");
  ConsoleRun run = Console("job.opt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Entry 2 (mixture): Error in conformation generator: Too much effort for computation of "
                     "conformations.\n");
  std::string out = ReadFile("out.sdf");
  EXPECT_EQ(Titles(out), (std::vector<std::string>{"ethanol", "mixture", "mixture", "pentanol"}));
  EXPECT_EQ(AtomCounts(out), (std::vector<int>{3, 4, 5, 6}));
}

TEST_F(BatchTest, ReportsNameTheirEntryOrFile)
{
  // A wedged centre whose hydrogen is not drawn: a warning of the second entry.
  std::string wedged = Molfile("bromochlorofluoromethane", {{0, 0, "C"}, {0, 1, "F"}, {-0.87, -0.5, "Cl"}, {0.87, -0.5, "Br"}},
                               {{1, 2, 1, 1}, {1, 3, 1}, {1, 4, 1}});
  WriteFile("in.sdf", Alcohol("ethanol", 2) + wedged + Molfile("", {{0, 0, "C"}, {1, 0, "C", 2}}, {{1, 2, 1}}));
  ConsoleRun run = Console("in.sdf out.sdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "Entry 2 (bromochlorofluoromethane): Warning: up/down at atom 1 added\n"
            "Entry 3: Error in standardisation of input data: Atom type not allowed.\n"
            "Occurred at atom = 2 (oz = 6, charge = 2, free electrones = 0)\n");
  EXPECT_EQ(ReadFile("Error.txt"),
            "Warning: up/down at atom 1 added\n"
            "Error in standardisation of input data: Atom type not allowed.\n"
            "Occurred at atom = 2 (oz = 6, charge = 2, free electrones = 0)\n");
  EXPECT_EQ(Titles(ReadFile("out.sdf")), (std::vector<std::string>{"ethanol", "bromochlorofluoromethane"}));

  // Warnings alone: the run succeeded.
  WriteFile("in.sdf", wedged);
  run = Console("in.sdf out.sdf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "Entry 1 (bromochlorofluoromethane): Warning: up/down at atom 1 added\n");

  run = Console("missing.sdf out.sdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "'missing.sdf' (No such file or directory): Error while reading Molfile (mol->rid = ): "
                     "Can't open Input File.\nLine: 0\n");
  EXPECT_EQ(ReadFile("Error.txt"), "Error while reading Molfile (mol->rid = ): Can't open Input File.\nLine: 0\n\n");
  run = Console("missing.opt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "'missing.opt' (No such file or directory): Error in central control of Tavrel: Can't open "
                     "option file.\n");
}

TEST_F(BatchTest, HelpReadsAndWritesNothing)
{
  WriteFile("in.sdf", Alcohol("ethanol", 2));
  std::vector<std::string> before = Listing(".");
  for (const char *arguments : {"-h", "--help", "in.sdf -h", "--help out.sdf", "in.sdf out.sdf -h"}) {
    ConsoleRun run = Console(arguments);
    EXPECT_EQ(run.status, 0) << arguments;
    EXPECT_EQ(run.out.rfind("Usage: Tavrel [input.sdf output.sdf | option-file]\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("coord3d/README.md has the\noption file"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Listing("."), before) << arguments;
  }
}

TEST_F(BatchTest, TheReadmeExampleWritesIntoTheBuildFolder)
{
  fs::path examples = TAVREL_EXAMPLES;
  std::vector<std::string> sources = Listing(examples);
  fs::create_directory_symlink(examples, "examples");
  fs::create_directory("build");
  ConsoleRun run = Console("../examples/butane_conformations.txt", "build");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Titles(ReadFile("build/butane_3d.sdf")),
            (std::vector<std::string>{"butane  # 1/5", "butane  # 2/5", "butane  # 3/5"}));
  EXPECT_EQ(ReadFile("build/Error.txt"), "Warning: only 3 conformation(s) found\n");
  EXPECT_EQ(run.err, "Entry 1 (butane): Warning: only 3 conformation(s) found\n");
  EXPECT_EQ(Listing(examples), sources);  // nothing left in the source tree
}

}  // namespace
