// The "Substructures" and "Topological symmetry" rows of the data file and
// the constraints they make: messages, filing, the order in which the
// queries are asked, and the query file reading.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "../ModelState.h"
#include "AddElementToArray.h"
#include "DataFileReader.h"
#include "Exceptions.h"
#include "Substructures.h"
#include "Symmetry.h"
#include "TestFiles.h"

namespace {

const std::string kQueries = QV_TEST_DATA "/constraints/substructures/";
const std::string kTargets = QV_TEST_DATA "/search/";

class SubstructureConstraintTest : public RunStateTest {
protected:
    // Reads a data file of the given lines; returns the reader's result and
    // keeps what it wrote on the error stream.
    int ReadLines(const std::string& lines) {
        static int counter = 0;
        std::string path = testfiles::TestTempDir() + "qv_substr_rows_" + std::to_string(getpid()) + "_" +
                           std::to_string(++counter) + ".dat";
        std::ofstream(path, std::ios::binary) << lines;
        DataFileSettings settings;
        ::testing::internal::CaptureStderr();
        int result = ReadDataFile(path, settings);
        err = ::testing::internal::GetCapturedStderr();
        return result;
    }
    std::string err;
};

// The lines of a molfile as the generator hands a record to the constraint.
struct Record {
    std::vector<std::string> text;
    std::vector<char*> lines;
    explicit Record(const std::string& path) {
        std::ifstream in(path);
        for (std::string l; std::getline(in, l);) text.push_back(l + "\n");
        for (std::string& l : text) lines.push_back(l.data());
    }
    int Check(Substructures* s) { return s->RetroCheckStrings(lines.data(), static_cast<int>(lines.size())); }
};

TEST_F(SubstructureConstraintTest, RowMessages) {
    const std::string q = kQueries + "cyclopropane.mol";
    const struct {
        std::string line;
        std::string message;
    } cases[] = {
        {"Substructures: " + q, "**Error** MIN and/or MAX are required in 'Substructures'!\n"},
        {"Substructures: " + q + " ", "**Error** MIN and/or MAX are required in 'Substructures'!\n"},
        {"Substructures: " + kQueries + "nowhere.mol MIN: 1",
         "**Error** In 'Substructures' file '" + kQueries + "nowhere.mol' cannot be open!"},
        {"Substructures: " + q + " MIN: 2, MAX: 1", "**Error** In 'Substructures' MIN is greater then MAX!"},
        {"Substructures: " + q + " MIN 2", "**Error** Unknown specifier 'MIN ' in 'Substructures'!\n"},
        {"Substructures: " + q + " MIN: x", "**Error** Invalid value of MIN in 'Substructures'!\n"},
        {"Substructures: " + q + " MAX: -1", "**Error** Invalid value of MAX in 'Substructures'!\n"},
        {"Substructures: " + q + " MIN: 1,, MAX: 2", "**Error** Unknown specifier '' in 'Substructures'!\n"},
        {"Substructures: " + kQueries + "bond_to_missing_atom.mol MIN: 1",
         "**Error** In 'Substructures' file cannot be read as a query molfile!"},
        {"Topological symmetry:", "**Error** MIN and/or MAX are required in 'Topological symmetry'!\n"},
        {"Topological symmetry: MIN: 3, MAX: 2", "**Error** In 'Topological symmetry' MIN is greater then MAX!"},
        {"Topological symmetry: MINIMUM: 3", "**Error** Unknown specifier 'MINI' in 'Topological symmetry'!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ::testing::internal::CaptureStdout();  // the search's own message, if any
        EXPECT_EQ(ReadLines("Molecular formula: C5H10\n" + c.line + "\n"), 0);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(err, c.message);
        // A refused line files nothing.
        EXPECT_TRUE(AllConstraints.empty());
        EXPECT_EQ(Substructures::GlobalPtr, nullptr);
        EXPECT_EQ(Symmetry::GlobalPtr, nullptr);
        ResetRunState();
    }
}

TEST_F(SubstructureConstraintTest, SubstructureLinesShareOneContainerLastLineFirst) {
    ASSERT_EQ(ReadLines("Substructures: " + kQueries + "cyclopropane.mol MIN: 1\n" +  //
                        "Substructures: " + kQueries + "ethene.mol MAX: 0\n"),
              1)
        << err;
    Substructures* container = Substructures::GlobalPtr;
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->type, kSubstructuresType);
    // AllConstraints: the second instance, the container, the first instance.
    ASSERT_EQ(AllConstraints.size(), 3u);
    auto it = AllConstraints.begin();
    auto* second = dynamic_cast<SubstrInstance*>(*it++);
    EXPECT_EQ(*it++, container);
    auto* first = dynamic_cast<SubstrInstance*>(*it);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->type, kSubstrInstanceType);
    EXPECT_EQ(first->MIN, 1);
    EXPECT_EQ(first->MAX, -1);
    EXPECT_EQ(second->MIN, -1);
    EXPECT_EQ(second->MAX, 0);
    EXPECT_EQ(first->QueryAtoms(), 3);
    EXPECT_EQ(first->QueryBonds(), 3);
    EXPECT_EQ(second->QueryAtoms(), 2);
    EXPECT_EQ(second->QueryBonds(), 1);
    EXPECT_EQ(container->Instances, (std::list<Constraint*>{second, first}));
    EXPECT_EQ(container->RetroList, (std::list<Constraint*>{second, first}));
    EXPECT_EQ(container->TriggerList, (std::list<Constraint*>{second, first}));
    EXPECT_EQ(ConstraintsToInitialize, (std::list<Constraint*>{container}));
    EXPECT_TRUE(ActiveConstraints.empty());
    EXPECT_TRUE(RetroConstraints.empty());
}

