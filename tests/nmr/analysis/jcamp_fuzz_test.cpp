// Fuzz test of the JCAMP-DX reader: good files damaged by truncation, binary
// bytes, huge NPOINTS and DUP counts, lines of 100,000 characters, lost,
// doubled and swapped lines, and files of nothing but random bytes. The seed
// is fixed and the count bounded, so a failure repeats; JCAMP_FUZZ_SEED and
// JCAMP_FUZZ_RUNS change them for a longer search.
//
// Every file must be read or refused with a code, never crash or hang; a
// file that is read gives a consistent spectrum, and a refused one a
// printable reason within its length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "JcampWriter.h"
#include "nmr/analysis/JcampReader.h"

using namespace nmr::analysis;
using nmr::NmrErrorCode;

namespace {

int EnvInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

class Damage {
public:
    explicit Damage(unsigned seed) : rng_(seed) {}

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(int percent) { return Int(1, 100) <= percent; }

    char Byte()
    {
        static const std::string odd = std::string("\0\t\r\n\x01\x7f\x80\xc3\xa9\xff", 10);
        static const std::string table = "@ABCDEFGHIabcdefghiJKLMNOPQRjklmnopqr%STUVWXYZs0123456789+-., $?#=";
        if (Chance(15)) return odd[Int(0, static_cast<int>(odd.size()) - 1)];
        if (Chance(50)) return table[Int(0, static_cast<int>(table.size()) - 1)];
        return static_cast<char>(Int(32, 126));
    }

    std::string Bytes(int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i) s += Byte();
        return s;
    }

    std::string GoodFile()
    {
        nmrtest::JcampSpectrum s;
        std::size_t n = static_cast<std::size_t>(Int(2, 400));
        int64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            v = Chance(10) ? Int(-30000, 30000) : v + Int(-50, 50);
            s.y.push_back(v);
        }
        s.xFactor = Chance(50) ? 1.0 : 0.05;
        s.lastX = Chance(50) ? 0.0 : -400.0;
        auto form = static_cast<nmrtest::JcampForm>(Int(0, 5));
        return nmrtest::WriteJcamp(s, form, static_cast<std::size_t>(Int(20, 80)));
    }

    std::string Damaged()
    {
        if (Chance(3)) return Bytes(Int(0, 2000));
        std::vector<std::string> lines;
        std::istringstream in(GoodFile());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        int edits = Int(1, 4);
        for (int e = 0; e < edits && !lines.empty(); ++e) {
            std::size_t at = static_cast<std::size_t>(Int(0, static_cast<int>(lines.size()) - 1));
            switch (Int(0, 9)) {
            case 0:  // a byte or a few replaced
                for (int k = Int(1, 3); k > 0 && !lines[at].empty(); --k)
                    lines[at][static_cast<std::size_t>(Int(0, static_cast<int>(lines[at].size()) - 1))] = Byte();
                break;
            case 1: lines.erase(lines.begin() + static_cast<long>(at)); break;
            case 2: lines.insert(lines.begin() + static_cast<long>(at), lines[at]); break;
            case 3: std::swap(lines[at], lines[static_cast<std::size_t>(Int(0, static_cast<int>(lines.size()) - 1))]); break;
            case 4: {  // a line of 100,000 characters
                std::string head = Chance(30) ? "##TITLE= " : (Chance(50) ? "1000 " : "");
                std::string chunk = Bytes(1000);
                std::string line = head;
                for (int k = 0; k < 100; ++k) line += chunk;
                lines.insert(lines.begin() + static_cast<long>(at), line);
                break;
            }
            case 5: {  // huge, odd or missing NPOINTS
                static const char* counts[] = {"4294967296", "1e18", "-5", "0", "16777217", "2.5",
                                               "99999999999999999999", "nan", "16777215", ""};
                for (std::string& line : lines)
                    if (line.rfind("##NPOINTS=", 0) == 0) line = std::string("##NPOINTS= ") + counts[Int(0, 9)];
                break;
            }
            case 6: {  // a huge DUP count or a long digit string in a data line
                static const char* tokens[] = {"S99999999999", "s999999999999999999999", "J99999999999999999999",
                                               "A999999999999999999999999999999"};
                lines[at] += tokens[Int(0, 3)];
                break;
            }
            case 7:  // some header value made odd
                if (lines[at].rfind("##", 0) == 0) {
                    std::size_t eq = lines[at].find('=');
                    if (eq != std::string::npos) lines[at] = lines[at].substr(0, eq + 1) + Bytes(Int(0, 12));
                }
                break;
            case 8: lines.insert(lines.begin() + static_cast<long>(at), "##" + Bytes(Int(0, 30))); break;
            default:  // random bytes in the middle of a line
                lines[at].insert(static_cast<std::size_t>(Int(0, static_cast<int>(lines[at].size()))), Bytes(Int(1, 20)));
                break;
            }
        }
        std::string text;
        for (const std::string& line : lines) text += line + (Chance(5) ? "\r\n" : "\n");
        if (Chance(20)) text.resize(static_cast<std::size_t>(Int(0, static_cast<int>(text.size()))));  // truncated
        return text;
    }

private:
    std::mt19937 rng_;
};

bool PrintableAscii(const std::string& text)
{
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f) return false;
    }
    return true;
}

}  // namespace

TEST(JcampFuzzTest, DamagedFilesAreReadOrRefused)
{
    unsigned seed = static_cast<unsigned>(EnvInt("JCAMP_FUZZ_SEED", 20240517));
    int runs = EnvInt("JCAMP_FUZZ_RUNS", 3000);
    Damage damage(seed);
    int read = 0;
    int refused = 0;  // files read and refused
    for (int run = 0; run < runs; ++run) {
        std::string text = damage.Damaged();
        {
            int method = run % 2;
            MeasuredSpectrum spectrum;
            JcampFailure failure;
            std::istringstream in(text);
            NmrErrorCode code = ReadJcampStream(in, method, spectrum, failure);
            SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run));
            if (code == NmrErrorCode::Success) {
                ++read;
                ASSERT_GE(spectrum.nPoints, 1);
                ASSERT_EQ(spectrum.y.size(), static_cast<std::size_t>(spectrum.nPoints));
                ASSERT_GT(spectrum.firstX, spectrum.lastX);
                ASSERT_GE(spectrum.frequency, 1);
            } else {
                ++refused;
                ASSERT_EQ(code, NmrErrorCode::SpectrumRead);
                ASSERT_EQ(failure.lineText.rfind("Reading jcamp -> problem in line: ", 0), 0u);
                ASSERT_LE(failure.lineText.size(), 256u);
                ASSERT_TRUE(PrintableAscii(failure.lineText)) << failure.lineText;
                ASSERT_FALSE(failure.reason.empty());
                ASSERT_TRUE(PrintableAscii(failure.reason)) << failure.reason;
            }
        }
    }
    // The damage must leave some files readable and refuse others, or it
    // tests only one side.
    EXPECT_GT(read, runs / 20);
    EXPECT_GT(refused, runs / 2);
}
