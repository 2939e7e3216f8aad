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

// Appends v as "%3d" does; numbers of one to three digits take the short way.
void Put3(std::string& text, int v) {
    if (v < 0 || v > 999) {
        PutInt(text, v, 3);
        return;
    }
    char field[3] = {' ', ' ', static_cast<char>('0' + v % 10)};
    if (v >= 10) field[1] = static_cast<char>('0' + v / 10 % 10);
    if (v >= 100) field[0] = static_cast<char>('0' + v / 100);
    text.append(field, 3);
}

// The atom line of an atom with the given symbol and valence, with its line
// end. Every coordinate and every atom field but the symbol is zero. Only an
// atom whose valence is not its element's default states it in the valence
// field (15 for none), so that other programs count its hydrogens right.
std::string AtomLine(const char* symbol, int valence) {
    std::string text = "    0.0000    0.0000    0.0000 ";
    size_t start = text.size();
    text += symbol;
    Cut(text, start);
    if (text.size() - start < 3) text.append(3 - (text.size() - start), ' ');
    start = text.size();
    text += ' ';
    PutInt(text, 0, 1);
    for (int v : {0, 0, 0, 0, valence == BuiltInValence(symbol) ? 0 : valence > 0 ? valence : 15, 0, 0, 0, 0, 0, 0})
        Put3(text, v);
    Cut(text, start);
    text += '\n';
    return text;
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
        heavyLines.clear();
        lines = 0;
        Fragment* input = (ppFragments != nullptr && iNumberOfFragments > 0) ? ppFragments[0] : nullptr;
        const int n = input != nullptr ? input->iAtomCount : 0;
        if (atomLines.size() < static_cast<size_t>(n)) atomLines.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            Atom* a = input->atoms[i];
            const char* symbol = a->Symbol();
            if (symbol[0] == 'H' && symbol[1] == '\0') continue;
            heavy.push_back(a);
            // The atoms' lines stay the same through a run: each is made
            // again only when its atom's symbol or valence differs.
            Line& line = atomLines[static_cast<size_t>(i)];
            if (line.valence != a->Valency() || line.symbol != symbol || line.text.empty()) {
                line.symbol = symbol;
                line.valence = a->Valency();
                line.text = AtomLine(symbol, line.valence);
            }
            heavyLines.push_back(&line.text);
        }

        // Atom number (input position) to output number, hydrogens skipped (0).
        output.assign(static_cast<size_t>(n), 0);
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
                const size_t start = bonds.size();
                for (int v : {from, to, entry->info->order, 0, 0, 0, 0}) Put3(bonds, v);
                Cut(bonds, start);
                bonds += '\n';
                bondCount += 1;
            }
        }

        for (int v : {static_cast<int>(heavy.size()), bondCount, 0, 0, 0, 0, 0, 0, 0, 0, 1}) Put3(text, v);
        text += " V2000";
        Cut(text, 0);
        text += '\n';
        for (const std::string* line : heavyLines) text += *line;
        text += bonds;
        lines = 1 + heavy.size() + static_cast<size_t>(bondCount);
    }

private:
    struct Line {
        std::string symbol;
        int valence = 0;
        std::string text;
    };
    std::string bonds;
    std::vector<Atom*> heavy;
    std::vector<const std::string*> heavyLines;
    std::vector<int> output;
    // By input position: the atom line made last, and what it was made for.
    std::vector<Line> atomLines;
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
