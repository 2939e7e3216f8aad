// Library code of every layer hands its messages to the one sink and writes
// nothing to the console itself: with a collecting sink installed, the
// standard streams stay empty and the sink holds each text on its stream.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../ModelState.h"
#include "Atom.h"
#include "DataFileReader.h"
#include "Messages.h"
#include "../model/search/MolText.h"
#include "search/SubStructureSearch.h"
#include "TestFiles.h"

namespace {

std::vector<std::pair<MessageStream, std::string>> collected;

void Collect(MessageStream stream, const std::string& text) { collected.emplace_back(stream, text); }

class MessageSinkTest : public RunStateTest {
protected:
    void SetUp() override {
        RunStateTest::SetUp();
        collected.clear();
        before = SetMessageSink(Collect);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    void TearDown() override {
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        SetMessageSink(before);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "");
        RunStateTest::TearDown();
    }
    MessageSink before = nullptr;
};

TEST_F(MessageSinkTest, EveryLayerReportsThroughTheSink) {
    // Model: a constant invariant refuses a new value.
    Atom a(0, HeapSymbol("C"), 0);
    EXPECT_EQ(a.invariants[5]->NewValue(7), 0);
    // Substructure search: a query whose counts line disagrees with its atoms.
    searchtest::MolText target = searchtest::Mol("C C C", "1-2 2-3");
    searchtest::MolText query = searchtest::Mol("C C", "1-2");
    EXPECT_EQ(SubStructureSearch(target.atoms, target.bonds, target.ptrs.data(), target.LineCount(), 3,
                                 query.bonds, query.ptrs.data(), query.LineCount()),
              0);
    // Engine: a data file that cannot be opened.
    DataFileSettings settings;
    std::string name = testfiles::TestTempDir() + "qv_no_such_data_file.dat";
    EXPECT_EQ(ReadDataFile(name, settings), 0);

    const std::vector<std::pair<MessageStream, std::string>> expected = {
        {MessageStream::Output, "\n**Error** Can't update constant invariant"},
        {MessageStream::Output, "# of atoms passed into the routine and # of atoms in MolFile do not coincide.\n"},
        {MessageStream::Error, "**Error** Data file '" + name + "' cannot be opened.\n"},
    };
    EXPECT_EQ(collected, expected);
}

TEST_F(MessageSinkTest, WithoutASinkMessagesAreDropped) {
    SetMessageSink(nullptr);
    Atom a(0, HeapSymbol("C"), 0);
    EXPECT_EQ(a.invariants[5]->NewValue(7), 0);
    EXPECT_TRUE(collected.empty());
}

}  // namespace
