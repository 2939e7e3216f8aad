// Data-file rows of the atom, proton, hydrogen, branch and neighbour
// constraints: "Atom", "Proton", "Branch atom tag", "Vicinal hydrogen atom
// tag", "Alfa-beta unsaturation atom tag", "Internal unsaturation atom tag"
// and "Neighboring atom tag", and the word splitter the last one uses.
#include <cctype>
#include <list>
#include <sstream>
#include <string>

#include "AtomConstraints.h"
#include "BranchTag.h"
#include "ConstraintDataTypes.h"
#include "DataInteger.h"
#include "Exceptions.h"
#include "Messages.h"
#include "MolFormula.h"
#include "Neighboring.h"
#include "ProtonConstraints.h"
#include "ConstraintLineGrammar.h"
#include "UnsaturationTags.h"

// Puts the words of text at the front of list (so the last word stands first)
// and returns a copy of the list. A word holds at most 9 characters; a longer
// word goes on as the next word.
std::list<std::string> operator<<(std::list<std::string>& list, const char* text) {
    std::istringstream in(text != nullptr ? text : "");
    for (;;) {
        std::string word;
        in >> std::ws;
        int c;
        while (word.size() < 9 && (c = in.peek()) != EOF) {
            in.get();
            if (c == ' ') break;
            word.push_back(static_cast<char>(c));
        }
        if (word.empty()) break;
        list.push_front(word);
    }
    return list;
}

namespace {

const std::vector<std::list<Constraint*>*> kActiveLists = {&ActiveConstraints, &RetroConstraints,
                                                           &ConstraintsToInitialize, &AllConstraints};

// Reads one word: the characters up to the next white space, at most max
// (no limit when max is 0).
std::string ReadWord(std::istream& in, size_t max) {
    std::string word;
    int c;
    while ((max == 0 || word.size() < max) && (c = in.peek()) != EOF && !std::isspace(c)) {
        in.get();
        word.push_back(static_cast<char>(c));
    }
    return word;
}

bool IsLeadingPart(const std::string& word, const std::string& name) {
    return !word.empty() && word.size() <= name.size() && name.compare(0, word.size(), word) == 0;
}

}  // namespace

int EvaluateAtom(std::istringstream& line) {
    const char* type = "Atom";
    // The symbol word holds at most 7 characters; the rest of a longer word
    // starts the first item.
    std::string symbol = ReadWord(line, 7);
    if (symbol.empty()) {
        ErrorMessage() << "**Error** No atom symbol in 'Atom'." << '\n';
        return 0;
    }
    line >> std::ws;
    int h = -1, sp = -1, min = -1, max = -1;
    std::vector<SpecifierKey> keys = {{{"H"}, &h, 0, "'H'"}, {{"SP"}, &sp, 0, "'SP'"}};
    for (const SpecifierKey& k : MinMaxKeys(min, max)) keys.push_back(k);
    if (!ReadSpecifiers(line, type, 5, keys, true, &min, &max)) return 0;
    if (h == 0 && sp == -1 && max != -1) {
        auto* c = MakeConstraint<AtomConstrH0>(type, symbol, min, max);
        if (c == nullptr) return 0;
        FileAtFront(c, kActiveLists);
    } else if (symbol == "C" && h == 3 && sp == -1 && min != -1) {
        auto* c = MakeConstraint<AtomConstrHmax>(type, symbol, min, max);
        if (c == nullptr) return 0;
        FileAtFront(c, kActiveLists);
    } else {
        auto* c = MakeConstraint<AtomConstr>(type, symbol, h, sp, min, max);
        if (c == nullptr) return 0;
        FileAtFront(c, {&RetroConstraints, &ConstraintsToInitialize, &AllConstraints});
    }
    return 1;
}

int EvaluateProton(std::istringstream& line) {
    std::string word = ReadWord(line, 0);
    if (word.empty()) {
        ErrorMessage() << "**Error** No atom symbol in 'Proton'." << '\n';
        return 0;
    }
    std::string display;
    int kind = 0;
    if (IsLeadingPart(word, "cyclopropyl")) {
        kind = 1;
        display = "Proton cyclopropyl";
    } else if (IsLeadingPart(word, "vinyl-aromatic")) {
        kind = 2;
        display = "Proton vinyl-aromatic";
    } else if (IsLeadingPart(word, "hetero")) {
        kind = 3;
        display = "Proton hetero";
    } else {
        ErrorMessage() << "**Error** Unknown type '" << word << "' in 'Proton' constraint!" << '\n';
        return 0;
    }
    line >> std::ws;
    int min = -1, max = -1;
    if (!ReadSpecifiers(line, display, 5, MinMaxKeys(min, max), true, &min, &max)) return 0;
    Constraint* c = nullptr;
    try {
        if (kind == 1)
            c = new Cyclopropyl(min, max);
        else if (kind == 2)
            c = new VinylAromatic(min, max);
        else
            c = new Hetero(min, max);
    } catch (Out_of_range& e) {
        ErrorMessage() << "**Error** In '" << display << "': " << e.what();
        return 0;
    }
    FileAtFront(c, {&RetroConstraints, &ConstraintsToInitialize, &AllConstraints});
    return 1;
}

