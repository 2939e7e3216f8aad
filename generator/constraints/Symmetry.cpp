#include "Symmetry.h"


#include "Exceptions.h"
#include "Fragment.h"
#include "Invariant.h"

Symmetry* Symmetry::GlobalPtr = nullptr;

Symmetry::~Symmetry() {
    if (GlobalPtr == this) GlobalPtr = nullptr;
}

void Symmetry::Initialize() {
    iCarbonCode = ElementIndex("C");
    if (iCarbonCode == -1 && !bEditorMode) throw Out_of_range(" no carbon atoms to use 'Topological symmetry' ");
    bInitialized = true;
}

int Symmetry::RetroCheckSymmetryValue(Fragment* f) {
    // The atoms of one element stand together, and class numbers rise by
    // one from class to class: the carbon classes are the class numbers
    // between the first and the last carbon.
    int first = -1, last = -1;
    for (int i = 0; i < f->iAtomCount; ++i) {
        if (f->atoms[i]->Value(kElement) != iCarbonCode) {
            if (first != -1) break;
            continue;
        }
        if (first == -1) first = i;
        last = i;
    }
    iCurrent = first == -1 ? 0 : f->atoms[last]->Value(kTopologyClass) - f->atoms[first]->Value(kTopologyClass) + 1;
    return MinMaxCurrent::RetroCheck();
}
