// The chooser lists of the font dialogs: for each script group an empty "any" entry and then the
// names of its registered fonts, and the names of the representative fonts; each entry is a fixed
// item with its hot-key letter, ready for the list engine, with the hot keys as one string.
#pragma once

#include <array>
#include <string>

namespace qel {

inline constexpr int kRepFontList = -1; // the group number of the representative list

inline constexpr int kFontListItemSize = 35;
inline constexpr int kFontListNameSize = 32; // longer names are cut
inline constexpr int kFontListGrowth = 4;    // entries added when a list grows
inline constexpr int kFontListVisibleRows = 12;
// The hot-key strings share one block of 250-byte slots: slot 0 for the representative list, slot
// g + 1 for group g. A list of 250 entries or more needs a string of its own.
inline constexpr int kHotKeySlotSize = 250;
inline constexpr int kHotKeyBlockSize = 2000;

struct FontChooserList {
    char* items = nullptr;      // kFontListItemSize bytes per entry
    int capacity = 0;           // entries the items have room for
    int count = 0;              // entries built
    int itemWidth = 0;          // cells: the longest name, a blank, the hot key and a margin
    char* hotKeys = nullptr;    // a slot of the shared block or ownHotKeys; null: none
    char* ownHotKeys = nullptr; // the list's own string once it has 250 entries or more
    int rows = 0;               // visible rows
    bool scrolls = false;       // more entries than rows: a bottom line shows the scroll marks
    int helpTopic = 0;

    const char* item(int i) const { return items + static_cast<std::ptrdiff_t>(i) * kFontListItemSize; }
};

struct FontNameLists {
    char* hotKeyBlock = nullptr;
    std::array<FontChooserList, 7> languages;
    FontChooserList representative;
};

// One per program: the font chooser lists are built once and shared by every font dialog.
extern FontNameLists g_fontNameLists;

// Frees every list.
void resetFontNameLists();

// Empties the lists and takes the shared hot-key block before the font configuration is read;
// without memory the program ends with "Memory insufficient".
void initFontNameLists();
// Room for one more entry of a group after `count` fonts (kRepFontList: room for `count`
// representative fonts); 0 when memory runs out, the list keeping its entries.
int growFontNameList(int group, int count);
// Builds a group's list from the registered fonts (kRepFontList: from the representative fonts);
// false when memory ran out, the list keeping the entries it has room for.
bool buildFontNameList(int group);
// Sizes and builds the representative list after the configuration was read; without memory the
// program ends with "Memory insufficient".
void buildRepFontList();

// The list of a group, or the representative list for kRepFontList.
FontChooserList& getFontChooserList(int group);
// The name of entry i as it stands in the list (cut, without the blanks and the hot key).
std::string getFontListName(const FontChooserList& list, int i);

// Index of a name among a group's registered fonts, or among the representative fonts for
// kRepFontList; -1 when absent.
int findFontNameIndex(const char* name, int group);

} // namespace qel
