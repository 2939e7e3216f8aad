#include "AtomTagSetUp.h"

#include <string>

#include "Atom.h"
#include "Exceptions.h"

void InitializeTaggedAtom(AtomTag& tag, const char* prefix) {
    try {
        tag.AtomTag::Initialize();
        // Hydrogen atoms take no part in the generation: a tag on one would
        // name an atom outside the working structure.
        if (tag.pTaggedAtom->IsHydrogen()) {
            tag.pTaggedAtom = nullptr;
            throw Out_of_range("atom tag number out of range!");
        }
    } catch (Out_of_range& e) {
        throw Out_of_range(std::string(prefix) + e.what());
    }
}

int FinalHydrogens(const Atom* x) { return x->Valency() - x->BondSum() + x->Value(kHydrogenAtoms); }
