// The similarity-key correction: the keys of atoms, the search of the
// table, the enciphered table file and its key setting, and the
// corrections added to predicted carbon shifts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "NmrTestUtil.h"
#include "TestTables.h"
#include "nmr/engine/PredictionState.h"
#include "nmr/engine/Similarity.h"

namespace nmr {
namespace {

using nmrtest::Molfile;
using nmrtest::PredictedMolecule;

class Similarity : public nmrtest::WithInertTables {};

// Carbon tables that give ethanol's methyl the base 18.0 ppm from "methyl"
// and its CH2 the base 58.0 ppm from "methylene", without increments.
class SimilarityCorrection : public nmrtest::InScratchFolder {
protected:
    void SetUp() override
    {
        InScratchFolder::SetUp();
        nmrtest::WriteTables(".", 7, "methyl\n1 1 0\nC a180\n1 0 1\n*\nmethylene\n1 2 0\nC a580\n1 0 1\n1 0 1\n*\n",
                             "unused\n1\nC 10\n*\n", nmrtest::TableForm::Text);
    }
};

const std::string kEthanol = Molfile().Atom("C").Atom("C").Atom("O").Chain({1, 2, 3}, 1).Text();

// Sets the key material of the process for the life of the object.
class KeySetting {
public:
    explicit KeySetting(const std::string& material) { setenv("LOTHMARINE_SIMILARITY_KEY", material.c_str(), 1); }
    ~KeySetting() { unsetenv("LOTHMARINE_SIMILARITY_KEY"); }
};

// Writes similkey.c13 enciphered with the material in force.
void WriteTable(const std::string& lines)
{
    std::string bytes = lines;
    DecipherSimData(bytes, SimilarityKeyMaterial("").value());
    nmrtest::WriteFile("similkey.c13", bytes);
}

// The "general corrections" slots of an atom's first record.
std::vector<int16_t> Corrections(const PredictedMolecule& prediction, int atom)
{
    std::vector<int16_t> values;
    const auto& slots = prediction.Atom(atom).shiftRecord->contributions;
    for (std::size_t k = 1; k < slots.size(); ++k)
        if (slots[k].ref >= 0 && Prediction().contributionList.at(slots[k].ref).text == "general corrections")
            values.push_back(slots[k].value);
    return values;
}

TEST_F(Similarity, KeysDescribeTheFirstAndSecondNeighbourSpheres)
{
    struct Case {
        const char* name;
        std::string molfile;
        int atom;
        const char* key;
    };
    const Case cases[] = {
        {"methyl of ethanol", kEthanol, 0, "00C/O"},
        {"CH2 of ethanol", kEthanol, 1, "00OC/,"},
        {"oxygen of ethanol", kEthanol, 2, "00C/C"},
        {"benzene carbon",
         Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("C").Atom("C")
             .Bond(1, 2, 2).Bond(2, 3, 1).Bond(3, 4, 2).Bond(4, 5, 1).Bond(5, 6, 2).Bond(6, 1, 1).Text(),
         0, "60C4C4/C4,C4"},
        // C2 of butan-2-ol: two neighbours with equal tokens keep their
        // groups in the order inserted, the later one first.
        {"C2 of butan-2-ol", Molfile().Atom("C").Atom("C").Atom("C").Atom("C").Atom("O").Chain({1, 2, 3, 4}, 1)
                                 .Bond(2, 5, 1).Text(),
         1, "00OCC/,C,"},
        {"methylammonium carbon", Molfile().Atom("C").Atom("N", 0, 0, 3).Bond(1, 2, 1).Text(), 0, "00N+1/"},
        {"chloromethane carbon", Molfile().Atom("C").Atom("Cl").Bond(1, 2, 1).Text(), 0, "00Cl/"},
        {"acetaldehyde methyl", Molfile().Atom("C").Atom("C").Atom("O").Bond(1, 2, 1).Bond(2, 3, 2).Text(), 0,
         "00C2/O2"},
    };
    for (const Case& c : cases) {
        PredictedMolecule prediction(c.molfile, 7);
        ASSERT_EQ(NmrErrorCode::Success, prediction.code) << c.name;
        EXPECT_EQ(c.key, SimilarityKey(*prediction.molecule, static_cast<int16_t>(c.atom))) << c.name;
        EXPECT_EQ(c.key, prediction.exchange.a[c.atom].similarityKey) << c.name;
    }
}

TEST_F(Similarity, EveryHeavyAtomGetsAKeyInAProtonPredictionToo)
{
    PredictedMolecule prediction(Molfile().Atom("C").Atom("O").Atom("H").Bond(1, 2, 1).Bond(2, 3, 1).Text(), 1);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    EXPECT_EQ("00O/", prediction.exchange.a[0].similarityKey);
    EXPECT_EQ("00C/", prediction.exchange.a[1].similarityKey);
    EXPECT_TRUE(prediction.exchange.a[2].similarityKey.empty()) << "explicit hydrogens get no key";
    EXPECT_TRUE(Corrections(prediction, 0).empty());
}

TEST_F(SimilarityCorrection, TheKeyNamesThePlaceOfTheBaseFragmentInTheTable)
{
    PredictedMolecule prediction(kEthanol, 7);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    EXPECT_EQ("01C/O", prediction.exchange.a[0].similarityKey);
    EXPECT_EQ("02OC/,", prediction.exchange.a[1].similarityKey);
    Prediction().subList.at(prediction.Atom(0).shiftRecord->contributions[0].ref).name = "not in the table";
    EXPECT_EQ("02C/O", SimilarityKey(*prediction.molecule, 0)) << "a name the table lacks gives the record count";
}

// The search over line starts against a plain scan of every line.
TEST_F(Similarity, TheSearchFindsEveryLine)
{
    EXPECT_EQ("B\t2", FindSimKey("AAAAAAAA\t1\nB\t2\n", "B")) << "a long first line must not hide the second";
    EXPECT_EQ("", FindSimKey("", "B"));
    EXPECT_EQ("C\t3", FindSimKey("A\t1\nC\t3", "C")) << "a last line without a line end";
    EXPECT_EQ("", FindSimKey("A\t1\nAB\t2\n", "ABC"));

    std::mt19937 random(17);
    std::vector<std::string> keys;
    const std::string letters = "*/,+-0123456789ABCHNOSclr";
    for (int k = 0; k < 400; ++k) {
        std::string key;
        const int length = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) key.push_back(letters[random() % letters.size()]);
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::string table;
    for (std::size_t k = 0; k < keys.size(); ++k) table += keys[k] + "\t" + std::to_string(k) + "\n";
    for (std::size_t k = 0; k < keys.size(); ++k) {
        EXPECT_EQ(keys[k] + "\t" + std::to_string(k), FindSimKey(table, keys[k])) << keys[k];
        const std::string absent = keys[k] + "~";
        EXPECT_EQ("", FindSimKey(table, absent)) << absent;
    }
}

TEST_F(SimilarityCorrection, FoundKeysAddTheirValueRoundedHalfAwayFromZero)
{
    // Lines in ascending byte order: the keys of ethanol's methyl and CH2.
    WriteTable("01C/O\t1.24\n02OC/,\t-0.37\n");
    PredictedMolecule prediction(kEthanol, 7);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    EXPECT_EQ(std::vector<int16_t>{12}, Corrections(prediction, 0));
    EXPECT_EQ(std::vector<int16_t>{-4}, Corrections(prediction, 1)) << "-3.7 rounds to -4";
    EXPECT_FLOAT_EQ(19.2f, prediction.exchange.a[0].shift);
    EXPECT_FLOAT_EQ(57.6f, prediction.exchange.a[1].shift);
    EXPECT_NE(std::string::npos, prediction.exchange.a[0].protocol.find("1.2      general corrections"))
        << prediction.exchange.a[0].protocol;
}

// A carbon without a base shift gets no correction: its first slot is the
// base's, and "not estimated" stays so.
TEST_F(Similarity, ACarbonWithoutABaseIsNotCorrected)
{
    WriteTable("00C/O\t1.24\n");
    PredictedMolecule prediction(kEthanol, 7);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    EXPECT_TRUE(Corrections(prediction, 0).empty());
    EXPECT_EQ(-1, prediction.Atom(0).shiftRecord->contributions[0].ref);
    EXPECT_EQ(4, prediction.exchange.a[0].quality);
}

TEST_F(SimilarityCorrection, RoundingIsSymmetricAndANonNumberAddsZero)
{
    const std::pair<const char*, int16_t> values[] = {{"0.05", 1}, {"-0.05", -1}, {"2.449", 24}, {"-2.45", -25},
                                                      {"+1.5", 15}, {"abc", 0}};
    for (const auto& [text, expected] : values) {
        FreeTables();
        WriteTable(std::string("01C/O\t") + text + "\n");
        PredictedMolecule prediction(kEthanol, 7);
        ASSERT_EQ(NmrErrorCode::Success, prediction.code);
        EXPECT_EQ(std::vector<int16_t>{expected}, Corrections(prediction, 0)) << text;
    }
}

TEST_F(SimilarityCorrection, MissingKeysAndMissingTablesAddNothing)
{
    {
        PredictedMolecule prediction(kEthanol, 7);
        ASSERT_EQ(NmrErrorCode::Success, prediction.code) << "no table: no correction";
        EXPECT_TRUE(Corrections(prediction, 0).empty());
    }
    FreeTables();
    WriteTable("01C/Cl\t1.0\n01C/N\t1.0\n");
    PredictedMolecule prediction(kEthanol, 7);
    ASSERT_EQ(NmrErrorCode::Success, prediction.code);
    EXPECT_TRUE(Corrections(prediction, 0).empty());
    EXPECT_EQ(180, prediction.Atom(0).shiftRecord->shift);
}

// The key material: built in, or set per installation; a table enciphered
// with another key yields no corrections; an unusable setting is an error.
TEST_F(SimilarityCorrection, TheKeyMaterialComesFromTheSettingOrTheDefault)
{
    const std::string other(100, '7');
    const std::string lines = "01C/O\t1.0\n";
    auto corrections = [&]() {
        FreeTables();
        PredictedMolecule prediction(kEthanol, 7);
        EXPECT_EQ(NmrErrorCode::Success, prediction.code);
        return Corrections(prediction, 0).size();
    };
    {
        KeySetting setting(other);
        WriteTable(lines);
        EXPECT_EQ(1u, corrections()) << "enciphered and read with the environment's key";
    }
    EXPECT_EQ(0u, corrections()) << "the default key cannot read it";
    nmrtest::WriteFile("similkey.key", other + "\n");
    EXPECT_EQ(1u, corrections()) << "the key file beside the table";
    {
        KeySetting setting("short");
        FreeTables();
        PredictedMolecule prediction(kEthanol, 7);
        EXPECT_EQ(NmrErrorCode::SimilarityUnreadable, prediction.code);
    }
    std::filesystem::remove("similkey.key");
    WriteTable(lines);
    EXPECT_EQ(1u, corrections()) << "the default key";
}

TEST_F(Similarity, TheLibraryWritesNothingToTheErrorStream)
{
    WriteTable("00C/O\t1.0\n");
    testing::internal::CaptureStderr();
    {
        PredictedMolecule prediction(kEthanol, 7);
        EXPECT_EQ(NmrErrorCode::Success, prediction.code);
    }
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

}  // namespace
}  // namespace nmr
