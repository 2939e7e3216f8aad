#include "MolfileColumns.h"

bool ReadColumnInt(std::string_view line, std::size_t col, std::size_t width, int& value) {
    if (col >= line.size()) return false;
    std::string_view field = line.substr(col, width);
    std::size_t k = 0;
    while (k < field.size() && (field[k] == ' ' || field[k] == '\t')) ++k;
    bool negative = false;
    if (k < field.size() && (field[k] == '-' || field[k] == '+')) negative = field[k++] == '-';
    if (k == field.size() || field[k] < '0' || field[k] > '9') return false;
    int v = 0;
    for (; k < field.size() && field[k] >= '0' && field[k] <= '9'; ++k) v = v * 10 + (field[k] - '0');
    value = negative ? -v : v;
    return true;
}

int ColumnIntOrZero(std::string_view line, std::size_t col, std::size_t width) {
    int value = 0;
    return ReadColumnInt(line, col, width, value) ? value : 0;
}