TEST_F(SubstructureConstraintTest, SymmetryLinesEachMakeOneObjectTheLastIsApplied) {
    ASSERT_EQ(ReadLines("Topological symmetry: MIN: 2\nTopological symmetry: max: 4\n"), 1) << err;
    ASSERT_EQ(AllConstraints.size(), 2u);
    auto* last = dynamic_cast<Symmetry*>(AllConstraints.front());
    auto* first = dynamic_cast<Symmetry*>(AllConstraints.back());
    ASSERT_NE(last, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Symmetry::GlobalPtr, last);
    EXPECT_EQ(last->type, kSymmetryType);
    EXPECT_EQ(last->MIN, -1);
    EXPECT_EQ(last->MAX, 4);
    EXPECT_EQ(first->MIN, 2);
    EXPECT_EQ(first->MAX, -1);
    EXPECT_EQ(ConstraintsToInitialize, (std::list<Constraint*>{last, first}));
    EXPECT_TRUE(ActiveConstraints.empty());
    EXPECT_TRUE(RetroConstraints.empty());
}

// Files a container with instances made from (query, MIN, MAX), the first
// given first, as the data-file rows do.
Substructures* MakeContainer(const std::vector<std::tuple<std::string, int, int>>& queries) {
    auto* container = new Substructures;
    Substructures::GlobalPtr = container;
    AllConstraints.push_front(container);
    for (const auto& [file, min, max] : queries) {
        auto* instance = new SubstrInstance((kQueries + file).c_str(), min, max);
        AllConstraints.push_front(instance);
        container->AddNewInstance(instance, true, true);
    }
    return container;
}

TEST_F(SubstructureConstraintTest, BenzeneTwiceAcceptsNaphthaleneNotToluene) {
    auto* container = new Substructures;
    Substructures::GlobalPtr = container;
    AllConstraints.push_front(container);
    auto* benzene = new SubstrInstance((kTargets + "benzene_kekule.mol").c_str(), 2, -1);
    AllConstraints.push_front(benzene);
    container->AddNewInstance(benzene, true, true);

    EXPECT_EQ(Record(kTargets + "naphthalene_kekule.mol").Check(container), 1);
    EXPECT_EQ(benzene->iCurrent, 2);
    EXPECT_EQ(Record(kTargets + "toluene.mol").Check(container), 0);
    EXPECT_EQ(benzene->iCurrent, 1);
    // The record is only held during the call.
    EXPECT_EQ(container->CandidateLines, nullptr);
}

TEST_F(SubstructureConstraintTest, LaterLineFailingStopsTheSearch) {
    // Earlier line: ethene, at most 5; later line: cyclopropane, at least 1.
    Substructures* container = MakeContainer({{"ethene.mol", -1, 5}, {"cyclopropane.mol", 1, -1}});
    auto* earlier = dynamic_cast<SubstrInstance*>(container->RetroList.back());
    auto* later = dynamic_cast<SubstrInstance*>(container->RetroList.front());
    ASSERT_EQ(later->QueryAtoms(), 3);
    earlier->iCurrent = -7;
    EXPECT_EQ(Record(kTargets + "toluene.mol").Check(container), 0);
    EXPECT_EQ(later->iCurrent, 0);
    EXPECT_EQ(earlier->iCurrent, -7) << "the earlier query was searched";
    // A cyclopropane ring passes the later line and is then searched for
    // ethene.
    EXPECT_EQ(Record(kQueries + "cyclopropane.mol").Check(container), 1);
    EXPECT_EQ(later->iCurrent, 1);
    EXPECT_EQ(earlier->iCurrent, 0);
}

