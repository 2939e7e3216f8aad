// Readers of the binary tables: sub.h1 / sub.c13 in records of 82 bytes and
// inc.h1 / inc.c13 in records of 78 bytes, decoded byte by byte as
// little-endian. The files hold the derived fields (free valences, bond
// classes, rings), so nothing is computed here; what would point outside the
// record is refused.
#include <new>

#include "TableText.h"
#include "nmr/engine/Tables.h"

namespace nmr {

namespace {

constexpr std::size_t kSubRecordSize = 82;
constexpr std::size_t kSubAtomSize = 41;
constexpr std::size_t kIncRecordSize = 78;
constexpr std::size_t kNameField = 32;
constexpr std::size_t kRowTextField = 48;

int16_t Int16At(const std::string& bytes, std::size_t offset)
{
    const auto low = static_cast<unsigned char>(bytes[offset]);
    const auto high = static_cast<unsigned char>(bytes[offset + 1]);
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

// A NUL-terminated text field, kept to maxLength characters.
std::string TextAt(const std::string& bytes, std::size_t offset, std::size_t field, std::size_t maxLength)
{
    std::size_t length = 0;
    while (length < field && length < maxLength && bytes[offset + length] != '\0') ++length;
    return bytes.substr(offset, length);
}

SubstructureAtom AtomAt(const std::string& bytes, std::size_t offset)
{
    SubstructureAtom atom;
    atom.type = Int16At(bytes, offset + 0);
    atom.nH = Int16At(bytes, offset + 2);
    atom.nNeighbours = Int16At(bytes, offset + 4);
    for (int k = 0; k < 6; ++k) {
        atom.neighbours[k] = Int16At(bytes, offset + 6 + 2 * k);
        atom.bonds[k] = Int16At(bytes, offset + 18 + 2 * k);
    }
    atom.bondClass = Int16At(bytes, offset + 30);
    atom.minRings = Int16At(bytes, offset + 32);
    atom.maxRingSize = Int16At(bytes, offset + 34);
    atom.column = bytes[offset + 36];
    atom.base = Int16At(bytes, offset + 37);
    atom.base2 = Int16At(bytes, offset + 39);
    return atom;
}

bool AtomFitsRecord(const SubstructureAtom& atom, int16_t nAtoms)
{
    if (atom.nNeighbours < 0 || atom.nNeighbours > 6) return false;
    for (int k = 0; k < atom.nNeighbours; ++k)
        if (atom.neighbours[k] < 0 || atom.neighbours[k] >= nAtoms) return false;
    return true;
}

NmrErrorCode DecodeSubstructures(const std::string& bytes, TableSet& tables)
{
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < kSubRecordSize) return NmrErrorCode::SubBinaryShort;
        SubstructureRecord& record = tables.records.emplace_back();
        record.name = TextAt(bytes, offset, kNameField, kRecordNameLength);
        const int16_t nAtoms = Int16At(bytes, offset + 32);
        record.nBonds = Int16At(bytes, offset + 34);
        record.nRings = Int16At(bytes, offset + 36);
        record.bang = Int16At(bytes, offset + 38);
        record.model = Int16At(bytes, offset + 40);
        record.anchor = Int16At(bytes, offset + 42);
        for (int k = 0; k < kFollowNumbers; ++k) record.follow[k] = Int16At(bytes, offset + 44 + 2 * k);
        offset += kSubRecordSize;
        if (nAtoms < 1) return NmrErrorCode::ByteAlignment;

        const std::size_t atomRecords = (static_cast<std::size_t>(nAtoms) + 1) / 2;
        if (bytes.size() - offset < atomRecords * kSubRecordSize) return NmrErrorCode::SubBinaryShort;
        try {
            record.atoms.resize(static_cast<std::size_t>(nAtoms));
        } catch (const std::bad_alloc&) {
            return NmrErrorCode::OutOfMemory;
        }
        for (int16_t i = 0; i < nAtoms; ++i) {
            record.atoms[i] = AtomAt(bytes, offset + (i / 2) * kSubRecordSize + (i % 2) * kSubAtomSize);
            if (!AtomFitsRecord(record.atoms[i], nAtoms)) return NmrErrorCode::SubBinaryShort;
        }
        offset += atomRecords * kSubRecordSize;
        if (record.anchor < -1 || record.anchor >= nAtoms) return NmrErrorCode::SubBinaryShort;
    }
    // A follow number counts records from the head of the table; it must name one.
    for (const SubstructureRecord& record : tables.records)
        for (int16_t number : record.follow)
            if (number >= static_cast<int>(tables.records.size())) return NmrErrorCode::SubBinaryShort;
    tables.firstRingFree = tables.records.size();
    for (std::size_t i = 0; i < tables.records.size(); ++i) {
        if (tables.records[i].nRings == 0) {
            tables.firstRingFree = i;
            break;
        }
    }
    return NmrErrorCode::Success;
}

NmrErrorCode DecodeIncrements(const std::string& bytes, TableSet& tables)
{
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < kIncRecordSize) return NmrErrorCode::IncBinaryShort;
        const std::string name = TextAt(bytes, offset, kNameField, kRecordNameLength);
        auto table = std::make_unique<IncrementTable>();
        table->nColumns = Int16At(bytes, offset + 32);
        const int16_t nRows = Int16At(bytes, offset + 34);
        offset += kIncRecordSize;
        if (table->nColumns < 0 || table->nColumns > kBinaryColumns || nRows < 0) return NmrErrorCode::IncBinaryShort;
        for (int16_t r = 0; r < nRows; ++r) {
            if (bytes.size() - offset < kIncRecordSize) return NmrErrorCode::IncBinaryShort;
            IncrementRow& row = table->rows.emplace_back();
            row.text = TextAt(bytes, offset, kRowTextField, kRowTextLength);
            for (int16_t c = 0; c < table->nColumns; ++c)
                row.values.push_back(Int16At(bytes, offset + kRowTextField + 2 * static_cast<std::size_t>(c)));
            offset += kIncRecordSize;
        }
        AttachIncrementTable(tables, name, std::move(table));
    }
    return NmrErrorCode::Success;
}

}  // namespace

NmrErrorCode ReadSubstructureBinary(const std::string& tableFolder, int16_t nucleus, TableSet& tables)
{
    return ReadTableFile(
        tableFolder + "sub." + TableSuffix(nucleus), false, [] { return NmrErrorCode::SubBinaryMissing; },
        NmrErrorCode::SubBinaryShort, NmrErrorCode::ByteAlignment,
        [&](const std::string& bytes) { return DecodeSubstructures(bytes, tables); });
}

NmrErrorCode ReadIncrementBinary(const std::string& tableFolder, int16_t nucleus, TableSet& tables)
{
    return ReadTableFile(
        tableFolder + "inc." + TableSuffix(nucleus), false, [] { return NmrErrorCode::IncBinaryMissing; },
        NmrErrorCode::IncBinaryShort, NmrErrorCode::IncTextMemory,
        [&](const std::string& bytes) { return DecodeIncrements(bytes, tables); });
}

}  // namespace nmr