int EvaluateBranchAtomTag(std::istringstream& line, int* atom) {
    const char* type = "Branch atom tag";
    if (!ReadTaggedAtom(line, type, atom)) return 0;
    std::list<MolFormulaEntry> formula;
    int min = -1, max = -1;
    std::string item, key, rest;
    while (ReadSpecifierItem(line, item)) {
        SplitSpecifier(item, 20, key, rest);
        if (IsLeadingPart(key, "formula") || IsLeadingPart(key, "FORMULA") || key.empty()) {
            if (rest.find_first_not_of(" \t\r\n") == std::string::npos) {
                ErrorMessage() << "**Error** No formula in 'Branch atom tag'" << '\n';
                return 0;
            }
            if (!ParseMolFormula(formula, rest.c_str())) {
                // A number where an element symbol belongs: refuse the line.
                ErrorMessage() << "**Error** Bad formula '" << rest << "' in 'Branch atom tag'!" << '\n';
                return 0;
            }
            continue;
        }
        int* value = nullptr;
        const char* name = nullptr;
        if (key == "min" || key == "MIN") {
            value = &min;
            name = "MIN";
        } else if (key == "max" || key == "MAX") {
            value = &max;
            name = "MAX";
        } else {
            ErrorMessage() << "**Error** Unknown specifier '" << key << "' in '" << type << "'!" << '\n';
            return 0;
        }
        std::istringstream number(rest);
        ReadDataInteger(number, *value);
        if (*value < 0) {
            ErrorMessage() << "**Error** Invalid value of " << name << " in '" << type << "'!" << '\n';
            return 0;
        }
    }
    if (min == -1 && max == -1) {
        ErrorMessage() << "**Error** MIN and/or MAX are required in '" << type << "'!" << '\n';
        return 0;
    }
    auto* c = MakeConstraint<BranchTag>(type, std::move(formula), *atom, min, max);
    if (c == nullptr) return 0;
    FileAtFront(c, kActiveLists);
    return 1;
}

int EvaluateVicinalHydrogenAtomTag(std::istringstream& line, int* atom) {
    const char* type = "Vicinal hydrogen atom tag";
    if (!ReadTaggedAtom(line, type, atom)) return 0;
    int min = -1, max = -1;
    if (!ReadSpecifiers(line, type, 5, MinMaxKeys(min, max), true, &min, &max)) return 0;
    auto* c = MakeConstraint<VH_Tag>(type, *atom, min, max);
    if (c == nullptr) return 0;
    FileAtFront(c, {&RetroConstraints, &ConstraintsToInitialize, &AllConstraints});
    return 1;
}

int EvaluateAlfaBetaUnsatAtomTag(std::istringstream& line, int* atom) {
    const char* type = "Alfa-beta unsaturation atom tag";
    if (!ReadTaggedAtom(line, type, atom)) return 0;
    int min = -1, max = -1;
    if (!ReadSpecifiers(line, type, 5, MinMaxKeys(min, max), true, &min, &max)) return 0;
    auto* c = MakeConstraint<AlfaBeta>(type, *atom, min, max);
    if (c == nullptr) return 0;
    FileAtFront(c, kActiveLists);
    return 1;
}

int EvaluateInternalUnsatAtomTag(std::istringstream& line, int* atom) {
    if (!ReadTaggedAtom(line, "Internal unsaturation atom tag", atom)) return 0;
    FileAtFront(new InternUnsats(*atom), {&ConstraintsToInitialize, &AllConstraints});
    return 1;
}

int EvaluateNeighboringAtomTag(std::istringstream& line, int* atom, const std::string& name) {
    const char* type = "Neighboring atom tag";
    if (!ReadTaggedAtom(line, type, atom)) return 0;
    int b = -1, h = -1, sp = -1, min = -1, max = -1;
    bool hydrogenForm = false;
    std::list<std::string> words;
    std::string item, key, rest;
    while (ReadSpecifierItem(line, item)) {
        size_t at = item.find_first_not_of(" \t\r\n\v\f");
        if (at != std::string::npos && item[at] == '(') {
            size_t start = item.find_first_not_of(" \t\r\n\v\f", at + 1);
            std::string text;
            if (start != std::string::npos) {
                size_t end = item.find(')', start);
                text = item.substr(start, (end == std::string::npos ? item.size() : end) - start).substr(0, 24);
            }
            if (!text.empty() && text[0] == 'H') {
                hydrogenForm = true;
            } else {
                words << text.c_str();
            }
            continue;
        }
        SplitSpecifier(item, 5, key, rest);
        int* value = nullptr;
        if (key == "B" || key == "b")
            value = &b;
        else if (key == "H" || key == "h")
            value = &h;
        else if (key == "SP" || key == "sp")
            value = &sp;
        else if (key == "MIN" || key == "min")
            value = &min;
        else if (key == "MAX" || key == "max")
            value = &max;
        if (value == nullptr) {
            ErrorMessage() << "**Error** Unknown data type '" << name << "' in neighboring atom tag." << '\n';
            return 0;
        }
        std::istringstream number(rest);
        ReadDataInteger(number, *value);
    }
    Constraint* c = hydrogenForm ? static_cast<Constraint*>(MakeConstraint<NumberOfHydrogens>(type, *atom, min, max))
                                 : MakeConstraint<Neighboring>(type, *atom, b, words, h, sp, min, max);
    if (c == nullptr) return 0;
    FileAtFront(c, {&RetroConstraints, &ActiveConstraints, &ConstraintsToInitialize, &AllConstraints});
    return 1;
}
