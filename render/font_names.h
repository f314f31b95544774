// The font families registered for the font menus of the seven script groups: a character shape
// stores an index into its group's list. Only the names and their order live here yet; the font
// manager adds the drivers and style files behind them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

inline constexpr int kFontGroups = 7;
// Significant bytes of a family name.
inline constexpr std::size_t kFontNameMax = 32;

struct FontNameEntry {
    std::string name; // Johab bytes
    char hotKey = 0;
};

struct FontNames {
    std::array<std::vector<FontNameEntry>, kFontGroups> groups;
};

extern FontNames g_fontNames;
void resetFontNames();

// The index of a registered family of a group; -1 when absent or the group is invalid.
int findFontIndex(std::string_view name, int group);
// Registers a family for a group's menus and returns its index; -1 for a duplicate, an empty
// name or an invalid group.
int registerMenuFont(int group, std::string_view name, char hotKey);
// The family name of an index, or null when the index is out of range.
const char* getFontName(int index, int group);
int getFontCount(int group);
// Opens the styles of a family; 0 for an index out of range (after saying so on stderr).
int OpenFont0(int index, int group);
// Rebuilds the menu list of a group after fonts were registered.
void buildFontNameList(int group);

} // namespace qel
