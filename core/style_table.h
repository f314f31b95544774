// The style tables: named pairs of a paragraph shape and a character shape, one table for each
// document window, one for the scrap and the start-up default set new documents begin with; the
// operations that add, delete, reorder and apply styles, the built-in styles made on demand, and
// the style passes of the document-wide code pass.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qel {

struct ParaNode;

inline constexpr int kMaxStyles = 64;
// The style dialog makes new styles only up to this count; style files may fill the table.
inline constexpr int kMaxDialogStyles = 48;
inline constexpr int kStyleNameSize = 20; // Johab, at most 19 bytes and a 0
// Rows of the style list that show a hot-key digit (Ctrl+1 ... Ctrl+0).
inline constexpr int kHotKeyStyles = 10;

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

// One per program: the two windows, the scrap and the start-up set each keep their styles in this table.
extern StyleTables g_styleTables;
// Empties the four tables without touching the shape pools' counts.
void resetStyleTables();

// The current window's table.
StyleTable& curStyleTable();
// The window's table becomes a copy of the default set (references moved along).
void resetWinStyles(int window);
// Empties a table, releasing its paragraph-shape references.
void clearStyleTable(StyleTable& table);

// Style n of the current window's table; style 0 (or an empty record) for an n beyond the count.
const StyleRec& getStyle(int n);
// The index of the style of that name in the current window's table, -1 when absent.
int findStyle(const char* name);
// The same in a table, from an index on. In the scrap's table styles with use count 0 do not
// count; the first of them is reported in `freeSlot` (when given; -1 when there is none).
int findStyleIn(int table, const char* name, int from, int* freeSlot = nullptr);

enum AddStyleMode : int {
    kAddStyleOverwrite = 0, // a style of that name takes the new shapes
    kAddStyleKeep = 1,      // a style of that name stays as it is
    kAddStyleCarry = 2,     // as 0, the change carried into the window's paragraphs first
};
// Stores a record under its name (the table takes its own paragraph-shape reference). Returns its
// index, 0 for an empty name (nothing stored) or -1 with error 70 when the table is full.
int addStyle(int table, const StyleRec& record, int mode);

// Stores a record in a table that belongs to no window yet (a document being read): a style of
// that name takes the new shapes. The index, or -1 with error 70 when the table is full.
int addStyleTo(StyleTable& table, const StyleRec& record);

// Deletes style n of the current window after the questions; paragraphs of the style move to a
// replacement the user chooses. True when deleted.
bool delStyle(int n);
// Moves style `from` to place `to` (never place 0): paragraphs keep their style by name.
bool moveStyle(int from, int to);

// Gives a paragraph style n's shapes; with `ask` the user may decline (false). True otherwise.
bool applyStyleToPara(ParaNode* node, int n, bool ask);
// Applies style n at the cursor: without a block, a paragraph of another style is restyled
// keeping what it changed on its own. Otherwise (`quiet`, a block or a cell block, or the
// paragraph has the style already) shapes are replaced (applyStyleToPara): of the cursor's
// paragraph with `currentOnly`, else of every paragraph of the block or of each selected cell,
// asking only about the first. The typing shape becomes the style's character shape. False when n
// is not a style or the user declined.
bool applyStyle(int n, bool quiet, bool currentOnly, bool ask);
// The paragraph takes style n, carrying the difference between its old and new style's shapes
// into it; false when nothing changed (or n is not a style of the current window).
bool restyleParaTo(ParaNode* node, int n);

enum BuiltinStyleKind : int {
    kStyleOutlineLevel = -1,
    kStyleLineDraw = -2,
    kStyleFootnote = 2,
    kStyleEndnote = 3,
    kStyleEquation = 9,
    kStylePageNumber = 20,
};
// Finds or creates a built-in style and, except the page-number style, applies it to the current
// paragraph. The page-number style's index, or what applyStyle returned (1 or 0); -1 for a kind
// that has no built-in style or when the table is full.
int useBuiltinStyle(int kind, bool quiet, int level);

// The row of the style list for style n: "%-19s %d" with the hot-key digit for the first ten.
std::string formatStyleListRow(int n);

enum StyleCopyDirection : int { kStyleIntoWindow = 0, kStyleIntoScrap = 1, kStyleNumberOnly = 2 };
// Carries a paragraph's style between the current window's table and the scrap's by name.
void copyParaStyle(const ParaNode* src, ParaNode* dst, int direction);

// Foreign style numbers: paragraphs read from another document carry 0x80 | n, n indexing the
// styles of that document. The map gives the current window's style of each; the foreign pass
// (kPassForeignStyles) settles them.
inline constexpr uint8_t kForeignStyleBit = 0x80;
void setForeignStyles(const StyleTable* foreign, const std::array<int16_t, kMaxStyles>* map);

} // namespace qel
