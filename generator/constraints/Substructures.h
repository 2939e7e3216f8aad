// Substructure constraints: a query molecule, read from a molfile, must occur
// between MIN and MAX times in each complete structure. They judge the
// structure's SD record text only and take no part in the bond-by-bond
// checks.
#pragma once
#include <list>
#include <string>
#include <vector>

#include "ConstraintBases.h"

// One query file with its MIN and MAX; the current count is the number of
// distinct embeddings found in the last record judged.
class SubstrInstance : public MinMaxCurrent {
public:
    // Reads the query file; throws Out_of_range when it cannot be opened or
    // when the search cannot read it as a molfile.
    SubstrInstance(const char* file, int min, int max);
    // Counts the query in the candidate record held by Substructures.
    int RetroCheck() override;

    int QueryAtoms() const { return iQueryAtoms; }
    int QueryBonds() const { return iQueryBonds; }
    int LineCount() const { return static_cast<int>(queryLines.size()); }

private:
    std::vector<std::string> queryLines;  // every line of the query file
    std::vector<const char*> queryText;   // the same lines as the search reads them
    int iQueryAtoms = 0;
    int iQueryBonds = 0;
};

// The one container of all substructure instances of a run; the last
// "Substructures" line is asked first.
class Substructures : public MultipleConstraint {
public:
    Substructures() { type = kSubstructuresType; }
    ~Substructures() override;
    void Initialize() override;
    void Uninitialize() override;

    // Judges the record given as its text lines (line 3 is the counts line):
    // 0 at the first instance that fails, else 1.
    int RetroCheckStrings(char** lines, int lineCount);
    // The same over the instances whose MAX is 0 only.
    int CheckAbsentSubs(char** lines, int lineCount);

    // The record being judged; valid only during one of the calls above.
    char** CandidateLines = nullptr;
    int iCandidateLineCount = 0;
    std::list<Constraint*> AbsentInstances;

    static Substructures* GlobalPtr;
};
