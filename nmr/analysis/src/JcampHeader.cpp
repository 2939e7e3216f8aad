// The header records of a JCAMP-DX spectrum file. A record is told by the
// characters of its label (positions counted from 1 right after "##"); the
// labels the reader has no use for are accepted without effect, and every
// other label ends the read.
#include "JcampHeader.h"

#include "JcampText.h"

namespace nmr::analysis {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Character k (from 1) of the label, NUL beyond its end.
char At(std::string_view label, std::size_t k) { return k <= label.size() ? label[k - 1] : '\0'; }

bool OneOf(char c, std::string_view set) { return c != '\0' && set.find(c) != std::string_view::npos; }

// The record's value: everything after its '='.
std::string_view ValueOf(std::string_view label)
{
    std::size_t eq = label.find('=');
    return eq == std::string_view::npos ? std::string_view() : label.substr(eq + 1);
}

// Sets a field from the first (or the second) number of the value; a value
// that is not a number leaves the field as it was.
template <typename Field>
void SetNumber(Field& field, std::string_view value, int which = 1)
{
    std::size_t pos = 0;
    std::string_view token = NextToken(value, pos);
    if (which == 2) token = NextToken(value, pos);
    if (auto number = TextToNumber(token)) field = *number;
}

HeaderResult Fail(std::string reason) { return {HeaderStep::Fail, std::move(reason)}; }

HeaderResult DataType(std::string_view value, JcampHeader& header)
{
    switch (RestLength(value, 0)) {
    case 12: header.dataType = 2; break;  // "NMR SPECTRUM"
    case 13: header.dataType = 1; break;
    case 14:
    case 17: header.dataType = 4; break;
    case 19:
    case 23:
    case 29: return Fail("unsupported data type");
    default: return Fail("unknown data type");
    }
    return {};
}

HeaderResult DataTable(std::string_view value)
{
    std::size_t pos = 0;
    std::string_view form = NextToken(value, pos);
    if (form == "(X++(R..R))") return {HeaderStep::StartTable, {}};
    if (form == "(X++(I..I))") return {HeaderStep::Finish, {}};
    return Fail("unsupported data table");
}

HeaderResult XyData(std::string_view value)
{
    std::size_t pos = 0;
    std::string_view form = NextToken(value, pos);
    if (form == "(X++(Y..Y))") return {HeaderStep::StartTable, {}};
    if (form == "(XY..XY)") return Fail("unsupported table form");
    if (form.size() > 2 && form[2] == '.') return {HeaderStep::StartPairs, {}};
    return Fail("unknown table form");
}

HeaderResult Units(std::string_view value, int& field, std::initializer_list<int> lengths)
{
    int length = static_cast<int>(RestLength(value, 0));
    for (int accepted : lengths) {
        if (length == accepted) {
            field = length;
            return {};
        }
    }
    return Fail("unknown units");
}

void SetSolvent(std::string_view value, JcampHeader& header)
{
    // A later match wins.
    if (value.find("DMSO") != std::string_view::npos) header.solvent = Solvent::Dmso;
    if (value.find("CDCl3") != std::string_view::npos) header.solvent = Solvent::Cdcl3;
    if (value.find("CD3OD") != std::string_view::npos) header.solvent = Solvent::Cd3od;
}

const HeaderResult kIgnore{};
const HeaderResult kUnknown{HeaderStep::Fail, "unknown label"};

HeaderResult DollarRecord(std::string_view label, JcampHeader& header)
{
    // Every "$" record ends a running ordinate table.
    if (StartsWith(label, "$OFFSET=")) SetNumber(header.offset, ValueOf(label));
    else if (StartsWith(label, "$SOL")) SetSolvent(ValueOf(label), header);
    return {HeaderStep::EndTable, {}};
}

HeaderResult DotRecord(std::string_view label, JcampHeader& header)
{
    if (!StartsWith(label, ".O")) return kIgnore;
    if (At(label, 10) == 'F') {  // .OBSERVE FREQUENCY=
        SetNumber(header.observeFrequency, ValueOf(label));
        return kIgnore;
    }
    return At(label, 10) == 'N' ? kIgnore : kUnknown;  // .OBSERVE NUCLEUS=
}

HeaderResult DaRecord(std::string_view label, JcampHeader& header)
{
    if (At(label, 5) == 'E') return kIgnore;
    if (At(label, 7) == 'Y') return DataType(ValueOf(label), header);  // DATA TYPE=
    if (At(label, 7) == 'A') return DataTable(ValueOf(label));         // DATA TABLE=
    return kIgnore;                                                    // DATE=, DATA CLASS=
}

HeaderResult FRecord(std::string_view label, JcampHeader& header)
{
    std::string_view value = ValueOf(label);
    if (StartsWith(label, "FACTOR=")) {
        SetNumber(header.xFactor, value, 1);
        SetNumber(header.yFactor, value, 2);
    } else if (StartsWith(label, "FIRST=")) {
        SetNumber(header.firstX, value, 1);
        SetNumber(header.firstY, value, 2);
    } else if (StartsWith(label, "FIRSTX=")) {
        SetNumber(header.firstX, value);
    } else if (StartsWith(label, "FIRSTY=")) {
        SetNumber(header.firstY, value);
    } else if (!StartsWith(label, "FIRSTA") && !StartsWith(label, "FIRSTR")) {
        return kUnknown;
    }
    return kIgnore;
}

HeaderResult MRecord(std::string_view label, JcampHeader& header)
{
    std::string_view value = ValueOf(label);
    if (StartsWith(label, "MAX=")) {
        SetNumber(header.maxX, value, 1);
        SetNumber(header.maxY, value, 2);
    } else if (StartsWith(label, "MIN=")) {
        SetNumber(header.minX, value, 1);
        SetNumber(header.minY, value, 2);
    } else if (StartsWith(label, "MAXX=")) {
        SetNumber(header.maxX, value);
    } else if (StartsWith(label, "MAXY=")) {
        SetNumber(header.maxY, value);
    } else if (StartsWith(label, "MINX=")) {
        SetNumber(header.minX, value);
    } else if (StartsWith(label, "MINY=")) {
        SetNumber(header.minY, value);
    } else if (!StartsWith(label, "MAXA") && !StartsWith(label, "MINA") && !StartsWith(label, "MOLFORM=") &&
               !StartsWith(label, "MP") && !StartsWith(label, "MW")) {
        return kUnknown;
    }
    return kIgnore;
}

HeaderResult XRecord(std::string_view label, JcampHeader& header)
{
    std::string_view value = ValueOf(label);
    if (StartsWith(label, "XFACTOR=")) SetNumber(header.xFactor, value);
    else if (StartsWith(label, "XUNITS=")) return Units(value, header.xUnits, {2, 3, 4, 7, 10, 11, 14});
    else if (StartsWith(label, "XYDATA=")) return XyData(value);
    else if (!StartsWith(label, "XLABEL") && !StartsWith(label, "XYPOINTS")) return kUnknown;
    return kIgnore;
}

HeaderResult YRecord(std::string_view label, JcampHeader& header)
{
    std::string_view value = ValueOf(label);
    if (StartsWith(label, "YFACTOR=")) SetNumber(header.yFactor, value);
    else if (StartsWith(label, "YUNITS=") || StartsWith(label, "YLABEL="))
        return Units(value, header.yUnits, {9, 10, 11, 12, 13, 15, 18});
    else return kUnknown;
    return kIgnore;
}

}  // namespace

