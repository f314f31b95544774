// The style tables: named pairs of a paragraph shape and a character shape, one table for each
// document window, one for the scrap and the start-up default set new documents begin with.
// Only what paragraphs need of styles stands here yet: the tables, resetting a window's table and
// moving a paragraph to another style.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

inline constexpr int kMaxStyles = 64;
inline constexpr int kStyleNameSize = 20; // Johab, at most 19 bytes and a 0

struct StyleRec {
    std::array<char, kStyleNameSize> name{}; // empty: no style
    int16_t paraShape = 0;                   // the style holds one reference on it
    int16_t charShape = 0;
};

struct StyleTable {
    std::array<StyleRec, kMaxStyles> styles{};
    int count = 0;
    std::array<int16_t, kMaxStyles> useCounts{}; // the scrap's table: paragraphs using each style
};

enum StyleTableIndex : int { kScrapStyles = 2, kDefaultStyles = 3 };

struct StyleTables {
    std::array<StyleTable, 4> tables{}; // windows 0 and 1, the scrap, the start-up default set
};

extern StyleTables g_styleTables;
// Empties the four tables without touching the shape pools' counts.
void resetStyleTables();

// The current window's table.
StyleTable& curStyleTable();
// The window's table becomes a copy of the default set (references moved along).
void resetWinStyles(int window);

struct ParaNode;
// The paragraph takes style n, carrying the difference between its old and new style's shapes
// into it; false when nothing changed (or n is not a style of the current window).
bool restyleParaTo(ParaNode* node, int n);

} // namespace qel
