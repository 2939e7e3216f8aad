#include "Substructures.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "Exceptions.h"
#include "InputFile.h"
#include "MolfileColumns.h"
#include "search/AdjacList.h"
#include "search/SubStructureSearch.h"

Substructures* Substructures::GlobalPtr = nullptr;

SubstrInstance::SubstrInstance(const char* file, int min, int max) : MinMaxCurrent(min, max) {
    type = kSubstrInstanceType;
    std::ifstream in;
    if (!OpenInputFile(in, file)) throw Out_of_range("file '" + std::string(file) + "' cannot be open!");
    // Every line is kept whole; the count is the number of lines stored.
    for (std::string line; std::getline(in, line);) queryLines.push_back(line);
    for (const std::string& line : queryLines) queryText.push_back(line.c_str());

    constexpr size_t kCountsLine = 3;  // after the three header lines
    if (queryLines.size() > kCountsLine) {
        iQueryAtoms = ColumnIntOrZero(queryLines[kCountsLine], 0, 3);
        iQueryBonds = ColumnIntOrZero(queryLines[kCountsLine], 3, 3);
    }
    // A query of atoms without bonds is legal and never occurs. Anything
    // else must be a molfile the search can read: otherwise every record
    // would be refused, each time with the search's message.
    if (iQueryBonds == 0 && iQueryAtoms > 0) return;
    substructure::AdjacList check(iQueryAtoms, iQueryBonds);
    if (check.ReadMemMolFile(queryText.data(), LineCount(), static_cast<int>(kCountsLine)) == 0)
        throw Out_of_range("file cannot be read as a query molfile!");
}

int SubstrInstance::RetroCheck() {
    iCurrent = 0;
    Substructures* owner = Substructures::GlobalPtr;
    if (owner != nullptr && owner->CandidateLines != nullptr && owner->iCandidateLineCount > 3) {
        int atoms = 0, bonds = 0;
        if (std::sscanf(owner->CandidateLines[3], "%3d %3d", &atoms, &bonds) == 2)
            iCurrent = SubStructureSearch(atoms, bonds, owner->CandidateLines, owner->iCandidateLineCount,
                                          iQueryAtoms, iQueryBonds, queryText.data(), LineCount());
    }
    return MinMaxCurrent::RetroCheck();
}

Substructures::~Substructures() {
    if (GlobalPtr == this) GlobalPtr = nullptr;
}

void Substructures::Initialize() {
    // Built afresh on every call, so that a second initialisation does not
    // list the absent instances twice.
    AbsentInstances.clear();
    for (Constraint* c : Instances)
        if (c->WhatMax() == 0) AbsentInstances.push_back(c);
    bInitialized = true;
}

void Substructures::Uninitialize() {
    AbsentInstances.clear();
    bInitialized = false;
}

int Substructures::RetroCheckStrings(char** lines, int lineCount) {
    CandidateLines = lines;
    iCandidateLineCount = lineCount;
    const int result = MultipleConstraint::RetroCheck();
    CandidateLines = nullptr;
    iCandidateLineCount = 0;
    return result;
}

int Substructures::CheckAbsentSubs(char** lines, int lineCount) {
    CandidateLines = lines;
    iCandidateLineCount = lineCount;
    int result = 1;
    for (Constraint* c : AbsentInstances)
        if (c->RetroCheck() == 0) {
            result = 0;
            break;
        }
    CandidateLines = nullptr;
    iCandidateLineCount = 0;
    return result;
}
