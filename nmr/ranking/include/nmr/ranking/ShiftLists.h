// Measured and predicted shifts sorted into lists by multiplicity class:
// six lists each, every list in descending shift order. Measured signals
// come from the host's arrays, predicted shifts from a candidate's
// prediction records.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "nmr/engine/EngineMolecule.h"
#include "nmr/engine/NmrErrorCode.h"
#include "nmr/engine/ShiftRecord.h"
#include "nmr/ranking/RankingCall.h"

namespace nmr {

inline constexpr int kMultiplicityClasses = 6;
// The class of shifts whose multiplicity is not determined or not compared.
inline constexpr int kUndeterminedClass = 5;

// One measured nucleus or one predicted shift.
struct ShiftNode {
    int16_t shift = 0;        // scaled units; 5000 or more is stored negated
    int16_t uncertainty = 0;  // predicted nodes: above 0 when doubtful
    std::array<int16_t, kPatternSlots>* pattern = nullptr;  // 1H predictions: the record's multiplicities

    // A predicted node that enters the deviations as it stands.
    bool Firm() const { return shift > -kNotEstimated && uncertainty == 0; }
};

using ShiftNodeList = std::vector<ShiftNode>;
using ClassLists = std::array<ShiftNodeList, kMultiplicityClasses>;

// Inserts a node at its place (after nodes of equal shift); a shift of 5000
// or more is stored negated, so that it sorts after all others.
void InsertShiftNode(ShiftNodeList& list, int16_t shift, int16_t uncertainty,
                     std::array<int16_t, kPatternSlots>* pattern = nullptr);
void InsertShiftNode(ShiftNodeList& list, const ShiftNode& node);

int CountShiftNodes(const ClassLists& lists);
void FreeShiftLists(ClassLists& lists);

// The class of a measured signal of the given pattern code under a method:
// 1H 1 singlet .. 6; 13C method 1 the attached hydrogens; method 2 their
// parity; every code without a class of its own is "not determined".
int MeasuredClass(int16_t method, int16_t pattern);

// A measured shift in ppm in the nucleus's scaled units (0.01 ppm for 1H,
// 0.1 ppm for 13C), rounded half away from zero.
int16_t ScaledShift(float ppm, int16_t nucleus);

// The measured nuclei of the call by class; the pooled variant puts them all
// into the last class. A signal with no nuclei adds nothing.
void BuildMeasuredLists(const SpectrumInput& input, ClassLists& lists, int16_t method);
void BuildMeasuredListsPooled(const SpectrumInput& input, ClassLists& lists, int16_t method);

// The predicted shifts of the candidate by class; predictionCode gets the
// worst quality of its shifts (0, 1, 2 or 4). The pooled variant puts them
// all into the last class and leaves the code alone.
void BuildPredictedLists(const EngineMolecule& molecule, ClassLists& lists, int16_t& predictionCode, int16_t method);
void BuildPredictedListsPooled(const EngineMolecule& molecule, ClassLists& lists, int16_t method);

}  // namespace nmr
