// The layout of the result lines, one per category.
#include <gtest/gtest.h>

#include "nmr/ranking/ResultFile.h"

namespace nmr {
namespace {

ComparisonResult Result(float mean, float largest, int16_t predictionCode, int16_t matchCode, int compared,
                        int molecule, int spectrum)
{
    ComparisonResult result;
    result.meanDeviation = mean;
    result.maxDeviation = largest;
    result.predictionCode = predictionCode;
    result.matchCode = matchCode;
    result.comparedAtoms = compared;
    result.moleculeAtoms = molecule;
    result.spectrumAtoms = spectrum;
    return result;
}

TEST(ResultFile, EachCategoryHasItsLayout)
{
    struct Case {
        const char* what;
        ComparisonResult result;
        const char* line;
    };
    const Case cases[] = {
        {"clean", Result(1.234f, 3.0f, 0, 0, 3, 3, 3), "0\t1.23 ppm  3/3/3  max dev 3.00 ppm  \n"},
        {"clean, some increments missing", Result(0.5f, 0.9f, 2, 0, 2, 3, 3), "2\t0.50 ppm  2/3/3  max dev 0.90 ppm  \n"},
        {"multiplicities", Result(2.0f, 4.5f, 1, 2003, 3, 3, 3),
         "11\t2.00 ppm  3/3/3  max dev 4.50 ppm  Inconsistent multiplicities\n"},
        {"multiplicities, nothing compared", Result(-1.0f, 7.0f, 4, 2000, 0, 2, 3),
         "14\t-1.00 ppm  0/2/3  max dev -1.00 ppm  Inconsistent multiplicities\n"},
        {"more predicted than measured", Result(1.5f, 2.0f, 0, 2005, 10, 12, 10),
         "20\t1.50 ppm  10/12/10  max dev 2.00 ppm  Inconsistent number of atoms\n"},
        {"more predicted, clean match", Result(1.5f, 2.0f, 4, 0, 2, 4, 3),
         "24\t1.50 ppm  2/4/3  max dev 2.00 ppm  Inconsistent number of atoms\n"},
        {"no pair", Result(-1.0f, -1.0f, 4, 0, 0, 3, 3), "34\t0/3/3  Error: Shift prediction not possible\n"},
        {"no pair, more predicted", Result(-1.0f, -1.0f, 2, 0, 0, 5, 3), "32\t0/5/3  Error: Shift prediction not possible\n"},
        {"no spectrum", Result(-1.0f, -1.0f, 4, 2005, 0, 2, 0),
         "44\t0/2/0  Error: Not possible to analyze spectrum\n"},
        {"no spectrum, clean code", Result(0.0f, 0.0f, 1, 0, 0, 0, 0),
         "41\t0/0/0  Error: Not possible to analyze spectrum\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.line, FormatResultLine(c.result)) << c.what;
}

TEST(ResultFile, AFailedPredictionWritesItsFramedMessage)
{
    std::ostringstream file;
    WritePredictionFailure(file, "Error: Unknown atom label 'Q' encountered in molecule!\n");
    EXPECT_EQ("30\tError: Unknown atom label 'Q' encountered in molecule!\n", file.str());
}

}  // namespace
}  // namespace nmr
