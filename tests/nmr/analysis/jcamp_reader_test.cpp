// Tests of the JCAMP-DX spectrum reader: the same ordinates written in every
// table form decode to the same array, the shift axis (LASTX included), the
// awkward hand-written files, and every reason for refusing a file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "JcampWriter.h"
#include "nmr/analysis/JcampReader.h"
#include "TestFiles.h"

using namespace nmr::analysis;
using nmr::NmrErrorCode;
using nmrtest::JcampSpectrum;
using nmrtest::JcampForm;

namespace {

struct ReadResult {
    NmrErrorCode code;
    MeasuredSpectrum spectrum;
    JcampFailure failure;
};

ReadResult Read(const std::string& text, int method = 0)
{
    ReadResult r;
    std::istringstream in(text);
    r.code = ReadJcampStream(in, method, r.spectrum, r.failure);
    return r;
}

// Ordinates with the awkward stretches of real spectra: flat runs and ramps
// (which DUP compresses), negative values, jumps, zeros, single points.
std::vector<int64_t> AwkwardOrdinates(unsigned seed, std::size_t n)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<int64_t> y;
    int64_t v = 0;
    while (y.size() < n) {
        int length = pick(1, 40);
        int kind = pick(0, 4);
        int64_t step = pick(-900, 900);
        for (int k = 0; k < length && y.size() < n; ++k) {
            switch (kind) {
            case 0: break;                      // flat
            case 1: v += step; break;           // ramp
            case 2: v = pick(-20000, 20000); break;  // jumps
            case 3: v = 0; break;
            default: v += pick(-3, 3); break;   // noise
            }
            y.push_back(v);
        }
    }
    return y;
}

JcampSpectrum AwkwardSpectrum(unsigned seed, std::size_t n)
{
    JcampSpectrum s;
    s.y = AwkwardOrdinates(seed, n);
    return s;
}

}  // namespace

TEST(JcampReaderTest, EveryJcampFormDecodesToTheSameOrdinates)
{
    struct Variant {
        const char* name;
        double xFactor, yFactor, lastX;
    };
    const Variant variants[] = {
        {"plain factors, LASTX 0", 1.0, 1.0, 0.0},
        {"scaled X and Y, LASTX below 0", 0.1, 0.25, -400.0},
        {"fine X factor", 0.00390625, 3.0, 150.0},
    };
    const JcampForm forms[] = {JcampForm::Affn,   JcampForm::Sqz,
                               JcampForm::Dif,    JcampForm::DifDup,
                               JcampForm::DifDupLastCheck, JcampForm::Pairs};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        for (const Variant& variant : variants) {
            JcampSpectrum s = AwkwardSpectrum(seed, 700 + seed * 37);
            s.xFactor = variant.xFactor;
            s.yFactor = variant.yFactor;
            s.lastX = variant.lastX;
            for (int method : {0, 1}) {
                // 1H ordinates are rounded down, 13C ordinates toward zero.
                std::vector<int16_t> expected = nmrtest::ExpectedOrdinates(s, method);
                for (JcampForm form : forms) {
                    SCOPED_TRACE(std::string(variant.name) + ", seed " + std::to_string(seed) + ", method " +
                                 std::to_string(method) + ", form " + std::to_string(static_cast<int>(form)));
                    ReadResult r = Read(nmrtest::WriteJcamp(s, form), method);
                    ASSERT_EQ(r.code, NmrErrorCode::Success) << r.failure.Describe();
                    EXPECT_EQ(r.spectrum.nPoints, static_cast<int32_t>(s.y.size() - 1));
                    EXPECT_EQ(r.spectrum.y, expected);
                }
            }
        }
    }
}

TEST(JcampReaderTest, CrLfLineEndsReadAsLf)
{
    JcampSpectrum s = AwkwardSpectrum(9, 300);
    std::string text = nmrtest::WriteJcamp(s, JcampForm::DifDup);
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ReadResult r = Read(crlf);
    ASSERT_EQ(r.code, NmrErrorCode::Success) << r.failure.Describe();
    EXPECT_EQ(r.spectrum.y, nmrtest::ExpectedOrdinates(s, 0));
}

