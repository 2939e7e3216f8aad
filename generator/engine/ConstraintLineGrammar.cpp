#include "ConstraintLineGrammar.h"

#include <limits>
#include <sstream>

#include "Constraint.h"
#include "DataInteger.h"
#include "Messages.h"

bool ReadSpecifierItem(std::istream& in, std::string& item) {
    item.clear();
    bool readAny = false;
    int c;
    while (item.size() < 19 && (c = in.get()) != EOF) {
        readAny = true;
        if (c == ',') return true;
        item.push_back(static_cast<char>(c));
    }
    return readAny;
}

void SplitSpecifier(const std::string& item, int width, std::string& key, std::string& rest) {
    size_t at = item.find_first_not_of(" \t\r\n\v\f");
    if (at == std::string::npos) at = item.size();
    key.clear();
    while (at < item.size() && item[at] != ':' && static_cast<int>(key.size()) < width - 1) key.push_back(item[at++]);
    if (at < item.size() && item[at] == ':') ++at;
    rest = item.substr(at);
}

int ReadSpecifiers(std::istream& in, const std::string& type, int keyWidth, const std::vector<SpecifierKey>& keys,
                   bool required, const int* minValue, const int* maxValue) {
    std::string item, key, rest;
    while (ReadSpecifierItem(in, item)) {
        SplitSpecifier(item, keyWidth, key, rest);
        const SpecifierKey* match = nullptr;
        for (const SpecifierKey& k : keys) {
            for (const std::string& name : k.names)
                if (name == key) match = &k;
            if (match != nullptr) break;
        }
        if (match == nullptr) {
            ErrorMessage() << "**Error** Unknown specifier '" << key << "' in '" << type << "'!" << '\n';
            return 0;
        }
        std::istringstream number(rest);
        ReadDataInteger(number, *match->value);
        if (*match->value < match->minimum) {
            ErrorMessage() << "**Error** Invalid value of " << match->messageName << " in '" << type << "'!" << '\n';
            return 0;
        }
    }
    if (required && *minValue == -1 && *maxValue == -1) {
        ErrorMessage() << "**Error** MIN and/or MAX are required in '" << type << "'!" << '\n';
        return 0;
    }
    return 1;
}

std::vector<SpecifierKey> MinMaxKeys(int& min, int& max) {
    return {{{"min", "MIN"}, &min, 0, "MIN"}, {{"max", "MAX"}, &max, 0, "MAX"}};
}

int ZeroBased(int written) { return written > std::numeric_limits<int>::min() ? written - 1 : written; }

int ReadTaggedAtom(std::istream& in, const std::string& type, int* atom) {
    int number = -100;
    ReadDataInteger(in, number);
    if (number == -100) {
        ErrorMessage() << "**Error** No tagged atom number in '" << type << "'." << '\n';
        return 0;
    }
    *atom = ZeroBased(number);
    in >> std::ws;
    return 1;
}

void ReportConstructorFailure(const std::string& type, const char* text) {
    ErrorMessage() << "**Error** In '" << type << "' " << text;
}

void FileAtFront(Constraint* c, const std::vector<std::list<Constraint*>*>& lists) {
    for (auto* list : lists) list->push_front(c);
}
