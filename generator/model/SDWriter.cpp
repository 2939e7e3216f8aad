#include "SDWriter.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Fragment.h"
#include "Messages.h"

namespace {

// A formatted line is at most this long: the record's lines were once
// formatted into buffers of 80 characters, and a longer text was cut there.
constexpr size_t kLineLimit = 79;

// Appends v right-justified in at least w columns, as printf's %<w>d does.
void PutInt(std::string& text, int v, size_t w) {
    char digits[16];
    const size_t n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits);
    if (n < w) text.append(w - n, ' ');
    text.append(digits, n);
}

// Cuts the piece of text that begins at start to the line limit.
void Cut(std::string& text, size_t start) {
    if (text.size() - start > kLineLimit) text.resize(start + kLineLimit);
}

// Appends the line of the given numbers, each in three columns ("%3d").
template <size_t N>
void PutFields(std::string& text, const int (&fields)[N]) {
    const size_t start = text.size();
    for (int v : fields) PutInt(text, v, 3);
    Cut(text, start);
}

// The counts, atom and bond lines of the record, each ended by a line end,
// written straight into one buffer that is reused from record to record.
struct RecordBody {
    std::string text;
    size_t lines = 0;

    void Build() {
        text.clear();
        bonds.clear();
        heavy.clear();
        lines = 0;
        Fragment* input = (ppFragments != nullptr && iNumberOfFragments > 0) ? ppFragments[0] : nullptr;
        if (input != nullptr)
            for (int i = 0; i < input->iAtomCount; ++i)
                if (!input->atoms[i]->IsHydrogen()) heavy.push_back(input->atoms[i]);

        // Atom number (input position) to output number, hydrogens skipped (0).
        output.assign(input != nullptr ? static_cast<size_t>(input->iAtomCount) : 0, 0);
        for (size_t i = 0; i < heavy.size(); ++i) output[heavy[i]->number] = static_cast<int>(i) + 1;

        int bondCount = 0;
        for (Atom* a : heavy) {
            const int from = output[a->number];
            for (int e = 0; e < a->EntryCount(); ++e) {
                Bond* entry = a->bonds[e];
                int other = entry->other->number;
                int to = other >= 0 && other < static_cast<int>(output.size()) ? output[other] : 0;
                // Each bond once, from the earlier atom.
                if (to <= from) continue;
                PutFields(bonds, {from, to, entry->info->order, 0, 0, 0, 0});
                bonds += '\n';
                bondCount += 1;
            }
        }

        size_t start = text.size();
        for (int v : {static_cast<int>(heavy.size()), bondCount, 0, 0, 0, 0, 0, 0, 0, 0, 1}) PutInt(text, v, 3);
        text += " V2000";
        Cut(text, start);
        text += '\n';
        // Every coordinate and every atom field but the symbol is zero. Only
        // an atom whose valence is not its element's default states it in the
        // valence field (15 for none), so that other programs count its
        // hydrogens right.
        for (Atom* a : heavy) {
            text += "    0.0000    0.0000    0.0000 ";
            start = text.size();
            text += a->Symbol();
            Cut(text, start);
            if (text.size() - start < 3) text.append(3 - (text.size() - start), ' ');
            int valence = a->Valency();
            start = text.size();
            text += ' ';
            PutInt(text, 0, 1);
            if (valence == BuiltInValence(a->Symbol())) {
                text += "  0  0  0  0  0  0  0  0  0  0  0";
            } else {
                for (int v : {0, 0, 0, 0, valence > 0 ? valence : 15, 0, 0, 0, 0, 0, 0}) PutInt(text, v, 3);
                Cut(text, start);
            }
            text += '\n';
        }
        text += bonds;
        lines = 1 + heavy.size() + static_cast<size_t>(bondCount);
    }

private:
    std::string bonds;
    std::vector<Atom*> heavy;
    std::vector<int> output;
};

RecordBody& Body() {
    static RecordBody body;
    body.Build();
    return body;
}

}  // namespace

namespace {
// The output file stays open between records of one run instead of being
// reopened for every record; CloseSDOutput ends it.
std::FILE* outputFile = nullptr;
std::string outputName;
}  // namespace

namespace {
void ReportWriteError() { Message() << "\n**Error** Output file cannot be written!"; }
}  // namespace

bool CloseSDOutput() {
    bool written = true;
    if (outputFile != nullptr) {
        // Buffered records reach the disk here: a full disk shows now.
        written = std::ferror(outputFile) == 0;
        if (std::fclose(outputFile) != 0) written = false;
    }
    outputFile = nullptr;
    outputName.clear();
    return written;
}

bool FlushSDOutput() { return outputFile == nullptr || (std::fflush(outputFile) == 0 && !std::ferror(outputFile)); }

namespace {
// The output file opened for appending, or null after the error message.
std::FILE* OutputFile(const char* fileName) {
    if (fileName == nullptr || outputFile == nullptr || outputName != fileName) {
        CloseSDOutput();
        outputFile = fileName != nullptr ? std::fopen(fileName, "a") : nullptr;
        if (outputFile == nullptr) {
            Message() << "\n**Error** Output file cannot be opened!";
            return nullptr;
        }
        outputName = fileName;
    }
    return outputFile;
}
}  // namespace

bool AppendLinesToSDFile(const char* fileName, const std::vector<std::string>& lines) {
    std::FILE* file = OutputFile(fileName);
    if (file == nullptr) return false;
    for (const std::string& line : lines) std::fputs(line.c_str(), file);
    if (!std::ferror(file)) return true;
    ReportWriteError();
    return false;
}

bool AppendCurrentFragToSDFile(char* fileName) {
    const RecordBody& body = Body();
    std::FILE* file = OutputFile(fileName);
    if (file == nullptr) return false;
    static constexpr char kHead[] = "\nQuorvane Output File\n\n";
    static constexpr char kTail[] = "M  END\n\n$$$$\n";
    std::fwrite(kHead, 1, sizeof kHead - 1, file);
    std::fwrite(body.text.data(), 1, body.text.size(), file);
    std::fwrite(kTail, 1, sizeof kTail - 1, file);
    // A record that could not be written is not counted.
    if (!std::ferror(file)) return true;
    ReportWriteError();
    return false;
}

std::vector<std::string> WriteCurrentFragToMemory() {
    const RecordBody& body = Body();
    std::vector<std::string> all;
    all.reserve(body.lines + 5);
    all.push_back("\n");
    all.push_back("Quorvane Output File\n");
    all.push_back("\n");
    for (size_t at = 0; at < body.text.size();) {
        size_t end = body.text.find('\n', at) + 1;
        all.emplace_back(body.text, at, end - at);
        at = end;
    }
    all.push_back("M  END\n");
    all.push_back("\n$$$$\n");
    return all;
}
