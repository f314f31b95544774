// The chooser lists of fonts: items of names cut and fitted with their hot keys, the visible rows,
// the shared hot-key block and the own string of a long list, finding names, and running out of
// memory while the lists grow or are set up.
#include "base/error_state.h"
#include "base/memory.h"
#include "core/font_name_lists.h"
#include "render/fonts/font_manager.h"
#include "tests/support/menu_fonts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qel::test {
namespace {

// Fills the font manager with menu fonts or representative entries, runs the list builders and
// reads what they leave in g_fontNameLists. Fonts registered to a group feed the list at that
// group's index in languages, entries pushed into g_fontMgr.repFonts feed the representative list,
// and both kinds take hot-key strings from one shared block. The heap functions are global too,
// which is why the out-of-memory tests confine the refusing heap to a few calls or to a child
// process.
class FontNameListsTest : public ::testing::Test {
protected:
    void SetUp() override { installMenuFonts(); }
    // The heap goes back first: a test stopped by a failed assertion may have left the refusing
    // one installed.
    void TearDown() override {
        setHeapFunctions(nullptr);
        clearMenuFonts();
    }

    // Appends to whatever is there, so a caller that needs an exact count clears repFonts first.
    static void addRepFonts(int count) {
        for (int i = 0; i < count; ++i) {
            RepFontEntry entry;
            entry.name = makeFontName(("Rep" + std::to_string(i)).c_str());
            // Keys repeat after 26 entries: entry 25 gets 'z' and entry 26 gets 'a' again.
            entry.hotKey = static_cast<uint8_t>('a' + i % 26);
            g_fontMgr.repFonts.push_back(entry);
        }
    }
    // Registers n more fonts of a group, named by number.
    static void registerFonts(int group, int n) {
        // The count is read anew each round, so an empty group gets F0, F1, F2 and a later call
        // carries on from there. A failed assertion leaves this helper, not the calling test.
        for (int i = 0; i < n; ++i)
            ASSERT_GE(registerMenuFont(group, ("F" + std::to_string(getFontCount(group))).c_str(), 0), 0);
    }
};

// A heap that refuses every request.
const HeapFunctions kNoMemory = {
    [](std::size_t) -> void* { return nullptr; },
    [](void*, std::size_t) -> void* { return nullptr; },
    [](void* block) { std::free(block); },
};

TEST_F(FontNameListsTest, ItemsHoldTheFittedNameAndTheHotKey) {
    // Exactly as long as the name field, so this item has no padding between name and key column.
    const std::string longName(32, 'L');
    ASSERT_EQ(registerMenuFont(kLangHanja, "Ming", 'm'), 0);
    ASSERT_EQ(registerMenuFont(kLangHanja, longName.c_str(), 0), 1);
    ASSERT_EQ(registerMenuFont(kLangHanja, "Song", '7'), 2);
    ASSERT_TRUE(buildFontNameList(kLangHanja));
    const FontChooserList& list = g_fontNameLists.languages[kLangHanja];
    // Three fonts and the "any" entry in front, which puts font n at list position n + 1.
    ASSERT_EQ(list.count, 4);
    // Pads the four-letter names to the 32 characters of the name field.
    const std::string pad(28, ' ');
    EXPECT_EQ(std::string(list.item(0)), std::string(33, ' ') + " ") << "the \"any\" entry";
    EXPECT_EQ(std::string(list.item(1)), "Ming" + pad + " M");
    EXPECT_EQ(std::string(list.item(2)), longName + "  ");
    EXPECT_EQ(std::string(list.item(3)), "Song" + pad + " 7");
    // One more than the 34 characters of an item: 32 of name, a blank and the key.
    EXPECT_EQ(list.itemWidth, 35);
    // One character per entry, with a blank for an entry that has no key; 'm' is stored in upper
    // case.
    EXPECT_STREQ(list.hotKeys, " M 7");
    EXPECT_EQ(getFontListName(list, 1), "Ming");
    EXPECT_EQ(list.helpTopic, 597);
}

TEST_F(FontNameListsTest, TwelveRowsShowAndLongerListsScroll) {
    struct Case {
        int entries, rows;
        bool scrolls;
    };
    const Case cases[] = {{1, 1, false}, {12, 12, false}, {13, 12, true}, {40, 12, true}};
    for (const Case& c : cases) {
        g_fontMgr.repFonts.clear();
        addRepFonts(c.entries);
        buildRepFontList();
        const FontChooserList& list = g_fontNameLists.representative;
        // Unlike a group's list, this one has no "any" entry, so the count is that of the fonts.
        EXPECT_EQ(list.count, c.entries);
        EXPECT_EQ(list.rows, c.rows) << c.entries;
        EXPECT_EQ(list.scrolls, c.scrolls) << c.entries;
        EXPECT_EQ(list.helpTopic, 591);
    }
}

TEST_F(FontNameListsTest, AListOf250EntriesGetsAHotKeyStringOfItsOwn) {
    initFontNameLists();
    registerFonts(kLangHangul, 3);
    ASSERT_TRUE(buildFontNameList(kLangHangul));
    // Copied as text, so that the comparison in the loop sees a change of the characters and not
    // just of the pointer.
    const std::string hangulKeys = g_fontNameLists.languages[kLangHangul].hotKeys;
    const char* block = g_fontNameLists.hotKeyBlock;
    EXPECT_EQ(g_fontNameLists.languages[kLangHangul].hotKeys, block + 250) << "group 0 uses slot 1";

    struct Case {
        int entries;
        bool own;
    };
    // A slot is 250 characters with its terminator, so 249 keys still fit and 250 do not. The drop
    // from 300 to 5 shows the list returning to the shared block and giving up its own string.
    for (const Case& c : {Case{249, false}, Case{250, true}, Case{300, true}, Case{5, false}}) {
        g_fontMgr.repFonts.clear();
        addRepFonts(c.entries);
        buildRepFontList();
        const FontChooserList& list = g_fontNameLists.representative;
        ASSERT_EQ(list.count, c.entries);
        EXPECT_EQ(list.hotKeys != block, c.own) << c.entries;
        EXPECT_EQ(list.ownHotKeys != nullptr, c.own) << c.entries;
        ASSERT_EQ(std::strlen(list.hotKeys), static_cast<std::size_t>(c.entries));
        // For 250 entries the last index is 249, and 249 % 26 = 15 gives 'P'.
        EXPECT_EQ(list.hotKeys[c.entries - 1], 'A' + (c.entries - 1) % 26);
        EXPECT_EQ(g_fontNameLists.languages[kLangHangul].hotKeys, hangulKeys) << "the next slot is untouched";
    }
}

// No list is built here, and the index is the font's number: F1 is 1, not moved up by the "any"
// entry.
TEST_F(FontNameListsTest, NamesAreFoundInAGroupOrAmongTheRepresentativeFonts) {
    registerFonts(kLangEnglish, 3);
    addRepFonts(3);
    EXPECT_EQ(findFontNameIndex("F1", kLangEnglish), 1);
    EXPECT_EQ(findFontNameIndex("F1", kLangHangul), -1);
    EXPECT_EQ(findFontNameIndex("Rep2", kRepFontList), 2);
    EXPECT_EQ(findFontNameIndex("Rep9", kRepFontList), -1);
    EXPECT_EQ(findFontNameIndex("F1", kRepFontList), -1);
    EXPECT_EQ(findFontNameIndex(nullptr, kLangEnglish), -1);
}

TEST_F(FontNameListsTest, AListThatCannotGrowKeepsItsEntries) {
    registerFonts(kLangSymbol, 2);
    ASSERT_TRUE(buildFontNameList(kLangSymbol));
    const FontChooserList& list = g_fontNameLists.languages[kLangSymbol];
    const int capacity = list.capacity;
    EXPECT_EQ(capacity % kFontListGrowth, 0);
    setHeapFunctions(&kNoMemory);
    int refused = 0;
    // The argument starts at the capacity itself, which is already one too many for the list, and
    // 0 is the answer of a refused growth.
    for (int i = 0; i < kFontListGrowth + 1; ++i)
        refused += growFontNameList(kLangSymbol, capacity + i) == 0;
    setHeapFunctions(nullptr);
    EXPECT_EQ(refused, kFontListGrowth + 1);
    EXPECT_EQ(g_errorState.code, kErrOutOfMemory);
    EXPECT_EQ(list.capacity, capacity);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(getFontListName(list, 2), "F1");
}

// Each case runs in a child process, so neither the refusing heap nor the exit reaches the other
// tests. The death test matches stderr alone, hence the redirection of stdout into it.
TEST_F(FontNameListsTest, RunningOutOfMemoryWhileSettingUpEndsTheProgram) {
    const struct {
        const char* what;
        void (*setUp)();
    } cases[] = {
        {"the hot-key block", [] { initFontNameLists(); }},
        {"the representative list",
         [] {
             RepFontEntry entry;
             entry.name = makeFontName("Only");
             g_fontMgr.repFonts.push_back(entry);
             buildRepFontList();
         }},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                setHeapFunctions(&kNoMemory);
                c.setUp();
            },
            ::testing::ExitedWithCode(1), ::testing::HasSubstr("Memory insufficient\n"))
            << c.what;
}

} // namespace
} // namespace qel::test
