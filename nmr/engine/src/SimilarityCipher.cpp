// The key of the similarity table: 100 characters of key material, each
// pair of which becomes one of the 50 key bytes of the RC4 cipher the table
// file is stored with. The material has a default here and can be set per
// installation: the environment variable LOTHMARINE_SIMILARITY_KEY, or the
// file similkey.key beside the table. The material is never written out.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Rc4.h"
#include "nmr/engine/Similarity.h"

namespace nmr {

namespace {

constexpr std::size_t kKeyMaterialLength = 100;

// The default material, kept in ten pieces that are joined at run time.
constexpr const char* kDefaultPieces[10] = {
    "6524e0b424", "4936af6ebe", "5cd3386f24", "f79195bcb8", "39c272fdea",
    "c2c0436c97", "8da5c94560", "a79c4b84f6", "bd8d450e19", "f85a59aa50",
};

// Each pair is read as a hexadecimal number after these two digits; the
// scan stops at the first character that is not a hexadecimal digit, and
// the low byte of the number is the key byte.
constexpr const char* kPairPrefix = "5a";

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint8_t KeyByte(char first, char second)
{
    const std::string text = std::string(kPairPrefix) + first + second;
    unsigned value = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<uint8_t>(value & 0xFF);
}

// The first line of a setting, without its line end and trailing blanks.
std::string FirstLine(std::string text)
{
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

}  // namespace

std::optional<std::string> SimilarityKeyMaterial(const std::string& tableFolder)
{
    std::string material;
    if (const char* setting = std::getenv("LOTHMARINE_SIMILARITY_KEY"); setting != nullptr) {
        material = FirstLine(setting);
    } else if (std::ifstream file(tableFolder + "similkey.key"); file) {
        std::getline(file, material);
        material = FirstLine(material);
    } else {
        for (const char* piece : kDefaultPieces) material += piece;
    }
    if (material.size() != kKeyMaterialLength) return std::nullopt;
    return material;
}

void DecipherSimData(std::string& buffer, const std::string& keyMaterial)
{
    std::vector<uint8_t> key;
    for (std::size_t k = 0; k + 1 < keyMaterial.size(); k += 2) key.push_back(KeyByte(keyMaterial[k], keyMaterial[k + 1]));
    if (key.empty()) return;
    Rc4State state;
    Rc4Init(key.data(), key.size(), state);
    Rc4Crypt(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size(), state);
}

}  // namespace nmr
