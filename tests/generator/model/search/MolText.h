// Test helpers: molfile text built from a compact description, fixtures
// read from disk, and the entry called on them.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "search/SubStructureSearch.h"

namespace searchtest {

// One atom: symbol, molfile charge code, molfile hydrogen field.
struct TAtom {
    std::string symbol;
    int chargeCode = 0;
    int hField = 0;
};

// One bond between 1-based atom numbers.
struct TBond {
    int a;
    int b;
    int type;
};

// A molfile as text lines, with pointers for the entry.
struct MolText {
    int atoms = 0;
    int bonds = 0;
    std::vector<std::string> lines;
    std::vector<const char*> ptrs; // into lines: every copy points to its own lines

    MolText() = default;
    MolText(const MolText& o) : atoms(o.atoms), bonds(o.bonds), lines(o.lines) { Seal(); }
    MolText& operator=(const MolText& o)
    {
        atoms = o.atoms;
        bonds = o.bonds;
        lines = o.lines;
        Seal();
        return *this;
    }

    void Seal()
    {
        ptrs.clear();
        for (const std::string& l : lines)
            ptrs.push_back(l.c_str());
    }
    int LineCount() const { return static_cast<int>(ptrs.size()); }
};

inline std::string AtomLine(const TAtom& a)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f %-3s 0%3d  0%3d  0  0  0  0  0  0  0  0", 0.0, 0.0,
                  0.0, a.symbol.c_str(), a.chargeCode, a.hField);
    return buf;
}

inline std::string BondLine(const TBond& b)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%3d%3d%3d  0  0  0  0", b.a, b.b, b.type);
    return buf;
}

inline MolText MakeMol(const std::vector<TAtom>& atoms, const std::vector<TBond>& bonds)
{
    MolText m;
    m.atoms = static_cast<int>(atoms.size());
    m.bonds = static_cast<int>(bonds.size());
    m.lines = {"test molecule", "  built by the test", ""};
    char counts[64];
    std::snprintf(counts, sizeof counts, "%3d%3d  0  0  0  0  0  0  0  0999 V2000", m.atoms, m.bonds);
    m.lines.push_back(counts);
    for (const TAtom& a : atoms)
        m.lines.push_back(AtomLine(a));
    for (const TBond& b : bonds)
        m.lines.push_back(BondLine(b));
    m.lines.push_back("M  END");
    m.Seal();
    return m;
}

// Compact form: atoms "C C N+ O{2}" ('+' charge code 3, '-' code 5,
// '{n}' hydrogen field n); bonds "1-2 2=3 3#4 4:5 5~6 6[5]7".
inline MolText Mol(const std::string& atomText, const std::string& bondText)
{
    std::vector<TAtom> atoms;
    std::istringstream as(atomText);
    for (std::string tok; as >> tok;) {
        TAtom a;
        size_t brace = tok.find('{');
        if (brace != std::string::npos) {
            a.hField = std::stoi(tok.substr(brace + 1));
            tok = tok.substr(0, brace);
        }
        if (!tok.empty() && tok.back() == '+') {
            a.chargeCode = 3;
            tok.pop_back();
        } else if (!tok.empty() && tok.back() == '-') {
            a.chargeCode = 5;
            tok.pop_back();
        }
        a.symbol = tok;
        atoms.push_back(a);
    }
    std::vector<TBond> bonds;
    std::istringstream bs(bondText);
    for (std::string tok; bs >> tok;) {
        size_t k = tok.find_first_not_of("0123456789");
        TBond b{std::stoi(tok.substr(0, k)), 0, 0};
        std::string rest = tok.substr(k);
        switch (rest[0]) {
        case '-': b.type = 1; break;
        case '=': b.type = 2; break;
        case '#': b.type = 3; break;
        case ':': b.type = 4; break;
        case '~': b.type = 8; break;
        case '[': b.type = std::stoi(rest.substr(1)); rest = rest.substr(rest.find(']')); break;
        }
        b.b = std::stoi(rest.substr(1));
        bonds.push_back(b);
    }
    return MakeMol(atoms, bonds);
}

// A fixture molfile of tests/data/search, its counts taken from line 3.
inline MolText Fixture(const std::string& name)
{
    MolText m;
    std::ifstream in(std::string(QV_TEST_DATA) + "/search/" + name);
    for (std::string line; std::getline(in, line);)
        m.lines.push_back(line);
    if (m.lines.size() > 3) {
        m.atoms = std::stoi(m.lines[3].substr(0, 3));
        m.bonds = std::stoi(m.lines[3].substr(3, 3));
    }
    m.Seal();
    return m;
}

inline int Search(const MolText& target, const MolText& query)
{
    return SubStructureSearch(target.atoms, target.bonds, target.ptrs.data(), target.LineCount(),
                              query.atoms, query.bonds, query.ptrs.data(), query.LineCount());
}

} // namespace searchtest
