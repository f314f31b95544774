// The cells of a line of comma-separated values as a spreadsheet tool writes them (quoted cells,
// doubled quotes inside), and the number a cell shows, for comparing worksheets with such a tool.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {

inline std::vector<std::string> splitCsvLine(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (quoted && ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            cell += '"';
            ++i;
        } else if (ch == '"') {
            quoted = !quoted;
        } else if (ch == ',' && !quoted) {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += ch;
        }
    }
    cells.push_back(cell);
    return cells;
}

inline std::string stripBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A number as a cell shows it: thousands separated by commas, a percent sign for hundredths,
// blanks around it. False for anything else.
inline bool parseValue(std::string text, double& value) {
    text = stripBlanks(text);
    std::erase(text, ',');
    double scale = 1;
    if (!text.empty() && text.back() == '%') {
        text.pop_back();
        scale = 0.01;
    }
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end) * scale;
    return *end == 0;
}

// The rows of a sheet written as comma-separated values, its first line (the column names) left out.
inline std::vector<std::vector<std::string>> csvRows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line))
        if (!line.empty())
            rows.push_back(splitCsvLine(line));
    return rows;
}

// A worksheet cell as we show it against the same cell from the other tool: numbers to the digits
// both show (theirs has six significant digits, ours is cut after its decimals), a one-character
// repeated label filling our column, other labels without their blanks.
inline void expectSameCell(const std::string& ours, const std::string& theirs) {
    double a = 0;
    double b = 0;
    if (parseValue(ours, a) && parseValue(theirs, b)) {
        const std::string shown = stripBlanks(ours);
        const std::size_t point = shown.find('.');
        const int decimals = point == std::string::npos ? 0 : static_cast<int>(shown.size() - point - 1);
        EXPECT_NEAR(a, b, 1e-5 * std::fabs(b) + std::pow(10.0, -decimals)) << ours << " / " << theirs;
    } else if (theirs.size() == 1 && ours.size() > 1) {
        EXPECT_EQ(ours, std::string(ours.size(), theirs[0])) << "a repeated label fills its column";
    } else {
        EXPECT_EQ(stripBlanks(ours), stripBlanks(theirs));
    }
}

} // namespace qel::test
