/*
 * Builds the font choosers' lists as fixed-size text items plus one string of hot keys per list.
 * initFontNameLists must run before any list is filled, since it empties them all and takes the
 * shared hot-key block. buildFontNameList then sizes the items, copies the names, and adds the hot
 * keys once the longest name is known. Running out of memory leaves a shorter but usable list and
 * a false result, which only the start-up and representative-list paths turn into a fatal exit.
 */
#include "core/font_name_lists.h"

#include "base/fatal_exit.h"
#include "base/memory.h"
#include "core/bridge/help_topic_ids.h"
#include "render/fonts/font_manager.h"

#include <algorithm>
#include <cstring>

namespace qel {

FontNameLists g_fontNameLists;

namespace {

constexpr const char* kMemoryInsufficient = "Memory insufficient";

// hotKeys is not freed here, as it points either to ownHotKeys or into the shared block.
void freeList(FontChooserList& list) {
    freeMem(list.items);
    freeMem(list.ownHotKeys);
    list = FontChooserList{};
}

// Null for a group that is neither kRepFontList nor a language index; callers test for it before
// touching a list.
FontChooserList* findList(int group) {
    if (group == kRepFontList)
        return &g_fontNameLists.representative;
    if (group >= 0 && group < kLanguageCount)
        return &g_fontNameLists.languages[static_cast<std::size_t>(group)];
    return nullptr;
}

int helpTopicOf(int group) {
    if (group == kRepFontList)
        return help_topic::kRepFontList;
    return group < 4 ? help_topic::kFirstGroupFontList + group : help_topic::kOtherGroupFontList;
}

// The block is taken on first need and zeroed, so unused slots read as empty strings.
bool ensureHotKeyBlock() {
    FontNameLists& lists = g_fontNameLists;
    if (!lists.hotKeyBlock) {
        lists.hotKeyBlock = static_cast<char*>(allocMem(kHotKeyBlockSize));
        if (lists.hotKeyBlock)
            std::memset(lists.hotKeyBlock, 0, kHotKeyBlockSize);
    }
    return lists.hotKeyBlock != nullptr;
}

// Grows the items by whole steps until `entries` fit; false with the list unchanged.
bool reserveEntries(FontChooserList& list, int entries) {
    if (entries <= list.capacity)
        return true;
    int capacity = list.capacity;
    // Capacity rises in steps of kFontListGrowth: from 4, a need for 9 entries gives 12.
    while (capacity < entries)
        capacity += kFontListGrowth;
    void* grown = reallocMem(list.items, static_cast<std::size_t>(capacity) * kFontListItemSize);
    if (!grown)
        return false;
    list.items = static_cast<char*>(grown);
    list.capacity = capacity;
    return true;
}

// The string the hot keys of `count` entries go to: the list's slot of the shared block, or a
// string of its own for 250 entries or more (one it had before is given back first).
char* takeHotKeyString(FontChooserList& list, int group, int count) {
    freeMem(list.ownHotKeys);
    list.ownHotKeys = nullptr;
    if (count < kHotKeySlotSize) {
        if (!ensureHotKeyBlock())
            return nullptr;
        // The representative list's group is -1, so adding 1 gives it slot 0; group 6 gets bytes
        // 1750 to 1999, the end of the block.
        return g_fontNameLists.hotKeyBlock + static_cast<std::ptrdiff_t>(group + 1) * kHotKeySlotSize;
    }
    // One byte more than the entries, for the terminating zero.
    list.ownHotKeys = static_cast<char*>(allocMem(static_cast<std::size_t>(count) + 1));
    return list.ownHotKeys;
}

struct ListEntry {
    const char* name;
    int hotKey;
};

ListEntry entryOf(int group, int i) {
    if (group == kRepFontList) {
        const RepFontEntry& entry = g_fontMgr.repFonts[static_cast<std::size_t>(i)];
        // Lower-case hot keys become capitals by subtracting 32: 'b' (98) becomes 'B' (66).
        const int letter = entry.hotKey >= 'a' && entry.hotKey <= 'z' ? entry.hotKey - 32 : entry.hotKey;
        return {entry.name.data(), letter};
    }
    // Entry 0 is the empty "any" entry, so entry i stands for font i - 1 of the group.
    if (i == 0)
        return {"", 0};
    const char* name = getFontName(i - 1, group);
    return {name ? name : "", getFontHotKey(i - 1, group)};
}

} // namespace

void resetFontNameLists() {
    FontNameLists& lists = g_fontNameLists;
    // The lists go before the shared block, and clearing them drops their pointers into it.
    for (FontChooserList& list : lists.languages)
        freeList(list);
    freeList(lists.representative);
    freeMem(lists.hotKeyBlock);
    lists = FontNameLists{};
}

void initFontNameLists() {
    resetFontNameLists();
    if (!ensureHotKeyBlock())
        fatalExit(kMemoryInsufficient);
}

int growFontNameList(int group, int count) {
    FontChooserList* list = findList(group);
    if (!list)
        return 0;
    // A group's list holds the "any" entry before its fonts.
    const int entries = group == kRepFontList ? count : count + 2;
    // For a group, 3 fonts ask for 5 entries: the "any" entry, the 3 fonts and one more.
    return reserveEntries(*list, entries) ? 1 : 0;
}

bool buildFontNameList(int group) {
    FontChooserList* found = findList(group);
    if (!found)
        return false;
    FontChooserList& list = *found;
    const int wanted = group == kRepFontList ? static_cast<int>(g_fontMgr.repFonts.size()) : getFontCount(group) + 1;
    bool complete = reserveEntries(list, wanted);
    // If growing failed, only what fits is built: with room for 8 of 10 wanted entries, 8 are
    // listed and the result is false.
    const int count = std::min(wanted, list.capacity);
    if (count < wanted)
        complete = false;

    int longest = 0;
    for (int i = 0; i < count; ++i) {
        char* item = list.items + static_cast<std::ptrdiff_t>(i) * kFontListItemSize;
        const ListEntry entry = entryOf(group, i);
        const int length = static_cast<int>(std::min(std::strlen(entry.name), std::size_t{kFontListNameSize}));
        // Blanks fill the whole item first, since memcpy adds no terminator and shorter names must
        // reach the hot-key column padded.
        std::memset(item, ' ', kFontListItemSize);
        std::memcpy(item, entry.name, static_cast<std::size_t>(length));
        longest = std::max(longest, length);
    }
    char* hotKeys = takeHotKeyString(list, group, count);
    if (!hotKeys)
        complete = false;
    for (int i = 0; i < count; ++i) {
        char* item = list.items + static_cast<std::ptrdiff_t>(i) * kFontListItemSize;
        const int hotKey = entryOf(group, i).hotKey;
        // The letter must fit one byte, so a key outside 33 to 255 shows as a blank.
        const char letter = hotKey > ' ' && hotKey < 256 ? static_cast<char>(hotKey) : ' ';
        // This needs a second pass because the column depends on the longest name. With a longest
        // name of 10, the blank is at 10, the letter at 11 and the zero at 12. At the limit of 32
        // the zero lands at 34, the item's last byte.
        item[longest + 1] = letter;
        item[longest + 2] = 0;
        if (hotKeys)
            hotKeys[i] = letter;
    }
    if (hotKeys)
        hotKeys[count] = 0;

    list.hotKeys = hotKeys;
    list.count = count;
    list.itemWidth = longest + 3;
    list.rows = count <= kFontListVisibleRows ? count : kFontListVisibleRows;
    list.scrolls = count > kFontListVisibleRows;
    list.helpTopic = helpTopicOf(group);
    return complete;
}

void buildRepFontList() {
    const int count = static_cast<int>(g_fontMgr.repFonts.size());
    if (!growFontNameList(kRepFontList, count) || !buildFontNameList(kRepFontList))
        fatalExit(kMemoryInsufficient);
}

FontChooserList& getFontChooserList(int group) {
    FontChooserList* list = findList(group);
    // An unknown group gets the representative list, so the reference is valid for any number.
    return list ? *list : g_fontNameLists.representative;
}

std::string getFontListName(const FontChooserList& list, int i) {
    if (i < 0 || i >= list.count)
        return {};
    const char* item = list.item(i);
    // Taking 3 off itemWidth undoes the sum in buildFontNameList and leaves the name column; an
    // unbuilt list has no entries and returned above.
    std::string name(item, static_cast<std::size_t>(std::max(list.itemWidth - 3, 0)));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

int findFontNameIndex(const char* name, int group) {
    if (!name)
        return -1;
    if (group != kRepFontList)
        return findFontIndex(name, group);
    const std::vector<RepFontEntry>& fonts = g_fontMgr.repFonts;
    // At most kFontNameSize bytes are compared, and the first of several equal names wins.
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (std::strncmp(fonts[i].name.data(), name, kFontNameSize) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace qel
