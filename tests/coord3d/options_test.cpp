// Option record: opset from host values, and the option file with every
// keyword and message.
#include <cstring>

#include "TavrelTestUtil.h"

using namespace tavrel;

namespace {

class OptionsTest : public tavrel_test::TavrelTest {
 protected:
  // Reads the text as an option file; the message lands in reporter.status.
  int16_t Read(const std::string &text)
  {
    tavrel_test::WriteFile("options.txt", text);
    if (optFPtr != nullptr) std::fclose(optFPtr);
    optFPtr = std::fopen("options.txt", "r");
    ServerMode("");
    return opread(*this);
  }
  std::string Message() const { return reporter.status; }
};

TEST_F(OptionsTest, ExecuteAloneGivesTheDefaults)
{
  EXPECT_EQ(Read("EXECUTE\n"), 0);
  EXPECT_EQ(options.inType, -1);
  EXPECT_EQ(options.outType, -1);
  EXPECT_EQ(options.hfill, 1);
  EXPECT_EQ(options.hbond, 0);
  EXPECT_EQ(options.conform, 1);
  EXPECT_EQ(options.limit, 2000);
  EXPECT_DOUBLE_EQ(options.contact, 2.25);
  EXPECT_EQ(options.posFrom, 0);
  EXPECT_EQ(options.posTo, -1);
  EXPECT_STREQ(options.input, "");
  EXPECT_EQ(Message(), "");
}

TEST_F(OptionsTest, KeywordsSetTheirFields)
{
  const char *file =
      "# a comment\n"
      "\n"
      "INPUT (MOLFILE) = my file.mol\r\n"
      "OUTPUT(V2000)=x.sdf\n"
      "LOCATION(RASMOL)=/usr/bin/rasmol\n"
      "IDENT=benzene\n"
      "POSITION=3BIS5 trailing text is ignored\n"
      "HBOND=ON\n"
      "HFILL=OFF\n"
      "TORSION(1,2,3,4)=60BIS120\n"
      "DISTANCE(1,+5)=-150BIS250\n"
      "CONFORM=5\n"
      "LIMIT=50\n"
      "CONTACT=80\n"
      "EXECUTE\n";
  ASSERT_EQ(Read(file), 0) << Message();
  EXPECT_STREQ(options.input, "myfile.mol");
  EXPECT_EQ(options.inType, INPUT_MOLFILE);
  EXPECT_STREQ(options.output, "x.sdf");
  EXPECT_EQ(options.outType, OUTPUT_V2000);
  EXPECT_STREQ(options.location, "/usr/bin/rasmol");
  EXPECT_STREQ(options.ident, "benzene");
  EXPECT_EQ(options.posFrom, 3);
  EXPECT_EQ(options.posTo, 5);
  EXPECT_EQ(options.hbond, 1);
  EXPECT_EQ(options.hfill, 0);
  ASSERT_EQ(options.torsionCount, 1);
  const TorsionOption &t = options.torsion[0];
  EXPECT_EQ(std::vector<int>({t.a, t.b, t.c, t.d, t.min, t.max}), std::vector<int>({1, 2, 3, 4, 60, 120}));
  ASSERT_EQ(options.distanceCount, 1);
  const DistanceOption &d = options.distance[0];
  EXPECT_EQ(std::vector<int>({d.a, d.b, d.min, d.max}), std::vector<int>({1, 5, -150, 250}));
  EXPECT_EQ(options.conform, 5);
  EXPECT_EQ(options.limit, 1000);
  EXPECT_DOUBLE_EQ(options.contact, 1.44);
}

TEST_F(OptionsTest, EveryTypeNameSelectsItsIndex)
{
  const char *inputs[] = {"CTXHF", "CTX", "ROSDAL", "BRCT", "MOLFILE", "VELDRAN", "MDLCLIP"};
  for (int i = 0; i < 7; i++) {
    ASSERT_EQ(Read(std::string("INPUT(") + inputs[i] + ")=a\nEXECUTE\n"), 0);
    EXPECT_EQ(options.inType, i);
  }
  const char *outputs[] = {"CTX", "ROSDAL", "SYBYL", "MOLFILE", "VELDRAN", "BRCT", "V2000", "RASMOL"};
  for (int i = 0; i < 8; i++) {
    ASSERT_EQ(Read(std::string("OUTPUT(") + outputs[i] + ")=a\nEXECUTE\n"), 0);
    EXPECT_EQ(options.outType, i);
  }
}

TEST_F(OptionsTest, FaultyLinesGiveTheirMessage)
{
  const std::string path127(127, 'p'), path128(128, 'p'), ident81(81, 'i');
  struct Case {
    std::string line;
    const char *message;  // table text
  } cases[] = {
      {"LIMIT=0", "Syntax error occurred."},
      {"LIMIT=-5", "Syntax error occurred."},
      {"LIMIT=x", "Syntax error occurred."},
      {"LIMIT=107374183", "Syntax error occurred."},  // LIMIT x 20 beyond 32 bits
      {"LIMIT=99999999999999", "Syntax error occurred."},
      {"CONTACT=-1", "Syntax error occurred."},
      {"CONTACT", "Syntax error occurred."},
      {"CONFORM=0", "Syntax error occurred."},
      {"CONFORM=-2", "Syntax error occurred."},
      {"CONFORM=40000", "Syntax error occurred."},  // beyond 16 bits
      {"POSITION=5BIS3", "Syntax error occurred."},
      {"POSITION=0BIS2", "Syntax error occurred."},
      {"POSITION=3", "Syntax error occurred."},
      {"POSITION=3TO5", "Syntax error occurred."},
      {"POSITION=3BIS40000", "Syntax error occurred."},
      {"HBOND:ON", "Syntax error occurred."},
      {"HBOND=YES", "Unknown keyword."},
      {"HFILL=", "Unknown keyword."},
      {"INPUT(MOLFILE)=", "Syntax error occurred."},
      {"INPUTMOLFILE=x", "Unknown keyword."},
      {"INPUT(MOLFILE=x", "Syntax error occurred."},
      {"INPUT(MOLFILE)x", "Syntax error occurred."},
      {"INPUT(V2000)=x", "Syntax error occurred."},  // digits only in output types
      {"INPUT(SMILES)=x", "Unknown keyword."},
      {"OUTPUT(PDB)=x", "Unknown keyword."},
      {"LOCATION(VIEWER)=x", "Unknown keyword."},
      {"OUTPUT(V2000)=" + path128, "Name too long (max. 127 characters)."},
      {"IDENT=" + ident81, "Name too long (max. 80 characters)."},
      {"IDENTbenzene", "Syntax error occurred."},
      {"TORSION(1,2,3)=60BIS120", "Syntax error occurred."},
      {"TORSION(1,2,3,4)=60", "Syntax error occurred."},
      {"TORSION(1,2,3,4)60BIS120", "Syntax error occurred."},
      {"TORSION(1,2,3,4)=4000BIS4100", "Syntax error occurred."},  // beyond 16 bits in tenths
      {"DISTANCE(1,2=1BIS2", "Syntax error occurred."},
      {"input(MOLFILE)=x", "Unknown keyword."},
      {"FOO=1", "Unknown keyword."},
      {"=1", "Unknown keyword."},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Read(c.line + "\nEXECUTE\n"), 1) << c.line;
    EXPECT_EQ(Message(), std::string("Error while reading option file: ") + c.message + "\nCharacters read: '" +
                             c.line + "'\n");
  }
  EXPECT_EQ(Read("OUTPUT(V2000)=" + path127 + "\nEXECUTE\n"), 0);
  EXPECT_EQ(Read("IDENT=" + std::string(80, 'i') + "\nEXECUTE\n"), 0);
  EXPECT_EQ(Read("IDENT=\nEXECUTE\n"), 0);
  EXPECT_STREQ(options.ident, "");
  EXPECT_EQ(Read("LIMIT=107374182\nEXECUTE\n"), 0);
  EXPECT_EQ(options.limit, 2147483640);
  EXPECT_EQ(Read("CONTACT=0\nEXECUTE\n"), 0);
  EXPECT_DOUBLE_EQ(options.contact, 0.0);
}