HeaderResult ApplyHeaderLine(std::string_view line, JcampHeader& header)
{
    std::string_view label = line.substr(2);
    std::string_view value = ValueOf(label);
    char first = At(label, 1);

    if (StartsWith(label, "END=")) return {HeaderStep::Finish, {}};
    if (first == '$') return DollarRecord(label, header);
    if (first == '.') return DotRecord(label, header);
    if (OneOf(first, "=IJWZO")) return kIgnore;
    static constexpr std::string_view kIgnoredPairs[] = {"AF", "AL", "AU", "BE", "BL", "BP", "CL", "CO", "CR",
                                                         "RA", "RE", "RF", "RU", "SA", "SO", "SP", "ST", "SY",
                                                         "CA"};
    for (std::string_view pair : kIgnoredPairs) {
        if (StartsWith(label, pair)) return kIgnore;
    }
    if (StartsWith(label, "DA")) return DaRecord(label, header);
    if (StartsWith(label, "DE")) return OneOf(At(label, 6), "RTX") ? kIgnore : kUnknown;
    switch (first) {
    case 'F': return FRecord(label, header);
    case 'L':
        if (StartsWith(label, "LASTX=") || StartsWith(label, "LAST=")) SetNumber(header.lastX, value);
        else if (!StartsWith(label, "LASTR")) return kUnknown;
        return kIgnore;
    case 'M': return MRecord(label, header);
    case 'N':
        if (!StartsWith(label, "NA")) SetNumber(header.nPoints, value);  // NPOINTS=
        return kIgnore;
    case 'P':
        if (At(label, 6) == 'T') return Fail("unsupported table");  // PEAK TABLE=
        return OneOf(At(label, 6), " ALU") ? kIgnore : kUnknown;
    case 'T': return OneOf(At(label, 4), "ELP") ? kIgnore : kUnknown;  // TITLE=, TEMPERATURE=, TIME=
    case 'U':
        if (!StartsWith(label, "UNITS=")) return kUnknown;
        header.xUnits = 2;
        header.yUnits = 15;
        return kIgnore;
    case 'V':
        if (StartsWith(label, "VAR_DIM=")) SetNumber(header.nPoints, value);
        else if (!StartsWith(label, "VAR_FORM") && !StartsWith(label, "VAR_NAME") && !StartsWith(label, "VAR_TYPE"))
            return kUnknown;
        return kIgnore;
    case 'X': return XRecord(label, header);
    case 'Y': return YRecord(label, header);
    default: return kUnknown;
    }
}

int CheckJcampHeader(const JcampHeader& header)
{
    if (header.dataType == 0) return 1;
    if (header.xUnits == 0) return 2;
    if (header.yUnits == 0) return 3;
    if (header.xFactor == 0.0) return 4;
    if (header.yFactor == 0.0) return 5;
    if (!header.nPoints || *header.nPoints == 0.0) return 6;
    if (!header.firstX) return 7;
    if (!header.lastX) return 8;
    if (!header.firstY) return 9;
    return 0;
}

const char* MissingItemLabel(int item)
{
    static const char* const kLabels[] = {"",        "DATA TYPE", "XUNITS", "YUNITS", "XFACTOR",
                                          "YFACTOR", "NPOINTS",   "FIRSTX", "LASTX",  "FIRSTY"};
    return item >= 1 && item <= 9 ? kLabels[item] : "";
}

}  // namespace nmr::analysis
