// The chooser lists of the font dialogs: for each language the names of its registered fonts
// after an empty "any" entry, and the names of the representative fonts. Only the names are kept
// here; the dialogs build their menus from them.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace qel {

inline constexpr int kRepFontList = -1; // the group number of the representative list

struct FontNameLists {
    std::array<std::vector<std::string>, 7> languages;
    std::vector<std::string> representative;
};

extern FontNameLists g_fontNameLists;

void resetFontNameLists();

// Empties the lists before the font configuration is read.
void initFontNameLists();
// Room for one more entry of a group (kRepFontList: the representative list); 0 when memory
// runs out, the list keeping its entries.
int growFontNameList(int group, int count);
// Builds a group's list from the registered fonts (kRepFontList: from the representative fonts).
void buildFontNameList(int group);
// Builds the representative list after the configuration was read.
void buildRepFontList();

} // namespace qel