TEST_F(SubstructureConstraintTest, AbsentInstancesAreListedOnceHoweverOftenInitialised) {
    Substructures* container = MakeContainer({{"ethene.mol", -1, 0}, {"cyclopropane.mol", 1, -1}});
    container->Initialize();
    container->Uninitialize();
    container->Initialize();
    container->Initialize();
    EXPECT_TRUE(container->bInitialized);
    ASSERT_EQ(container->AbsentInstances.size(), 1u);
    EXPECT_EQ(container->AbsentInstances.front()->WhatMax(), 0);
    // Only the absent query is asked: a ring without a double bond passes
    // (although it breaks the other line's MAX), a double bond fails.
    Record ring(kTargets + "cyclohexane.mol");
    EXPECT_EQ(container->CheckAbsentSubs(ring.lines.data(), static_cast<int>(ring.lines.size())), 1);
    Record ethene(kQueries + "ethene.mol");
    EXPECT_EQ(container->CheckAbsentSubs(ethene.lines.data(), static_cast<int>(ethene.lines.size())), 0);
    EXPECT_EQ(container->CandidateLines, nullptr);
}

TEST_F(SubstructureConstraintTest, QueryOfTwoComponentsKeepsItsAromaticRing) {
    // Benzene (drawn Kekule) and, apart from it, one C-C bond: the ring must
    // still be perceived as aromatic to match the ring of ethylbenzene, and
    // the C-C bond then fits only the ethyl bond away from the ring.
    Substructures* container = MakeContainer({{"benzene_and_ethane.mol", 1, -1}});
    auto* query = dynamic_cast<SubstrInstance*>(container->RetroList.front());
    EXPECT_EQ(Record(kQueries + "ethylbenzene.mol").Check(container), 1);
    EXPECT_EQ(query->iCurrent, 1);
    EXPECT_EQ(Record(kTargets + "toluene.mol").Check(container), 0);
}

TEST_F(SubstructureConstraintTest, QueryFileReading) {
    const std::string dir = testfiles::TestTempDir() + "qv_substr_read_" + std::to_string(getpid());
    const std::string ring = "ring\n  q\n\n  3  3  0  0  0  0  0  0  0  0999 V2000\n"
                             "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                             "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                             "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                             "  1  2  1  0\n  2  3  1  0\n  3  1  1  0\nM  END";
    const struct {
        const char* name;
        std::string text;
        int lines;
    } cases[] = {
        {"no final line end", ring, 11},
        {"final line end", ring + "\n", 11},
        {"long name line", std::string(400, 'n') + ring.substr(4), 11},
        {"lines after the molecule", ring + "\n> <data>\nvalue\n\n$$$$\n", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "_" + std::to_string(&c - cases) + ".mol";
        std::ofstream(path, std::ios::binary) << c.text;
        SubstrInstance instance(path.c_str(), 1, -1);
        EXPECT_EQ(instance.LineCount(), c.lines);
        EXPECT_EQ(instance.QueryAtoms(), 3);
        EXPECT_EQ(instance.QueryBonds(), 3);
    }
    // A query of atoms without bonds is accepted and never occurs.
    Substructures* container = MakeContainer({{"single_atom.mol", 1, -1}});
    EXPECT_EQ(Record(kTargets + "toluene.mol").Check(container), 0);
}

TEST_F(SubstructureConstraintTest, RefusedQueriesThrowAtConstruction) {
    for (const char* file : {"bond_to_missing_atom.mol", "counts_not_held.mol", "not_a_molfile.mol"}) {
        SCOPED_TRACE(file);
        ::testing::internal::CaptureStdout();
        try {
            SubstrInstance instance((kQueries + file).c_str(), 1, -1);
            ADD_FAILURE() << "accepted";
        } catch (Out_of_range& e) {
            EXPECT_STREQ(e.what(), "file cannot be read as a query molfile!");
        }
        ::testing::internal::GetCapturedStdout();
    }
}

TEST_F(SubstructureConstraintTest, SymmetryNeedsCarbonAmongTheElements) {
    Symmetry symmetry(2, -1);
    AddElementToArray(&DefinedChemSymbols, iNumberOfElements, HeapSymbol("O"));
    AddElementToArray(&DefinedChemSymbols, iNumberOfElements, HeapSymbol("Cl"));
    try {
        symmetry.Initialize();
        ADD_FAILURE() << "initialised without carbon";
    } catch (Out_of_range& e) {
        EXPECT_STREQ(e.what(), " no carbon atoms to use 'Topological symmetry' ");
    }
    EXPECT_FALSE(symmetry.bInitialized);
    AddElementToArray(&DefinedChemSymbols, iNumberOfElements, HeapSymbol("C"));
    symmetry.Initialize();
    EXPECT_TRUE(symmetry.bInitialized);
    EXPECT_EQ(symmetry.iCarbonCode, 2);
}

}  // namespace
