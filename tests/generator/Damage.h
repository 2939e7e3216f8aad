// Random damage to the lines of an input file, for the fuzz tests: characters
// replaced, lines cut, dropped, doubled or swapped, three-column fields
// replaced by extreme values, and numbers or long runs inserted.
#pragma once
#include <random>
#include <string>
#include <vector>

inline void DamageLines(std::mt19937& rng, std::vector<std::string>& lines) {
    auto pick = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(rng() % n); };
    static const char* const fields[] = {"999", "-99", "  0", " 15", " 16", "  4", "-1 ", "+12", "   ", "x1 ", " 14"};
    static const char alphabet[] = " 0123456789-+.:,()xCNOHSPMIAXF\t$";
    if (lines.empty()) lines.push_back("");
    std::string& line = lines[pick(lines.size())];
    switch (rng() % 9) {
        case 0:
            if (!line.empty()) line[pick(line.size())] = alphabet[pick(sizeof alphabet - 1)];
            break;
        case 1:
            if (!line.empty()) line[pick(line.size())] = static_cast<char>(rng() % 256);
            break;
        case 2:
            line.resize(pick(line.size() + 1));
            break;
        case 3:
            lines.erase(lines.begin() + static_cast<long>(pick(lines.size())));
            break;
        case 4:
            lines.insert(lines.begin() + static_cast<long>(pick(lines.size())), lines[pick(lines.size())]);
            break;
        case 5:
            if (lines.size() > 1) std::swap(lines[pick(lines.size())], lines[pick(lines.size())]);
            break;
        case 6: {
            size_t col = 3 * pick(line.size() / 3 + 1);
            if (col + 3 <= line.size()) line.replace(col, 3, fields[pick(sizeof fields / sizeof *fields)]);
            break;
        }
        case 7:
            line.insert(pick(line.size() + 1), std::to_string(static_cast<long>(rng()) * (rng() % 2 ? 1 : -1)));
            break;
        default:
            line.insert(pick(line.size() + 1), std::string(pick(300), alphabet[pick(sizeof alphabet - 1)]));
            break;
    }
}

inline std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

inline std::vector<std::string> SplitText(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
