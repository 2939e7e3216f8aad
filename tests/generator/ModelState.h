// Test helpers: the generator's run state is process-wide, so every test
// starts from a clean state and releases what it made.
#pragma once
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "Fragment.h"
#include "Invariant.h"
#include "NewElements.h"
#include "RunState.h"
#include "ZeroFragment.h"

inline void ResetRunState() {
    ReleaseRunState();
    FreeNewElements();
    iNumberOfBonds = 0;
    iNumOfActiveAtoms = 0;
    iNumberOfAtoms = 0;
}

inline char* HeapSymbol(const char* s) {
    char* copy = new char[std::strlen(s) + 1];
    std::strcpy(copy, s);
    return copy;
}

// Holds the lines of an SD record as the filter hands them to the reader.
struct RecordLines {
    std::vector<std::string> text;
    std::list<char*> lines;
    explicit RecordLines(const std::vector<std::string>& t) : text(t) {
        for (auto& s : text) lines.push_back(s.data());
    }
};

class RunStateTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRunState(); }
    void TearDown() override { ResetRunState(); }
};
