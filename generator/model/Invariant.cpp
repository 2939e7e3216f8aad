#include "Invariant.h"

#include <cstring>
#include <string>
#include <string_view>

#include "AddElementToArray.h"
#include "Exceptions.h"
#include "Messages.h"

int iNumberOfInvariants = kHighestOrder;
bool bEditorMode = false;
char** DefinedChemSymbols = nullptr;
int iNumberOfElements = 0;
std::map<std::string, int, std::less<>> NewElements;

namespace {
// An invariant refuses an update: its message, and 0.
int Refuse(const char* message) {
    Message() << message;
    return 0;
}
}  // namespace

int ConstInv::NewValue(int) { return Refuse("\n**Error** Can't update constant invariant"); }

int ConstInv::UpDate(int, int) { return Refuse("\n**Error** Can't update constant invariant using fragment"); }

int AtomicInv::UpDate(int, int) { return Refuse("\n**Error** Can't update atomic invariant using fragment"); }

int Topology::UpDate(int, int) { return Refuse("fix topology"); }

int Neighbors::UpDate(int, int) { return Refuse("fix Neighbors"); }

int Bonds::UpDate(int, int) { return Refuse("\nfix Bonds"); }

int ConstAtomicInv::UpDate(int a, int b) {
    ConstInv::UpDate(a, b);
    AtomicInv::UpDate(a, b);
    return 0;
}

int ElementIndex(const char* symbol) {
    for (int i = 0; i < iNumberOfElements; ++i)
        if (std::strcmp(DefinedChemSymbols[i], symbol) == 0) return i;
    return -1;
}

AtomType::AtomType(char* symbol) {
    int known = ElementIndex(symbol);
    if (known != -1) {
        value = known;
        delete[] symbol;
        return;
    }
    AddElementToArray(&DefinedChemSymbols, iNumberOfElements, symbol);
    value = iNumberOfElements - 1;
}

namespace {

// The elements whose valence is built in, with their valence electrons.
struct BuiltInElement {
    const char* symbol;
    int valence;
    int electrons;
};

const BuiltInElement* FindBuiltIn(const char* symbol) {
    static const BuiltInElement table[] = {{"H", 1, 1},  {"C", 4, 4},  {"N", 3, 5}, {"O", 2, 6},
                                           {"Cl", 1, 7}, {"Br", 1, 7}, {"I", 1, 7}, {"F", 1, 7},
                                           {"X", 1, 7},  {"B", 3, 3},  {"S", 2, 6}};
    for (const auto& entry : table)
        if (std::strcmp(entry.symbol, symbol) == 0) return &entry;
    return nullptr;
}

}  // namespace

int BuiltInValence(const char* symbol) {
    const BuiltInElement* e = FindBuiltIn(symbol);
    return e != nullptr ? e->valence : 0;
}

int ValenceElectrons(const char* symbol) {
    const BuiltInElement* e = FindBuiltIn(symbol);
    return e != nullptr ? e->electrons : 0;
}

Valence::Valence(const char* symbol) {
    int v = BuiltInValence(symbol);
    if (v == 0) {
        auto found = NewElements.find(std::string_view(symbol));
        // The reader that makes the atom reports it and frees what it made:
        // in a filter run the record is skipped, in a generation run the
        // set-up fails.
        if (found == NewElements.end()) throw Out_of_range(std::string("Valence of ") + symbol + " is not predefined!");
        v = found->second;
    }
    value = v;
}

void FreeDefinedChemSymbols() {
    for (int i = 0; i < iNumberOfElements; ++i) delete[] DefinedChemSymbols[i];
    delete[] DefinedChemSymbols;
    DefinedChemSymbols = nullptr;
    iNumberOfElements = 0;
}
