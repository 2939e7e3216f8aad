// The specifier grammar of the constraint lines: comma-separated items, each
// a key, a colon and a number ("MIN: 1, MAX: 3").
#pragma once
#include <istream>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "Exceptions.h"

class Constraint;

// Reads the next item: up to the next comma or the end of the line, at most
// 19 characters. False when no character at all could be read.
bool ReadSpecifierItem(std::istream& in, std::string& item);

// Splits an item after its leading white space into its key (up to the first
// colon, at most width - 1 characters) and the rest after the colon.
void SplitSpecifier(const std::string& item, int width, std::string& key, std::string& rest);

// One key of a data type: the names it may be written as, where its value
// goes, the smallest valid value and the name the invalid-value message uses.
struct SpecifierKey {
    std::vector<std::string> names;
    int* value;
    int minimum;
    std::string messageName;
};

// Reads every item of the line into the keys. Returns 1, or 0 after writing
// the grammar's message for an unknown key or an invalid value. With
// required, MIN or MAX (minKey, maxKey) must have been given.
int ReadSpecifiers(std::istream& in, const std::string& type, int keyWidth, const std::vector<SpecifierKey>& keys,
                   bool required, const int* minValue, const int* maxValue);

// The usual keys: min/MIN, then max/MAX.
std::vector<SpecifierKey> MinMaxKeys(int& min, int& max);

// The 0-based number of an atom written 1-based; the smallest int stays
// itself (it names no atom either way) instead of overflowing.
int ZeroBased(int written);

// Reads the tagged atom number (1-based as written) into atom as 0-based.
// Returns 0 after "**Error** No tagged atom number in '<type>'.".
int ReadTaggedAtom(std::istream& in, const std::string& type, int* atom);

// Reports a constructor's Out_of_range the way the parsers do (no line end).
void ReportConstructorFailure(const std::string& type, const char* text);

// Makes a constraint of kind T; when its constructor refuses the values
// (Out_of_range), reports that for the data type and gives null.
template <class T, class... Args>
T* MakeConstraint(const std::string& type, Args&&... args) {
    try {
        return new T(std::forward<Args>(args)...);
    } catch (Out_of_range& e) {
        ReportConstructorFailure(type, e.what());
        return nullptr;
    }
}

// Files a constraint at the front of each list, in the order given.
void FileAtFront(Constraint* c, const std::vector<std::list<Constraint*>*>& lists);