// The axis in analysis units: scale x $OFFSET for the first point and scale x
// (offset - (FIRSTX - LASTX) / frequency) for the last, 1000 for 1H and 100
// for 13C, truncated toward zero.
TEST(JcampReaderTest, AxisFollowsOffsetFirstXLastXAndMethod)
{
    struct Case {
        int method;
        double offset, firstX, lastX, frequency;
        int16_t expectFirst, expectLast;
    };
    const Case cases[] = {
        {0, 12.0, 4800.0, 0.0, 400.0, 12000, 0},          // LASTX 0 reads as before
        {0, 12.0, 4800.0, -400.0, 400.0, 12000, -1000},   // LASTX below 0: the axis reaches -1 ppm
        {0, 10.5, 4000.0, 800.0, 400.0, 10500, 2500},     // LASTX above 0
        {0, 12.3456, 4938.24, 0.0, 400.0, 12345, 0},      // truncated toward zero
        {1, 220.0, 22000.0, 0.0, 100.0, 22000, 0},        // 13C: 0.01 ppm
        {3, 230.0, 25000.0, -1000.0, 100.6, 23000, -2844},
        {2, 200.0, 20000.0, 2000.0, 100.0, 20000, 2000},
    };
    for (const Case& c : cases) {
        JcampSpectrum s = AwkwardSpectrum(3, 64);
        s.offset = c.offset;
        s.firstX = c.firstX;
        s.lastX = c.lastX;
        s.frequency = c.frequency;
        ReadResult r = Read(nmrtest::WriteJcamp(s, JcampForm::DifDup), c.method);
        ASSERT_EQ(r.code, NmrErrorCode::Success) << r.failure.Describe();
        EXPECT_EQ(r.spectrum.firstX, c.expectFirst) << c.offset << " " << c.lastX;
        EXPECT_EQ(r.spectrum.lastX, c.expectLast) << c.offset << " " << c.lastX;
        EXPECT_EQ(r.spectrum.frequency, static_cast<int16_t>(c.frequency));
    }
}

namespace {

// A small header whose MAXY of 500 makes every raw ordinate its own stored
// value; the X axis runs from FIRSTX down by 1 Hz a point unless told.
std::string SmallHeader(int nPoints, double firstX, double lastX)
{
    std::ostringstream h;
    h << "##TITLE= hand written\n"
      << "##JCAMP-DX= 4.24\n"
      << "##DATA TYPE= NMR SPECTRUM\n"
      << "##.OBSERVE FREQUENCY= 100.0\n"
      << "##$OFFSET= 2.0\n"
      << "##XUNITS= HZ\n"
      << "##YUNITS= ARBITRARY UNITS\n"
      << "##XFACTOR= 1\n"
      << "##YFACTOR= 1\n"
      << "##FIRSTX= " << firstX << "\n"
      << "##LASTX= " << lastX << "\n"
      << "##FIRSTY= 0\n"
      << "##MAXY= 500\n"
      << "##NPOINTS= " << nPoints << "\n";
    return h.str();
}

std::string SmallFile(int nPoints, const std::string& table)
{
    return SmallHeader(nPoints, 1000.0, 1000.0 - (nPoints - 1)) + "##XYDATA= (X++(Y..Y))\n" + table + "##END=\n";
}

}  // namespace

TEST(JcampReaderTest, DifAndDupTokensOfTheExample)
{
    // A5 is 15, L a difference of 3, V a DUP count of 4: 18, 21, 24, 27.
    ReadResult r = Read(SmallFile(6, "1000A5LV\n996B7J\n"));
    ASSERT_EQ(r.code, NmrErrorCode::Success) << r.failure.Describe();
    EXPECT_EQ(r.spectrum.y, (std::vector<int16_t>{15, 18, 21, 24, 27}));
    // J3 is a difference of 13; the last of NPOINTS points is not taken.
    r = Read(SmallFile(3, "1000A5J3J3\n"));
    ASSERT_EQ(r.code, NmrErrorCode::Success) << r.failure.Describe();
    EXPECT_EQ(r.spectrum.y, (std::vector<int16_t>{15, 28}));
    EXPECT_EQ(r.spectrum.nPoints, 2);
}

