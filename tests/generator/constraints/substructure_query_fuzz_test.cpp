// Query files come from the user: randomly damaged molfile text, as query
// and as target, must never make the search read or write out of bounds
// (run under the sanitizers), and never give a negative count.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/SubStructureSearch.h"
#include "substructure_symmetry_run.h"

namespace {

using namespace qvtest;

std::vector<std::string> Lines(const std::string& path) { return SplitLines(ReadFile(path)); }

// One random damage: characters replaced, lines cut, dropped, doubled or
// swapped, count and number fields replaced by extreme values.
void Damage(std::mt19937& rng, std::vector<std::string>& lines) {
    auto pick = [&](size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng() % n); };
    static const char* fields[] = {"999", "-99", "255", "256", "  0", " 13", "  9", "-1 ", "128", "+12", "   ", "x1 "};
    switch (rng() % 8) {
        case 0:
            if (!lines.empty()) {
                std::string& l = lines[pick(lines.size())];
                if (!l.empty()) l[pick(l.size())] = static_cast<char>(rng() % 256);
            }
            break;
        case 1:
            if (!lines.empty()) {
                std::string& l = lines[pick(lines.size())];
                l.resize(pick(l.size() + 1));
            }
            break;
        case 2:
            if (!lines.empty()) lines.erase(lines.begin() + static_cast<long>(pick(lines.size())));
            break;
        case 3:
            if (!lines.empty()) lines.insert(lines.begin() + static_cast<long>(pick(lines.size())), lines[pick(lines.size())]);
            break;
        case 4:
            if (lines.size() > 1) std::swap(lines[pick(lines.size())], lines[pick(lines.size())]);
            break;
        default: {  // a three-column field of a counts, atom or bond line
            if (lines.empty()) break;
            std::string& l = lines[pick(lines.size())];
            size_t col = 3 * pick(l.size() / 3 + 1);
            if (col + 3 <= l.size()) l.replace(col, 3, fields[pick(sizeof fields / sizeof *fields)]);
            break;
        }
    }
}

int Search(const std::vector<std::string>& target, const std::vector<std::string>& query) {
    std::vector<const char*> t, q;
    for (const std::string& l : target) t.push_back(l.c_str());
    for (const std::string& l : query) q.push_back(l.c_str());
    auto counts = [](const std::vector<std::string>& lines, int col) { return lines.size() > 3 ? Column3(lines[3], col) : 0; };
    return SubStructureSearch(counts(target, 0), counts(target, 3), t.data(), static_cast<int>(t.size()), counts(query, 0),
                              counts(query, 3), q.data(), static_cast<int>(q.size()));
}

TEST(SubstructureQueryFuzzTest, DamagedMolfileTextIsRefusedOrCountedSafely) {
    const std::string data = QV_TEST_DATA;
    const std::vector<std::vector<std::string>> seeds = {
        Lines(data + "/constraints/substructures/cyclopropane.mol"),
        Lines(data + "/constraints/substructures/methyl.mol"),
        Lines(data + "/constraints/substructures/carbonyl.mol"),
        Lines(data + "/constraints/substructures/ethylbenzene.mol"),
        Lines(data + "/search/naphthalene_kekule.mol"),
        Lines(data + "/search/pyrrole.mol"),
    };
    // The undamaged pairs give their known counts.
    ASSERT_EQ(Search(seeds[4], Lines(data + "/search/benzene_kekule.mol")), 2);
    std::mt19937 rng(8);
    ::testing::internal::CaptureStdout();  // the search's messages on refused text
    int refused = 0, counted = 0;
    for (int round = 0; round < 20000; ++round) {
        const auto& intact = seeds[rng() % seeds.size()];
        const auto& other = seeds[rng() % seeds.size()];
        std::vector<std::string> damaged = intact;
        for (int d = 1 + static_cast<int>(rng() % 4); d > 0; --d) Damage(rng, damaged);
        int asQuery = Search(other, damaged);
        int asTarget = Search(damaged, other);
        EXPECT_GE(asQuery, 0);
        EXPECT_GE(asTarget, 0);
        (asQuery == 0 ? refused : counted) += 1;
    }
    ::testing::internal::GetCapturedStdout();
    // Both outcomes occur, so the damage reaches past the first checks.
    EXPECT_GT(refused, 0);
    EXPECT_GT(counted, 0);
}

}  // namespace
