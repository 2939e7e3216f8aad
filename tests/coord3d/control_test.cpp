// Central control: the rotation frames, the job driver in its run modes, and
// the behaviours of whole runs through the JNI entry (with a stand-in JNIEnv,
// so the sanitizers see it too) and through the console program.
#include <jni.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "FakeJvm.h"
#include "LargeRings.h"
#include "TavrelJNI.h"
#include "TavrelTestUtil.h"
#include "TextRoutines.h"

using namespace tavrel;
using tavrel_test::AtomLine;
using tavrel_test::Molfile;

namespace {

using tavrel_test::FakeJvm;

const char kDone[] = "Calculation of 3D coordinates terminated";
const char kMultiple[] = "Warning: multiple fragments (only one is displayed)";

std::string Atom(const std::string &name, const std::string &symbol, int chargeCode = 0, int parity = 0)
{
  return Molfile(name, {{0.0, 0.0, symbol, chargeCode, parity}}, {});
}

class ControlTest : public tavrel_test::TavrelTest {
 protected:
  std::string Out() const { return tavrel_test::ReadFile("out.sdf"); }
  std::vector<std::string> OutLines() const { return tavrel_test::Lines(Out()); }
  FakeJvm jvm_;
};

TEST(RotationFrames, TetrahedralAndLinearContinuations)
{
  const double (&tram)[12][12] = RotationFrames();
  const double *f3 = tram[3];
  EXPECT_NEAR(f3[0], 0.3333333, 1e-7);
  EXPECT_NEAR(f3[1], 0.9428090, 1e-7);
  EXPECT_NEAR(f3[2], 0.0, 1e-12);
  for (int i = 0; i < 3; i++) EXPECT_EQ(f3[9 + i], f3[i]);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; i++) EXPECT_NEAR(tram[9][i], identity[i], 1e-9);
  for (int k = 0; k < 12; k++) {
    const double *e = tram[k];
    double det = e[0] * (e[4] * e[8] - e[5] * e[7]) - e[3] * (e[1] * e[8] - e[2] * e[7]) +
                 e[6] * (e[1] * e[5] - e[2] * e[4]);
    EXPECT_NEAR(det, 1.0, 1e-9) << k;  // a rotation
    for (int a = 0; a < 3; a++)
      for (int b = 0; b < 3; b++) {
        double dot = e[3 * a] * e[3 * b] + e[3 * a + 1] * e[3 * b + 1] + e[3 * a + 2] * e[3 * b + 2];
        EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-9);
      }
    // The new bond e1 makes the tetrahedral angle (or 180 degrees) with -x.
    EXPECT_NEAR(std::acos(-e[0]) * 180.0 / M_PI, k < 6 ? 109.4712 : 180.0, 1e-3);
    double phi = (k < 6 ? 60.0 * k - 180.0 : 60.0 * k - 540.0) * M_PI / 180.0;
    EXPECT_NEAR(e[7], -std::sin(phi), 1e-9);  // e3 = (0, -sin phi, cos phi)
    EXPECT_NEAR(e[8], std::cos(phi), 1e-9);
  }
}