// Every name's message states its real limit: a name of that many
// characters is taken whole, one more is refused with the message.
TEST_F(OptionsTest, NameLimitsAreTheOnesTheMessagesState)
{
  struct Case {
    std::string keyword;  // the line up to the name
    const char *field;    // where the name is kept
  } cases[] = {
      {"INPUT(MOLFILE)=", options.input},
      {"OUTPUT(V2000)=", options.output},
      {"LOCATION(RASMOL)=", options.location},
      {"IDENT=", options.ident},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(Read(c.keyword + std::string(200, 'n') + "\nEXECUTE\n"), 1) << c.keyword;
    std::string message = Message();
    size_t at = message.find("(max. ");
    ASSERT_NE(at, std::string::npos) << message;
    const size_t limit = std::stoul(message.substr(at + 6));
    for (size_t length : {limit - 1, limit, limit + 1, limit + 2}) {
      const std::string name(length, 'n');
      const std::string line = c.keyword + name;
      if (length <= limit) {
        EXPECT_EQ(Read(line + "\nEXECUTE\n"), 0) << c.keyword << length << Message();
        EXPECT_EQ(c.field, name) << c.keyword << length;
      } else {
        EXPECT_EQ(Read(line + "\nEXECUTE\n"), 1) << c.keyword << length;
        EXPECT_EQ(Message(), message.substr(0, message.find("\nCharacters read: '") + 19) + line + "'\n");
      }
    }
  }
  // The paths the console or the host hands over.
  ServerMode("");
  EXPECT_EQ(opset(options, std::string(129, 'p').c_str(), "o", 4, 3, 0, 0, 1), 1);
  std::string message = Message();
  const size_t limit = std::stoul(message.substr(message.find("(max. ") + 6));
  EXPECT_EQ(opset(options, std::string(limit, 'p').c_str(), std::string(limit, 'o').c_str(), 4, 3, 0, 0, 1), 0);
  EXPECT_EQ(std::string(options.input), std::string(limit, 'p'));
  EXPECT_EQ(std::string(options.output), std::string(limit, 'o'));
  EXPECT_EQ(opset(options, "i", std::string(limit + 1, 'o').c_str(), 4, 3, 0, 0, 1), 1);
}

