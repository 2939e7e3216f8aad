// Reads one molfile or the next SD entry into an exchange record: header,
// counts line, atom and bond blocks, alias and charge properties, and the
// rest of the entry up to the line that ends it.
#include <algorithm>
#include <cctype>
#include <new>
#include <string_view>

#include "nmr/engine/ExchangeRecord.h"
#include "nmr/engine/TextUtil.h"

namespace nmr {

namespace {

bool ReadLine(std::istream& file, std::string& line)
{
    if (!std::getline(file, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void SkipSpace(const std::string& line, std::size_t& pos)
{
    while (pos < line.size() && IsSpace(line[pos])) ++pos;
}

// The integer of a V2000 field of three columns that starts at column start
// (0-based). The field is taken by its columns, as the format defines it:
// blanks may pad the number on either side, nothing else may stand in the
// field. (Skipping blanks first and then reading three characters, as a
// "%3hd" scan does, reads the bond line " 99100  1" as 991 and 00.)
bool ReadField3(std::string_view line, std::size_t start, int16_t& value)
{
    if (start >= line.size()) return false;
    std::string_view field = line.substr(start, 3);
    while (!field.empty() && IsSpace(field.back())) field.remove_suffix(1);
    std::size_t pos = 0;
    return ScanNumber(field, pos, value) && pos == field.size();
}

// The next white-space-delimited word.
std::string ScanWord(const std::string& line, std::size_t& pos)
{
    SkipSpace(line, pos);
    const std::size_t start = pos;
    while (pos < line.size() && !IsSpace(line[pos])) ++pos;
    return line.substr(start, pos - start);
}

bool IsEntryEnd(const std::string& line)
{
    std::size_t end = line.size();
    while (end > 0 && IsSpace(line[end - 1])) --end;
    return line.compare(0, end, "$$$$") == 0 && end == 4;
}

NmrErrorCode ReadAtom(const std::string& line, uint16_t index, ExchangeAtom& atom)
{
    std::size_t pos = 0;
    atom.index = index;
    if (!ScanNumber(line, pos, atom.x) || !ScanNumber(line, pos, atom.y) || !ScanNumber(line, pos, atom.z))
        return NmrErrorCode::DamagedEntry;
    atom.s = ScanWord(line, pos);
    if (atom.s.empty()) return NmrErrorCode::DamagedEntry;
    if (atom.s.size() > kLabelCapacity) return NmrErrorCode::LabelTooLong;
    // Mass difference and charge code are optional; a line without them has
    // charge 0. When present they must be 16-bit numbers.
    int16_t massDifference = 0;
    int16_t chargeCode = 0;
    SkipSpace(line, pos);
    if (pos == line.size()) return NmrErrorCode::Success;
    if (!ScanNumber(line, pos, massDifference)) return NmrErrorCode::DamagedEntry;
    SkipSpace(line, pos);
    if (pos == line.size()) return NmrErrorCode::Success;
    if (!ScanNumber(line, pos, chargeCode)) return NmrErrorCode::DamagedEntry;
    if (chargeCode != 0) atom.charge = static_cast<int16_t>(4 - chargeCode);
    return NmrErrorCode::Success;
}

NmrErrorCode ReadBond(const std::string& line, int16_t nAtoms, ExchangeBond& bond)
{
    int16_t first = 0;
    int16_t second = 0;
    if (!ReadField3(line, 0, first) || !ReadField3(line, 3, second) || !ReadField3(line, 6, bond.type))
        return NmrErrorCode::DamagedEntry;
    if (!ReadField3(line, 9, bond.draw)) bond.draw = 0;
    if (first < 1 || second < 1 || first > nAtoms || second > nAtoms) return NmrErrorCode::DamagedEntry;
    bond.atom1 = std::min(first, second);
    bond.atom2 = std::max(first, second);
    return NmrErrorCode::Success;
}

// "A  nnn" followed by the alias text: the text replaces the atom's label.
NmrErrorCode ReadAlias(std::istream& file, const std::string& line, ExchangeRecord& exchange, bool& ended)
{
    std::size_t pos = 2;
    int atomNumber = 0;
    if (!ScanNumber(line, pos, atomNumber) || atomNumber < 1 || atomNumber > static_cast<int>(exchange.a.size()))
        return NmrErrorCode::DamagedEntry;
    std::string text;
    if (!ReadLine(file, text)) return NmrErrorCode::DamagedEntry;
    if (IsEntryEnd(text)) {
        ended = true;
        return NmrErrorCode::DamagedEntry;
    }
    std::size_t textPos = 0;
    std::string label = ScanWord(text, textPos);
    if (label.empty()) return NmrErrorCode::DamagedEntry;
    if (label.size() > kLabelCapacity) return NmrErrorCode::LabelTooLong;
    exchange.a[atomNumber - 1].s = std::move(label);
    return NmrErrorCode::Success;
}

// "M  CHGnn8 aaa vvv ...": formal charges. As in the molfile format, charge
// lines replace every charge of the atom block.
NmrErrorCode ReadChargeLine(const std::string& line, bool firstChargeLine, ExchangeRecord& exchange)
{
    constexpr int kMaxPairs = 8;
    constexpr int kMaxCharge = 15;
    std::size_t pos = 6;
    int pairs = 0;
    if (!ScanNumber(line, pos, pairs) || pairs < 1 || pairs > kMaxPairs) return NmrErrorCode::DamagedEntry;
    if (firstChargeLine)
        for (ExchangeAtom& atom : exchange.a) atom.charge = 0;
    for (int k = 0; k < pairs; ++k) {
        int atomNumber = 0;
        int charge = 0;
        if (!ScanNumber(line, pos, atomNumber) || !ScanNumber(line, pos, charge)) return NmrErrorCode::DamagedEntry;
        if (atomNumber < 1 || atomNumber > static_cast<int>(exchange.a.size()) || charge < -kMaxCharge ||
            charge > kMaxCharge)
            return NmrErrorCode::DamagedEntry;
        exchange.a[atomNumber - 1].charge = static_cast<int16_t>(charge);
    }
    return NmrErrorCode::Success;
}

bool IsBlank(const std::string& line)
{
    return std::all_of(line.begin(), line.end(), IsSpace);
}

// The lines after the bond block: properties up to "M  END" (or the first data
// item, in dialects without "M  END"), then data items. The entry ends at a
// line that begins with a dollar sign: "$$$$", or a "$MOL" that some writers
// put between entries. Inside a data item's value, which runs from its "> "
// line to a blank line and may itself begin with a dollar sign, only "$$$$"
// ends the entry.
NmrErrorCode ReadEntryTail(std::istream& file, ExchangeRecord& exchange, bool& ended)
{
    bool inProperties = true;
    bool inDataValue = false;
    bool chargeLineSeen = false;
    std::string line;
    while (ReadLine(file, line)) {
        if (IsEntryEnd(line) || (!inDataValue && line.rfind('$', 0) == 0)) {
            ended = true;
            break;
        }
        if (line.rfind('>', 0) == 0) {
            inProperties = false;
            inDataValue = true;
            continue;
        }
        if (inDataValue && IsBlank(line)) inDataValue = false;
        if (!inProperties) continue;
        NmrErrorCode code = NmrErrorCode::Success;
        if (line.rfind("M  END", 0) == 0) {
            inProperties = false;
        } else if (line.size() >= 2 && line[0] == 'A' && line[1] == ' ') {
            code = ReadAlias(file, line, exchange, ended);
        } else if (line.rfind("M  CHG", 0) == 0) {
            code = ReadChargeLine(line, !chargeLineSeen, exchange);
            chargeLineSeen = true;
        }
        if (code != NmrErrorCode::Success) return code;
    }
    return NmrErrorCode::Success;
}

// Reads the next line of the connection table into line. False when the
// entry ends there: at the end of the file, or at a line that begins with a
// dollar sign, which no line of the table does (an atom or bond block cut
// short by the entry's end); ended then tells that the end line was read.
bool ReadTableLine(std::istream& file, std::string& line, bool& ended)
{
    if (!ReadLine(file, line)) return false;
    if (line.rfind('$', 0) != 0) return true;
    ended = true;
    return false;
}

// After a damaged entry: reads on to the line that ends it, by the rule of
// ReadEntryTail, so that the next read starts at the next entry.
void SkipToEntryEnd(std::istream& file)
{
    bool inDataValue = false;
    std::string line;
    while (ReadLine(file, line)) {
        if (IsEntryEnd(line) || (!inDataValue && line.rfind('$', 0) == 0)) return;
        if (line.rfind('>', 0) == 0) inDataValue = true;
        else if (inDataValue && IsBlank(line)) inDataValue = false;
    }
}

NmrErrorCode ReadEntry(std::istream& file, ExchangeRecord& exchange, bool& ended)
{
    std::string line;
    // A header line "$$$$" ends an entry cut to its first lines.
    for (int k = 0; k < 3; ++k) {
        if (!ReadLine(file, line)) {
            if (k < 2) continue;
            return NmrErrorCode::EndOfInput;
        }
        if (IsEntryEnd(line)) {
            ended = true;
            return NmrErrorCode::DamagedEntry;
        }
    }
    if (!ReadTableLine(file, line, ended)) return NmrErrorCode::DamagedEntry;
    int16_t nAtoms = 0;
    int16_t nBonds = 0;
    if (!ReadField3(line, 0, nAtoms)) return NmrErrorCode::DamagedEntry;
    if (nAtoms < 1) return NmrErrorCode::NoMolecule;
    if (!ReadField3(line, 3, nBonds) || nBonds < 0) return NmrErrorCode::DamagedEntry;

    exchange.a.assign(static_cast<std::size_t>(nAtoms), ExchangeAtom{});
    exchange.b.assign(static_cast<std::size_t>(nBonds), ExchangeBond{});
    for (int16_t i = 0; i < nAtoms; ++i) {
        if (!ReadTableLine(file, line, ended)) return NmrErrorCode::DamagedEntry;
        const NmrErrorCode code = ReadAtom(line, static_cast<uint16_t>(i + 1), exchange.a[i]);
        if (code != NmrErrorCode::Success) return code;
    }
    for (ExchangeBond& bond : exchange.b) {
        if (!ReadTableLine(file, line, ended)) return NmrErrorCode::DamagedEntry;
        const NmrErrorCode code = ReadBond(line, nAtoms, bond);
        if (code != NmrErrorCode::Success) return code;
    }
    return ReadEntryTail(file, exchange, ended);
}

}  // namespace

NmrErrorCode ReadMolfile(std::istream& file, ExchangeRecord& exchange)
{
    bool ended = false;
    NmrErrorCode code = NmrErrorCode::Success;
    try {
        code = ReadEntry(file, exchange, ended);
    } catch (const std::bad_alloc&) {
        return NmrErrorCode::OutOfMemory;
    }
    // A damaged entry is passed over whole, so that the next read starts at
    // the next entry.
    if (code != NmrErrorCode::Success && code != NmrErrorCode::EndOfInput && !ended) SkipToEntryEnd(file);
    return code;
}

}  // namespace nmr
