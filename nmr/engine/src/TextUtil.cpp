// Whole-file reading and host-safe texts.
#include "nmr/engine/TextUtil.h"

#include <cstdio>
#include <memory>

namespace nmr {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

FileRead ReadBinaryFile(const std::string& path, std::string& bytes)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return FileRead::Missing;
    bytes.clear();
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, got);
    if (std::ferror(file.get())) return FileRead::Unreadable;
    return FileRead::Ok;
}

FileRead ReadTextFile(const std::string& path, std::string& text)
{
    std::string bytes;
    const FileRead result = ReadBinaryFile(path, bytes);
    if (result != FileRead::Ok) return result;
    if (bytes.empty()) return FileRead::Unreadable;
    text.clear();
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text.push_back(bytes[i]);
    return FileRead::Ok;
}

std::string ToModifiedUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
        // Four-byte sequences have no modified UTF-8 form: they become '?' like invalid bytes.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (valid && length == 2) valid = lead >= 0xC2;
        if (valid && length == 3) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            valid = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second >= 0xA0);
        }
        if (!valid) {
            out.push_back('?');
            ++i;
        } else {
            if (lead != 0) out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace nmr