TEST_F(OptionsTest, NineteenRestrictionsOfEachKindAreAccepted)
{
  std::string torsions, distances;
  for (int i = 0; i < 19; i++) {
    torsions += "TORSION(1,2,3," + std::to_string(4 + i) + ")=0BIS10\n";
    distances += "DISTANCE(1," + std::to_string(2 + i) + ")=100BIS200\n";
  }
  ASSERT_EQ(Read(torsions + distances + "EXECUTE\n"), 0);
  EXPECT_EQ(options.torsionCount, 19);
  EXPECT_EQ(options.distanceCount, 19);
  EXPECT_EQ(Read(torsions + "TORSION(5,6,7,8)=0BIS10\nEXECUTE\n"), 1);
  EXPECT_EQ(Message(), "Error while reading option file: Overflow of torsion restrictions.\n"
                       "Characters read: 'TORSION(5,6,7,8)=0BIS10'\n");
  EXPECT_EQ(Read(distances + "DISTANCE(5,6)=0BIS10\nEXECUTE\n"), 1);
  EXPECT_EQ(Message(), "Error while reading option file: Overflow of distance restrictions.\n"
                       "Characters read: 'DISTANCE(5,6)=0BIS10'\n");
}

TEST_F(OptionsTest, LongLinesMissingExecuteAndReadErrors)
{
  std::string line(257, 'A');
  EXPECT_EQ(Read(line + "\nEXECUTE\n"), 1);
  EXPECT_EQ(Message(), "Error while reading option file: Exceeded maximal length of line.\nCharacters read: '" +
                           line.substr(0, 256) + "'\n");
  // 256 characters after the blanks are dropped still fit.
  EXPECT_EQ(Read("IDENT=" + std::string(40, 'x') + std::string(300, ' ') + "\nEXECUTE\n"), 0);

  EXPECT_EQ(Read("HFILL=ON\n"), 2);
  EXPECT_EQ(Message(), "Error while reading option file: Unexpected eof.\nCharacters read: ''\n");
  EXPECT_EQ(Read("HFILL=ON\nEXECUTE"), 0);  // a last line without line feed counts

  std::filesystem::create_directory("folder");
  std::fclose(optFPtr);
  optFPtr = std::fopen("folder", "r");
  ASSERT_NE(optFPtr, nullptr);
  ServerMode("");
  EXPECT_EQ(opread(*this), 1);
  EXPECT_EQ(Message(), "Error while reading option file: I/O error occurred.\nCharacters read: ''\n");
}

TEST_F(OptionsTest, EachCallReadsTheNextJobBlock)
{
  ASSERT_EQ(Read("INPUT(CTX)=a\nEXECUTE\nOUTPUT(SYBYL)=b\nEXECUTE\n"), 0);
  EXPECT_EQ(options.inType, INPUT_CTX);
  ASSERT_EQ(opread(*this), 0);
  EXPECT_EQ(options.inType, -1);  // every block starts from the defaults
  EXPECT_EQ(options.outType, OUTPUT_SYBYL);
  EXPECT_EQ(opread(*this), 2);
}

TEST_F(OptionsTest, OpsetTakesHostValuesAndRefusesLongPaths)
{
  ServerMode("");
  ASSERT_EQ(opset(options, "in.sdf", "out.sdf", 4, 6, 1, 1, 3), 0);
  EXPECT_STREQ(options.input, "in.sdf");
  EXPECT_EQ(options.outType, OUTPUT_V2000);
  EXPECT_EQ(options.hfill, 1);
  EXPECT_EQ(options.hbond, 1);
  EXPECT_EQ(options.conform, 3);
  EXPECT_EQ(options.posTo, -1);
  EXPECT_EQ(options.limit, 2000);
  EXPECT_STREQ(options.location, "");
  EXPECT_EQ(opset(options, "in", "o", 70000, -70000, 0, 0, 1), 0);
  EXPECT_EQ(options.inType, 32767);  // out of 16 bits: no type at all, not a wrapped one
  EXPECT_EQ(options.outType, -32768);
  std::string longPath(128, 'p');
  EXPECT_EQ(opset(options, longPath.c_str(), "o", 4, 3, 0, 0, 1), 1);
  EXPECT_EQ(Message(), "Error in central control of Tavrel: File name too long (max. 127 characters).");
}

}  // namespace
