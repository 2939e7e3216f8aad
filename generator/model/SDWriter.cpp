#include "SDWriter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Fragment.h"
#include "Messages.h"

namespace {

constexpr int kLineBuffer = 80;

std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pattern, ...) {
    char buffer[kLineBuffer];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// The counts, atom and bond lines of the record, without line ends.
std::vector<std::string> RecordBody() {
    std::vector<Atom*> heavy;
    Fragment* input = (ppFragments != nullptr && iNumberOfFragments > 0) ? ppFragments[0] : nullptr;
    if (input != nullptr)
        for (int i = 0; i < input->iAtomCount; ++i)
            if (!input->atoms[i]->IsHydrogen()) heavy.push_back(input->atoms[i]);

    // Atom number (input position) to output number, hydrogens skipped (0).
    std::vector<int> output(input != nullptr ? input->iAtomCount : 0, 0);
    for (size_t i = 0; i < heavy.size(); ++i) output[heavy[i]->number] = static_cast<int>(i) + 1;

    std::vector<std::string> bonds;
    for (Atom* a : heavy) {
        const int from = output[a->number];
        for (int e = 0; e < a->EntryCount(); ++e) {
            Bond* entry = a->bonds[e];
            int other = entry->other->number;
            int to = other >= 0 && other < static_cast<int>(output.size()) ? output[other] : 0;
            // Each bond once, from the earlier atom.
            if (to <= from) continue;
            bonds.push_back(Format("%3d%3d%3d%3d%3d%3d%3d", from, to, entry->info->order, 0, 0, 0, 0));
        }
    }

    std::vector<std::string> body;
    body.push_back(Format("%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d V2000", static_cast<int>(heavy.size()),
                          static_cast<int>(bonds.size()), 0, 0, 0, 0, 0, 0, 0, 0, 1));
    // Every coordinate and every atom field but the symbol is zero: the
    // constant parts of an atom line are formatted once. Only an atom whose
    // valence is not its element's default states it in the valence field
    // (15 for none), so that other programs count its hydrogens right.
    static const std::string coordinates = Format("%10.4f%10.4f%10.4f ", 0.0, 0.0, 0.0);
    static const std::string fields = Format("%2d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (Atom* a : heavy) {
        std::string line = coordinates + Format("%-3s", a->Symbol());
        int valence = a->Valency();
        if (valence == BuiltInValence(a->Symbol()))
            line += fields;
        else
            line += Format("%2d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d", 0, 0, 0, 0, 0, valence > 0 ? valence : 15, 0, 0,
                           0, 0, 0, 0);
        body.push_back(line);
    }
    body.insert(body.end(), bonds.begin(), bonds.end());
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
    std::vector<std::string> body = RecordBody();
    std::FILE* file = OutputFile(fileName);
    if (file == nullptr) return false;
    std::fputs("\nQuorvane Output File\n", file);
    for (const std::string& line : body) {
        std::fputc('\n', file);
        std::fputs(line.c_str(), file);
    }
    std::fputs("\nM  END\n", file);
    std::fputs("\n$$$$\n", file);
    // A record that could not be written is not counted.
    if (!std::ferror(file)) return true;
    ReportWriteError();
    return false;
}

std::vector<std::string> WriteCurrentFragToMemory() {
    std::vector<std::string> body = RecordBody();
    std::vector<std::string> all;
    all.push_back("\n");
    all.push_back("Quorvane Output File\n");
    all.push_back("\n");
    for (const std::string& line : body) all.push_back(line + "\n");
    all.push_back("M  END\n");
    all.push_back("\n$$$$\n");
    return all;
}