TEST_F(ControlTest, ChlorideWithHydrogensAsV2000)
{
  tavrel_test::WriteFile("in.sdf", Atom("chloride", "Cl", 5));
  EXPECT_EQ(jvm_.Call("in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1), kDone);
  tavrel_test::ExpectChlorideRecord(OutLines());
}

TEST_F(ControlTest, SmallFragmentsArePlacedAndCounted)
{
  tavrel_test::WriteFile("in.sdf", Atom("HCl", "Cl"));
  EXPECT_EQ(jvm_.Call("in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1), kDone);
  std::vector<std::string> lines = OutLines();
  EXPECT_EQ(lines[3].substr(0, 6), "  2  1");
  EXPECT_EQ(lines[4].substr(0, 30), "   -0.5000    0.0000    0.0000");
  EXPECT_EQ(lines[5].substr(0, 34), "    0.5000    0.0000    0.0000 H  ");
  EXPECT_EQ(jvm_.Call("in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 0), kDone);
  lines = OutLines();
  EXPECT_EQ(lines[3].substr(0, 6), "  1  0");
  EXPECT_EQ(lines[4].substr(0, 34), "    0.0000    0.0000    0.0000 Cl ");

  // Sodium chloride: two fragments, two records, one warning.
  tavrel_test::WriteFile("in.sdf", Molfile("salt", {{0, 0, "Na", 3}, {3, 0, "Cl", 5}}, {}));
  EXPECT_EQ(jvm_.Call("in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_MOLFILE, 1), kMultiple);
  EXPECT_EQ(tavrel_test::Lines(Out()).size(), 14u);
  // Three molecules of one fragment each count alike.
  tavrel_test::WriteFile("in.sdf", Atom("a", "Cl", 5) + Atom("b", "Br", 5) + Atom("c", "I", 5));
  EXPECT_EQ(jvm_.Call("in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1), kMultiple);
  EXPECT_EQ(LibraryJob().fragAndConf, 3);
  // A second call starts from the preset text again.
  tavrel_test::WriteFile("in.sdf", Atom("one", "Cl", 5));
  EXPECT_EQ(jvm_.Call("in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1), kDone);
}

TEST_F(ControlTest, StatusTextsOfFailedAndWarnedRuns)
{
  tavrel_test::WriteFile("in.sdf", Atom("HCl", "Cl"));
  EXPECT_EQ(jvm_.Call("in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_RASMOL, 1),
            "Error in central control of Tavrel: RasMol location not defined.");
  EXPECT_EQ(tavrel_test::Lines(Out()).size(), 9u);  // the molecule is written all the same

  std::filesystem::remove("out.sdf");
  EXPECT_EQ(jvm_.Call("in.sdf", "out.sdf", 9, OUTPUT_V2000, 1),
            "Error in central control of Tavrel: Input format not implemented.");
  EXPECT_FALSE(std::filesystem::exists("out.sdf"));

  tavrel_test::WriteFile("in.sdf", Atom("carbon", "C", 2) + Atom("HCl", "Cl"));
  EXPECT_EQ(jvm_.Call("in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1),
            "Error in standardisation of input data: Atom type not allowed.\n"
            "Occurred at atom = 1 (oz = 6, charge = 2, free electrones = 0)");
  EXPECT_EQ(tavrel_test::ReadFile("out.sdf").substr(0, 4), "HCl\n");  // the next entry is processed

  tavrel_test::WriteFile("in.sdf", Atom("HCl", "Cl", 0, 3));
  EXPECT_EQ(jvm_.Call("in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1),
            "Warning: undefinded stereo center at atom 1");

  // Nothing set the memory text, and an empty file holds no entry: both are
  // said, not reported as success.
  EXPECT_EQ(jvm_.Call("in.sdf", "out.sdf", INPUT_MDLCLIP, OUTPUT_V2000, 1),
            "Error while reading Molfile (mol->rid = ): No connection table in clipboard.\nLine: 0\n");
  tavrel_test::WriteFile("empty.sdf", "");
  EXPECT_EQ(jvm_.Call("empty.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1),
            "Error while reading Molfile (mol->rid = ): Record of molecules not found.\nLine: 1\n");
  EXPECT_EQ(jvm_.Call("missing.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1),
            "Error while reading Molfile (mol->rid = ): Can't open Input File.\nLine: 0\n");

  // Larger fragments go through perception and the model builder.
  tavrel_test::WriteFile("in.sdf", Molfile("ethane", {{0, 0, "C"}, {1, 0, "C"}}, {{1, 2, 1}}));
  EXPECT_EQ(jvm_.Call("in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1), kDone);
}

TEST_F(ControlTest, PathsAreConvertedAndLongOnesRefused)
{
  std::filesystem::create_directory("sub");
  tavrel_test::WriteFile("sub/in.sdf", Atom("HCl", "Cl"));
  EXPECT_EQ(jvm_.Call("sub\\in.sdf", "sub\\out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1), kDone);
  EXPECT_TRUE(std::filesystem::exists("sub/out.sdf"));
  std::string deep = "sub/" + std::string(130, 'x') + ".sdf";
  EXPECT_EQ(jvm_.Call("sub/in.sdf", deep, INPUT_MOLFILE, OUTPUT_V2000, 1),
            "Error in central control of Tavrel: File name too long (max. 127 characters).");
  EXPECT_EQ(jvm_.Call(std::string(300, 'y'), "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1),
            "Error in central control of Tavrel: File name too long (max. 127 characters).");
}

TEST_F(ControlTest, StatusTextIsValidModifiedUtf8)
{
  // A name with a stray byte and a text cut inside a character.
  tavrel_test::WriteFile("in.sdf", "bad\xff name\xc3\n\n\n  x\n");
  std::string status = jvm_.Call("in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1);
  EXPECT_EQ(status.substr(0, 59), "Error while reading Molfile (mol->rid = bad? name?): Can't ");
  tavrel_test::WriteFile("in.sdf", std::string("caf\xc3\xa9 20\xc2\xb0") + "\n\n\n  x\n");
  status = jvm_.Call("in.sdf", "out.sdf", INPUT_MOLFILE, OUTPUT_V2000, 1);
  EXPECT_NE(status.find("caf\xc3\xa9 20\xc2\xb0"), std::string::npos) << status;
}

TEST_F(ControlTest, MissingEnvironment)
{
  EXPECT_EQ(Java_Veltrane_QIVO_StructureDisplay_JNITavrel(nullptr, nullptr, nullptr, nullptr, 4, 3, 1, 0, 1), nullptr);
  EXPECT_STREQ(LibraryJob().reporter.status, "Error in Tavrel: JNI environment not defined");
}

class MainTest : public tavrel_test::TavrelTest {
 protected:
  int Run(std::vector<std::string> args)
  {
    args.insert(args.begin(), "Tavrel");
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return TavrelMain(*this, static_cast<int>(args.size()), argv.data());
  }
  std::string ErrorFile() const { return tavrel_test::ReadFile("Error.txt"); }
  void ExpectClosed()
  {
    EXPECT_EQ(optFPtr, nullptr);
    EXPECT_EQ(reporter.errFPtr, nullptr);
    EXPECT_EQ(inpFPtr, nullptr);
    EXPECT_EQ(outFPtr, nullptr);
  }
};

TEST_F(MainTest, OptionFileMode)
{
  tavrel_test::WriteFile("limit.opt", "INPUT(MOLFILE)=in.sdf\nLIMIT=0\nEXECUTE\n");
  EXPECT_EQ(Run({"limit.opt"}), 1);
  EXPECT_EQ(ErrorFile(), "Error while reading option file: Syntax error occurred.\nCharacters read: 'LIMIT=0'\n\n");
  ExpectClosed();

  tavrel_test::WriteFile("execute.opt", "EXECUTE\n");
  EXPECT_EQ(Run({"execute.opt"}), 0);
  EXPECT_EQ(ErrorFile(), "Error in central control of Tavrel: Input format not implemented.\n");
  ExpectClosed();

  // An input without an output is refused before any entry is built; it
  // was built and then reported as "Can't open output file." without a name.
  tavrel_test::WriteFile("no-output.opt", "INPUT(MOLFILE)=in.sdf\nEXECUTE\n");
  EXPECT_EQ(Run({"no-output.opt"}), 1);
  EXPECT_EQ(ErrorFile(), "Error in central control of Tavrel: Output file not defined by user.\n");
  ExpectClosed();

  EXPECT_EQ(Run({"missing.opt"}), 1);
  EXPECT_EQ(ErrorFile(), "Error in central control of Tavrel: Can't open option file.\n");

  EXPECT_EQ(Run({"no-execute.opt"}), 1);
  tavrel_test::WriteFile("no-execute.opt", "HFILL=ON\n");
  EXPECT_EQ(Run({"no-execute.opt"}), 2);
  EXPECT_EQ(ErrorFile(), "Error while reading option file: Unexpected eof.\nCharacters read: ''\n\n");
  ExpectClosed();
}

TEST_F(MainTest, PositionRangeOfTenEntries)
{
  std::string ten;
  for (int i = 1; i <= 10; i++) ten += Atom("entry " + std::to_string(i), "Cl", 5);
  tavrel_test::WriteFile("in.sdf", ten);
  tavrel_test::WriteFile("run.opt", "INPUT(MOLFILE)=in.sdf\nOUTPUT(MOLFILE)=out.sdf\nPOSITION=3BIS5\nEXECUTE\n");
  EXPECT_EQ(Run({"run.opt"}), 0);
  std::vector<std::string> names;
  std::vector<std::string> lines = tavrel_test::Lines(tavrel_test::ReadFile("out.sdf"));
  for (size_t i = 0; i < lines.size(); i++)
    if (i == 0 || lines[i - 1] == "$$$$") names.push_back(lines[i]);
  EXPECT_EQ(names, std::vector<std::string>({"entry 3", "entry 4", "entry 5"}));
  EXPECT_FALSE(std::filesystem::exists("Error.txt"));
  ExpectClosed();
}

TEST_F(MainTest, EachRunReadsItsInputFromTheStart)
{
  // With a viewer location the run ends after the first entry; the next run
  // must not go on where the last one stopped.
  tavrel_test::WriteFile("in.sdf", Atom("first", "Cl", 5) + Atom("second", "Br", 5));
  tavrel_test::WriteFile("run.opt",
                         "INPUT(MOLFILE)=in.sdf\nOUTPUT(RASMOL)=out.sdf\nLOCATION(RASMOL)=/usr/bin/rasmol\nEXECUTE\n");
  for (int run = 0; run < 2; run++) {
    EXPECT_EQ(Run({"run.opt"}), 0);
    EXPECT_EQ(tavrel_test::ReadFile("out.sdf").substr(0, 6), "first\n") << run;
    EXPECT_EQ(tavrel_test::Lines(tavrel_test::ReadFile("out.sdf")).size(), 7u);
  }
}

TEST_F(MainTest, FileArgumentsMode)
{
  tavrel_test::WriteFile("in.sdf", Atom("HCl", "Cl"));
  EXPECT_EQ(Run({"in.sdf", "out.sdf"}), 0);
  std::vector<std::string> lines = tavrel_test::Lines(tavrel_test::ReadFile("out.sdf"));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], "  1  0  0  0  0  0              1 V2000");  // HFILL 0, V2000
  EXPECT_EQ(lines[5], "M  END");
  EXPECT_FALSE(std::filesystem::exists("Error.txt"));
  EXPECT_EQ(Run({"missing.sdf", "out.sdf"}), 0);
  EXPECT_EQ(ErrorFile(), "Error while reading Molfile (mol->rid = ): Can't open Input File.\nLine: 0\n\n");
}

// The console program: exit codes and the interactive dialogue.
std::string Console(const std::string &arguments, const std::string &input, int &status)
{
  tavrel_test::WriteFile("stdin.txt", input);
  std::string command = std::string(TAVREL_CONSOLE) + " " + arguments + " < stdin.txt";
  FILE *pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  status = WEXITSTATUS(pclose(pipe));
  return out;
}

TEST_F(MainTest, ConsoleProgram)
{
  tavrel_test::WriteFile("in.sdf", Atom("HCl", "Cl"));
  int status;
  Console("in.sdf out.sdf", "", status);
  EXPECT_EQ(status, 0);
  Console("missing.sdf out.sdf", "", status);
  EXPECT_EQ(status, 1);  // nothing written, an error reported
  tavrel_test::WriteFile("bad.opt", "LIMIT=0\n");
  Console("bad.opt", "", status);
  EXPECT_EQ(status, 1);

  std::string out = Console("", "in.sdf\ninteractive.sdf\nin.sdf\n\nmissing.sdf\nx.sdf\nq\n", status);
  EXPECT_EQ(status, 1);  // the missing input was reported
  for (const char *expected :
       {"Enter the name of the input file ('q' to quit)\nDefault is: Demo_2D.sdf   > ",
        "Enter the name of the output file (overwrites)\nDefault is: Demo_3D.sdf   > ", "\nCalculating\n",
        "\nEntries in file: 1\n", "Error while reading Molfile (mol->rid = ): Can't open Input File.\nLine: 0\n\n",
        "\nTavrel terminated\n"})
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n---\n" << out;
  EXPECT_EQ(tavrel_test::Lines(tavrel_test::ReadFile("interactive.sdf"))[0], "HCl");
  EXPECT_TRUE(std::filesystem::exists("Demo_3D.sdf"));  // the default output name of the second pass
  EXPECT_NE(ErrorFile().find("Can't open Input File."), std::string::npos);

  Console("", " \n", status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ErrorFile(), "Error in central control of Tavrel: Input file not defined by user.\n");
}

// The exit code of a dialogue says whether an error was reported in any of
// its passes; standard input that ends at the prompt for the next input
// closes it as 'q' does (without hanging).
TEST_F(MainTest, DialogueExitCodeSaysWhetherAnErrorWasReported)
{
  tavrel_test::WriteFile("in.sdf", Atom("HCl", "Cl"));
  tavrel_test::WriteFile("bad.sdf", Atom("HCl", "Cl") + "cut\n\n\n  1  0\n    0.0000\n$$$$\n");
  // A wedged centre whose hydrogen is not drawn: a warning only.
  tavrel_test::WriteFile("warned.sdf", Molfile("bromochlorofluoromethane",
                                               {{0, 0, "C"}, {0, 1, "F"}, {-0.87, -0.5, "Cl"}, {0.87, -0.5, "Br"}},
                                               {{1, 2, 1, 1}, {1, 3, 1}, {1, 4, 1}}));
  struct Session {
    std::string answers;
    int status;
  } sessions[] = {
      {"", 0},
      {"q\n", 0},
      {"in.sdf\nout.sdf\n", 0},
      {"in.sdf\nout.sdf\nq\n", 0},
      {"warned.sdf\nout.sdf\n", 0},
      {"missing.sdf\nout.sdf\nq\n", 1},
      {"missing.sdf\nout.sdf\n", 1},
      {"missing.sdf\nout.sdf\nin.sdf\nout.sdf\nq\n", 1},
      {"bad.sdf\nout.sdf\nq\n", 1},
      {"in.sdf\n", 1},  // no output name: the job asked for was not run
      {" \n", 1},
  };
  for (const Session &s : sessions) {
    std::filesystem::remove("Error.txt");
    int status;
    std::string out = Console("", s.answers, status);
    EXPECT_EQ(status, s.status) << s.answers << "\n---\n" << out;
    EXPECT_EQ(std::filesystem::exists("Error.txt"), s.status != 0 || s.answers.find("warned") == 0) << s.answers;
  }
}

}  // namespace