// A raw ordinate between two units: 1H rounds it down, so that every unit
// holds the same span of raw values on both sides of zero and a constant
// offset shifts all ordinates alike; 13C truncates it toward zero.
TEST(JcampReaderTest, ProtonOrdinatesRoundDown)
{
    // MAXY 1000: two raw units a stored unit. Raw -3, -1, 1, 3, -4 (and a
    // last point, not taken).
    const std::string text = nmrtest::ReplaceLabel(SmallFile(6, "1000 c a A C d @\n"), "##MAXY=", "##MAXY= 1000");
    ReadResult proton = Read(text, 0);
    ASSERT_EQ(proton.code, NmrErrorCode::Success) << proton.failure.Describe();
    EXPECT_EQ(proton.spectrum.y, (std::vector<int16_t>{-2, -1, 0, 1, -2}));
    ReadResult carbon = Read(text, 1);
    ASSERT_EQ(carbon.code, NmrErrorCode::Success) << carbon.failure.Describe();
    EXPECT_EQ(carbon.spectrum.y, (std::vector<int16_t>{-1, 0, 0, 1, -2}));
}

// Comment and blank lines, DUP counts across a line end, negative ordinates
// and abscissae, an abscissa of 0, a last line with only the Y check value,
// and the text after the table up to "##END=".
TEST(JcampReaderTest, AwkwardHandWrittenTable)
{
    std::string table =
        "$$ a comment line\n"
        "20@J3j5%\n"                    // 0, 13, -2, -2
        "\n"
        "8 b T %  $$ DUP continues the difference of the line before\n"  // check -2; -2, -2
        "0 b k8 L U\n"                  // X of 0; check -2; -30, -27, -24, -21
        "-16 b1, K6\n"                  // negative X; check -21; 5
        "-20E\n";                       // the Y check value alone on the last line
    std::string text = SmallHeader(11, 20.0, -20.0) + "##XYDATA= (X++(Y..Y))\n" + table +
                       "##$RELAX= \nparameters that follow the table\n##END=\n";
    for (bool crlf : {false, true}) {
        std::string file = text;
        if (crlf) {
            file.clear();
            for (char c : text) file += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        ReadResult r = Read(file);
        ASSERT_EQ(r.code, NmrErrorCode::Success) << r.failure.Describe();
        EXPECT_EQ(r.spectrum.y, (std::vector<int16_t>{0, 13, -2, -2, -2, -2, -30, -27, -24, -21}));
    }
}

// Points beyond NPOINTS - 1 are not stored, and the Y check of the line
// after them compares with the running value, not past the array.
TEST(JcampReaderTest, PointsBeyondNpointsAreNotStored)
{
    ReadResult r = Read(SmallFile(5, "1000 A5 LV\n996 B7 LT\n994 C3 J\n"));
    ASSERT_EQ(r.code, NmrErrorCode::Success) << r.failure.Describe();
    EXPECT_EQ(r.spectrum.y, (std::vector<int16_t>{15, 18, 21, 24}));
    // A DUP count far beyond the array neither stores nor loops point by point.
    r = Read(SmallFile(5, "1000 A5 LS99999999999\n"));
    ASSERT_EQ(r.code, NmrErrorCode::Success) << r.failure.Describe();
    EXPECT_EQ(r.spectrum.y, (std::vector<int16_t>{15, 18, 21, 24}));
}

TEST(JcampReaderTest, NtuplesFileEndsAtTheImaginaryTable)
{
    std::string text =
        "##TITLE= complex spectrum\n"
        "##JCAMP-DX= 5.00\n"
        "##DATA TYPE= NMR SPECTRUM\n"
        "##DATA CLASS= NTUPLES\n"
        "##NTUPLES= NMR SPECTRUM\n"
        "##VAR_NAME= FREQUENCY, SPECTRUM/REAL, SPECTRUM/IMAG, PAGE NUMBER\n"
        "##SYMBOL= X, R, I, N\n"
        "##VAR_TYPE= INDEPENDENT, DEPENDENT, DEPENDENT, PAGE\n"
        "##VAR_FORM= AFFN, ASDF, ASDF, AFFN\n"
        "##VAR_DIM= 4, 4, 4, 2\n"
        "##UNITS= HZ, ARBITRARY UNITS, ARBITRARY UNITS,\n"
        "##FIRST= 1000, 7, 0, 1\n"
        "##LAST= 997, 3, 0, 2\n"
        "##MIN= 997, -4, 0, 1\n"
        "##MAX= 1000, 500, 0, 2\n"
        "##FACTOR= 1, 1, 1, 1\n"
        "##.OBSERVE FREQUENCY= 100\n"
        "##$OFFSET= 10.0\n"
        "##PAGE= N=1\n"
        "##NPOINTS= 4\n"
        "##DATA TABLE= (X++(R..R)), XYDATA\n"
        "1000G j1 j0\n"   // 7, -4, -14
        "998 a4 J7\n"     // check -14, then 3
        "##PAGE= N=2\n"
        "##NPOINTS= 4\n"
        "##DATA TABLE= (X++(I..I)), XYDATA\n"
        "this part is not read\n"
        "##END NTUPLES= NMR SPECTRUM\n";
    ReadResult r = Read(text);
    ASSERT_EQ(r.code, NmrErrorCode::Success) << r.failure.Describe();
    EXPECT_EQ(r.spectrum.y, (std::vector<int16_t>{7, -4, -14}));
    EXPECT_EQ(r.spectrum.firstX, 10000);
    EXPECT_EQ(r.spectrum.lastX, 9970);
}

TEST(JcampReaderTest, SolventFromTheSolventRecord)
{
    struct Case {
        const char* record;
        Solvent expected;
    };
    const Case cases[] = {
        {"##$SOLVENT= <DMSO>", Solvent::Dmso},   {"##$SOLVENT= <CDCl3>", Solvent::Cdcl3},
        {"##$SOLVENT= <CD3OD>", Solvent::Cd3od}, {"##$SOLVENT= <D2O>", Solvent::None},
        {"##$SOLVENT= <DMSO+CDCl3>", Solvent::Cdcl3},  // a later match wins
        {"##$SOLVNAME= CD3OD", Solvent::Cd3od},  // any label beginning $SOL
        {"", Solvent::None},
    };
    for (const Case& c : cases) {
        JcampSpectrum s = AwkwardSpectrum(5, 40);
        s.solvent.clear();
        std::string text = nmrtest::WriteJcamp(s, JcampForm::DifDup);
        if (*c.record) text = nmrtest::InsertBefore(text, "##XUNITS=", c.record);
        ReadResult r = Read(text);
        ASSERT_EQ(r.code, NmrErrorCode::Success) << r.failure.Describe();
        EXPECT_EQ(r.spectrum.solvent, c.expected) << c.record;
    }
}

// Labels of spectrometer files that carry nothing the reader needs are
// accepted wherever they stand.
TEST(JcampReaderTest, IgnoredLabelsAreAccepted)
{
    const char* labels[] = {
        "##ORIGIN= Bruker", "##OWNER= nobody", "##DATE= 2024/01/02", "##TIME= 12:00:00",
        "##TEMPERATURE= 298", "##SPECTROMETER/DATA SYSTEM= x", "##.SHIFT REFERENCE= INTERNAL",
        "##.SOLVENT NAME= CDCl3", "##.OBSERVE NUCLEUS= ^13C", "##$RELAX= ", "##BLOCKS= 1",
        "##CAS NAME= ethanol", "##CAS REGISTRY NO= 64-17-5", "##MOLFORM= C 2 H 6 O", "##MP= 0",
        "##MW= 46", "##DELTAX= -1", "##RESOLUTION= 0.1", "##XLABEL= Hz", "##NAMES= ethanol",
        "##FIRSTA= 0", "##LASTR= 0", "##MAXA= 0", "##MINA= 0", "##XYPOINTS= (XY..XY)",
        "##PATH LENGTH= 1", "##STATE= liquid", "##SAMPLE DESCRIPTION= x", "##INSTRUMENT= x",
        "##JCAMP-CS= 3.7", "##= comment record", "##DATA PROCESSING= x", "##AUTHOR= x",
        "##CONCENTRATIONS= x", "##REFERENCE= x",
    };
    std::string base = nmrtest::WriteJcamp(AwkwardSpectrum(6, 40), JcampForm::DifDup);
    for (const char* label : labels) {
        ReadResult r = Read(nmrtest::InsertBefore(base, "##XYDATA=", label));
        EXPECT_EQ(r.code, NmrErrorCode::Success) << label << ": " << r.failure.Describe();
    }
}

namespace {

// A small good file to damage.
std::string GoodFile()
{
    JcampSpectrum s = AwkwardSpectrum(7, 200);
    return nmrtest::WriteJcamp(s, JcampForm::DifDup, 40);
}

// The n-th line (0-based) of the file's table.
std::string TableLine(const std::string& text, int n)
{
    std::istringstream in(text);
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (inTable && n-- == 0) return line;
        if (line.rfind("##XYDATA=", 0) == 0) inTable = true;
    }
    return {};
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// Every reason the reader refuses a file: the code, the reason and the line.
TEST(JcampReaderTest, RefusedFilesNameTheReasonAndTheLine)
{
    const std::string good = GoodFile();
    const std::string line1 = TableLine(good, 1);
    const std::string line2 = TableLine(good, 2);
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
        std::string line;  // the line shown, "" for no check
        int method = 0;
    };
    const Case cases[] = {
        {"empty file", "", "empty file", ""},
        {"no title record", "TITLE= x\n" + good, "first line", "TITLE= x"},
        {"no version", Replace(good, "##JCAMP-DX= 5.01", "##JCAMP-DX= x"), "version", "##JCAMP-DX= x"},
        {"unknown label", nmrtest::InsertBefore(good, "##XYDATA=", "##LONGDATE= 2024"), "unknown label",
         "##LONGDATE= 2024"},
        {"peak table", nmrtest::InsertBefore(good, "##XYDATA=", "##PEAK TABLE= (XY..XY)"), "unsupported table",
         "##PEAK TABLE= (XY..XY)"},
        {"unknown data type", Replace(good, "NMR SPECTRUM", "NMR FID"), "unknown data type", ""},
        {"unsupported data type", Replace(good, "NMR SPECTRUM", "INFRARED PEAK TABLE"), "unsupported data type", ""},
        {"unknown units", Replace(good, "##XUNITS= HZ", "##XUNITS= HERTZ"), "unknown units", "##XUNITS= HERTZ"},
        {"FIRSTY missing", nmrtest::DropLabel(good, "##FIRSTY="), "FIRSTY missing", "##XYDATA= (X++(Y..Y))"},
        {"MAXY missing", nmrtest::DropLabel(good, "##MAXY="), "MAXY missing", "##XYDATA= (X++(Y..Y))"},
        {"MAXY 0", nmrtest::ReplaceLabel(good, "##MAXY=", "##MAXY= 0"), "MAXY", ""},
        {"huge NPOINTS", nmrtest::ReplaceLabel(good, "##NPOINTS=", "##NPOINTS= 4294967296"), "NPOINTS", ""},
        {"NPOINTS 1", nmrtest::ReplaceLabel(good, "##NPOINTS=", "##NPOINTS= 1"), "NPOINTS", ""},
        {"no end record", nmrtest::DropLabel(good, "##END="), "end of file before ##END=", ""},
        {"table form XY..XY", Replace(good, "(X++(Y..Y))", "(XY..XY)"), "unsupported table form", ""},
        {"XUNITS not HZ", Replace(good, "##XUNITS= HZ", "##XUNITS= PPM"), "XUNITS must be HZ", ""},
        {"lost data line", Replace(good, line1 + "\n", ""), "abscissa", line2},
        {"wrong Y check value", Replace(good, line2, line2.substr(0, line2.find(' ')) + " i9999" + line2.substr(line2.find(' ') + 1)),
         "Y check", ""},
        {"bad character", Replace(good, line1, line1 + "!"), "unexpected character '!'", line1 + "!"},
        {"binary byte", Replace(good, line1, line1 + "\x01"), "unexpected byte 0x01", line1 + "?"},
        {"question mark", Replace(good, line1, line1 + "?"), "missing ordinate", ""},
        {"long data line", Replace(good, line1, line1 + std::string(300, '%')), "longer than 231", ""},
        {"first ordinate a difference", SmallFile(4, "1000 J3\n"), "not an absolute value", "1000 J3"},
        {"no ordinate", SmallFile(4, "1000\n"), "without an ordinate", "1000"},
        {"no abscissa", SmallFile(4, "A5\n"), "without an abscissa", "A5"},
        {"table cut short", SmallFile(6, "1000 A5 LT\n"), "ends after 3 points", "##END="},
        {"ordinate beyond 16 bits", nmrtest::ReplaceLabel(good, "##MAXY=", "##MAXY= 1"), "does not fit", ""},
        {"offset beyond the 1H axis", nmrtest::ReplaceLabel(good, "##$OFFSET=", "##$OFFSET= 40"),
         "first point 40 ppm", ""},
        {"offset beyond the 13C axis", nmrtest::ReplaceLabel(good, "##$OFFSET=", "##$OFFSET= 400"),
         "first point 400 ppm", "", 1},
        {"frequency 0", Replace(good, "FREQUENCY= 400", "FREQUENCY= 0"), "below 1 MHz", "##END="},
        {"no frequency", nmrtest::DropLabel(good, "##.OBSERVE FREQUENCY="), "below 1 MHz", ""},
        {"frequency beyond 16 bits", Replace(good, "FREQUENCY= 400", "FREQUENCY= 40000"), "40000 MHz out of range", ""},
        {"no $OFFSET", nmrtest::DropLabel(good, "##$OFFSET="), "$OFFSET missing", ""},
        {"rising axis", SmallHeader(3, 1000.0, 1002.0) + "##XYDATA= (X++(Y..Y))\n1000 A1J2J2\n##END=\n",
         "must fall", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult r = Read(c.text, c.method);
        ASSERT_EQ(r.code, NmrErrorCode::SpectrumRead);
        EXPECT_NE(r.failure.reason.find(c.reason), std::string::npos) << r.failure.reason;
        EXPECT_EQ(r.failure.lineText.rfind("Reading jcamp -> problem in line: ", 0), 0u);
        EXPECT_LE(r.failure.lineText.size(), 256u);
        if (!c.line.empty()) {
            EXPECT_EQ(r.failure.lineText, "Reading jcamp -> problem in line: " + c.line);
        }
    }
}

TEST(JcampReaderTest, FailureNamesTheLineNumber)
{
    std::string text = nmrtest::InsertBefore(GoodFile(), "##XYDATA=", "##FOO= 1");
    ReadResult r = Read(text);
    ASSERT_EQ(r.code, NmrErrorCode::SpectrumRead);
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line == "##FOO= 1") break;
    }
    EXPECT_EQ(r.failure.lineNumber, number);
    EXPECT_NE(r.failure.Describe().find("unknown label, line " + std::to_string(number)), std::string::npos);
    // A long line is cut so that the whole text stays within 256 characters.
    r = Read(nmrtest::InsertBefore(GoodFile(), "##XYDATA=", "##FOO= " + std::string(500, 'x')));
    ASSERT_EQ(r.code, NmrErrorCode::SpectrumRead);
    EXPECT_EQ(r.failure.lineText.size(), 256u);
}

TEST(JcampReaderTest, MissingFileOrFolderCannotBeOpened)
{
    MeasuredSpectrum spectrum;
    JcampFailure failure;
    EXPECT_EQ(ReadJcampSpectrum("/nonexistent/spectrum.jdx", 0, spectrum, failure), NmrErrorCode::SpectrumOpen);
    EXPECT_EQ(ReadJcampSpectrum("/tmp", 0, spectrum, failure), NmrErrorCode::SpectrumOpen);

    std::string path = testfiles::TestTempDir() + "/jcamp_reader_test.jdx";
    JcampSpectrum s = AwkwardSpectrum(8, 50);
    std::ofstream(path) << nmrtest::WriteJcamp(s, JcampForm::DifDup);
    EXPECT_EQ(ReadJcampSpectrum(path, 0, spectrum, failure), NmrErrorCode::Success);
    EXPECT_EQ(spectrum.y, nmrtest::ExpectedOrdinates(s, 0));
    std::remove(path.c_str());
}

// An ordinate array that cannot be allocated gives OutOfMemory: the read
// runs in a child process whose address space leaves no room for the
// largest table. (Not under AddressSanitizer, whose shadow memory needs the
// address space.)
TEST(JcampReaderTest, ArrayBeyondMemoryIsOutOfMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not mix with AddressSanitizer";
#else
    std::string text = SmallHeader(static_cast<int>(kMaxJcampPoints), 1000.0, 0.0) + "##XYDATA= (X++(Y..Y))\n";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (8u << 20);
        rlimit r{limit, limit};
        setrlimit(RLIMIT_AS, &r);
        MeasuredSpectrum spectrum;
        JcampFailure failure;
        std::istringstream in(text);
        _exit(ReadJcampStream(in, 0, spectrum, failure) == NmrErrorCode::OutOfMemory ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}
