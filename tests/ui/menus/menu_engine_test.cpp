// The list engine run by key scripts: movement with its wrap-around rules, paging at both ends,
// hot keys, shifted digits, type-ahead in file lists, the mouse with its repeating scroll marks,
// and the grid dialog's action keys, check marks and moving of items.
#include "tests/support/toolkit_fixture.h"

#include "core/bridge/help_topic_ids.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qel::test {
namespace {

// Bytes from one item to the next. Names are cut to 11 bytes, so the last byte of each slot stays
// zero and ends the text.
constexpr int kStride = 12;

// Byte items of kStride bytes.
struct Items {
    // Item i starts at byte i * kStride. The constructors fill the buffer with zeros first, which
    // gives each name its terminator.
    std::vector<char> bytes;
    // The format must take exactly one int. The number is taken modulo 100, so item 100 would read
    // "Item 00" again.
    explicit Items(int count, const char* format = "Item %02d") : bytes(static_cast<std::size_t>(count) * kStride, 0) {
        for (int i = 0; i < count; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, format, i % 100);
            std::string name(text);
            // The smaller of the two lengths is used, so a short name is never padded and a long
            // one still leaves room for the zero byte.
            name.resize(std::min<std::size_t>(name.size(), kStride - 1));
            std::memcpy(&bytes[static_cast<std::size_t>(i) * kStride], name.c_str(), name.size());
        }
    }
    // The item count is the number of names given; a name longer than 11 bytes loses its end.
    explicit Items(const std::vector<std::string>& names) : bytes(names.size() * kStride, 0) {
        for (std::size_t i = 0; i < names.size(); ++i)
            std::memcpy(&bytes[i * kStride], names[i].c_str(), std::min<std::size_t>(names[i].size(), kStride - 1));
    }
    // Reads the live buffer up to the zero byte, so after a run it shows any reordering or marks
    // the list wrote in place.
    std::string at(int i) const { return &bytes[static_cast<std::size_t>(i) * kStride]; }
};

// The descriptor points into the buffer of items, so items must outlive it and its vector must not
// be resized. A current index out of range is passed on as given; one movement case relies on
// that.
MenuDesc listOf(Items& items, int count, int columns, int rows, int current) {
    MenuDesc d;
    d.items = items.bytes.data();
    // The engine takes the index of the last item, not a count: 30 items give 29, and a count of 0
    // gives -1, the empty list.
    d.last = static_cast<int16_t>(count - 1);
    d.columns = static_cast<uint8_t>(columns);
    d.rows = static_cast<uint8_t>(rows);
    d.current = static_cast<int16_t>(current);
    d.itemWidth = 10;
    d.stride = kStride;
    // With this flag the engine opens and closes the box itself. Tests that need the box to stay
    // open between runs clear it, then call openMenuBox and closePopup themselves.
    d.flags = kMenuOwnBox;
    return d;
}

// Scripts are queued in full before the list starts, so a wrong rule shows up either as a wrong
// result or as a wrong number of keys read.
class MenuTest : public ToolkitTest {
protected:
    // Runs the list on a script; checks the script was used up exactly.
    int run(MenuDesc& d, const std::function<void()>& script) {
        // This only fills the key queue. Nothing reacts to the keys until runMenu reads them, so a
        // script can't look at the state between two keys.
        script();
        const int result = runMenu(d);
        EXPECT_TRUE(keys().empty()) << "keys left over";
        EXPECT_EQ(keys().overruns(), 0) << "the list read past the script";
        EXPECT_EQ(openPopupCount(), 0) << "the list closed its box";
        return result;
    }
    // The window position of a row's text in an open list (its box placed by the engine).
    static int rowY(const MenuDesc& d, int row) { return d.y - 2 + 16 * row + (d.title ? 0 : 0) + 4; }
    // Horizontal places count in characters of 8 pixels: with an item width of 10, column 1 starts
    // 80 pixels right of column 0. The 4 pixels more put the pointer inside the first character.
    // d.x must already hold the place of the open box.
    static int columnX(const MenuDesc& d, int column) { return 8 * d.x + 8 * d.itemWidth * column + 4; }
};

// One movement case: the shape of the list, the index it starts on, the keys pressed without
// modifiers, and the index Enter must then choose.
struct KeyCase {
    const char* what;
    int count, columns, rows, current;
    std::vector<uint32_t> keysyms; // then Enter
    int expected;
};

TEST_F(MenuTest, MovementAndWrapAround) {
    // Grids are numbered along the rows, so with 4 columns item 5 is row 1, column 1, and End goes
    // to 7, the end of that row. Of 10 items in 4 columns, item 7 has nothing below it, since 11
    // is past the last index 9, and Down goes to 0. A page is rows * columns items: 8 items in 10
    // rows fit on one page and wrap, 30 do not.
    const KeyCase cases[] = {
        {"End in a one-column list goes to the last item", 30, 1, 10, 3, {XK_End}, 29},
        {"Home after End goes to item 0", 30, 1, 10, 3, {XK_End, XK_Home}, 0},
        {"End in a grid goes to the row's end", 20, 4, 3, 5, {XK_End}, 7},
        {"a second End goes to the last item", 20, 4, 3, 5, {XK_End, XK_End}, 19},
        {"Home in a grid goes to the row's start, then item 0", 20, 4, 3, 6, {XK_Home}, 4},
        {"Home at column 0 goes to item 0", 20, 4, 3, 8, {XK_Home}, 0},
        {"Left on item 0 of a one-page list wraps to the last", 8, 1, 10, 0, {XK_Left}, 7},
        {"Left on item 0 of a longer list stays", 30, 1, 10, 0, {XK_Left}, 0},
        {"Up on the first row of a one-page list wraps", 8, 2, 5, 1, {XK_Up}, 7},
        {"Up on the first row of a longer list stays", 30, 1, 10, 0, {XK_Up}, 0},
        {"Right after the last item wraps while unscrolled", 8, 1, 10, 7, {XK_Right}, 0},
        {"Right after the last item of a scrolled list stays", 30, 1, 10, 29, {XK_Right}, 29},
        {"Down past the end of an unscrolled list wraps", 8, 1, 10, 7, {XK_Down}, 0},
        {"Down on the last row of a scrolled list goes to the last item", 30, 1, 10, 29, {XK_Down}, 29},
        {"Down from a partial grid row's gap goes to item 0", 10, 4, 5, 7, {XK_Down}, 0},
        {"Space moves like Right", 8, 1, 10, 2, {XK_space}, 3},
        {"PgDn from the top moves one page", 30, 1, 10, 0, {XK_Next}, 10},
        {"PgDn near the end moves only as far as rows exist", 30, 1, 10, 25, {XK_Next}, 29},
        {"PgDn on the last item stays", 30, 1, 10, 29, {XK_Next}, 29},
        {"PgUp on the first page goes to the first row", 30, 1, 10, 5, {XK_Prior}, 0},
        {"PgUp keeps the column in a grid", 40, 4, 3, 6, {XK_Prior}, 2},
        {"PgUp moves one page", 30, 1, 10, 25, {XK_Prior}, 15},
        {"a current index beyond the list starts at 0", 5, 1, 10, 9, {}, 0},
    };
    // Items and descriptor are built anew for each case, because a run writes the chosen index
    // back to d.current.
    for (const KeyCase& c : cases) {
        Items items(c.count);
        MenuDesc d = listOf(items, c.count, c.columns, c.rows, c.current);
        const int result = run(d, [&] {
            for (uint32_t k : c.keysyms)
                press(k);
            press(XK_Return);
        });
        EXPECT_EQ(result, c.expected) << c.what;
        EXPECT_EQ(d.current, c.expected) << c.what;
        EXPECT_EQ(lastDialogKey(), kKeyReturn) << c.what;
    }
}

// A click returns the item drawn under it, so the result tells which part of the list is on
// screen. With 30 items in 10 rows the last page starts at 20.
TEST_F(MenuTest, EndShowsTheLastPageAndHomeTheFirst) {
    Items items(30);
    MenuDesc d = listOf(items, 30, 1, 10, 3);
    // Without kMenuOwnBox the box has to be opened here. That also settles its place before the
    // click positions are worked out, and keeps it open for both runs.
    d.flags = 0;
    openMenuBox(d);
    // End, then a click on the top visible row: it holds item 20.
    press(XK_End);
    // The click is queued behind End, so it meets the list after it has scrolled.
    keys().click(columnX(d, 0), rowY(d, 0));
    EXPECT_EQ(runMenu(d), 20);
    // Home from there shows the list from item 0 again: row 5 holds item 5.
    press(XK_Home);
    keys().click(columnX(d, 0), rowY(d, 5));
    EXPECT_EQ(runMenu(d), 5);
    closePopup();
    EXPECT_EQ(keys().overruns(), 0);
}

TEST_F(MenuTest, HotKeysAndDigits) {
    struct Case {
        const char* what;
        int count;
        // Character i is the hot key of item i, so in "YN" the N chooses item 1. Null means the
        // list has none.
        const char* hotKeys;
        uint8_t flags;
        int current;
        const char* typed;
        // Set where the typed key must leave the list running. Enter then ends the run and shows
        // where the highlight stands; without it the list would read past the script.
        bool thenEnter;
        int expected;
    };
    // In "ABAB" a search for A from item 2 tries 3 first, then wraps to 0; from item 0 it passes
    // the B at 1 and stops at 2. The shifted digits count from zero, so % means index 4, which a
    // list of 3 items does not have.
    const Case cases[] = {
        {"a lower-case hot key chooses", 2, "YN", 0, 0, "n", false, 1},
        {"an upper-case hot key chooses", 2, "YN", 0, 1, "Y", false, 0},
        {"the search starts after the current item and wraps", 4, "ABAB", 0, 2, "a", false, 0},
        {"the search finds the next match", 4, "ABAB", 0, 0, "a", false, 2},
        {"an unmatched D ends like Esc", 3, "ABC", 0, 1, "d", false, -1},
        {"an unmatched letter does nothing", 3, "ABC", 0, 1, "x", true, 1},
        {"with find-only a hot key moves and Enter chooses", 3, "ABC", kMenuFindMoves, 0, "c", true, 2},
        {"# chooses the third visible row", 8, nullptr, 0, 0, "#", false, 2},
        {"! chooses the first visible row", 8, nullptr, 0, 5, "!", false, 0},
        {"a digit beyond the list does nothing", 3, nullptr, 0, 1, "%", true, 1},
        {"D chooses the last item with its flag", 8, nullptr, kMenuDChoosesLast, 0, "d", false, 7},
        {"D ends like Esc without it", 8, nullptr, 0, 0, "d", false, -1},
    };
    for (const Case& c : cases) {
        Items items(c.count);
        MenuDesc d = listOf(items, c.count, 1, 10, c.current);
        d.hotKeys = c.hotKeys;
        // The flags are added, not assigned, so that kMenuOwnBox from listOf stays set.
        d.flags |= c.flags;
        const int result = run(d, [&] {
            type(c.typed);
            if (c.thenEnter)
                press(XK_Return);
        });
        EXPECT_EQ(result, c.expected) << c.what;
    }
}

// After End the top row holds item 20. The key @ is shift+2, the second visible row, so the choice
// is 21 and not item 1.
TEST_F(MenuTest, ShiftedDigitsCountFromTheTopVisibleRow) {
    Items items(30);
    MenuDesc d = listOf(items, 30, 1, 10, 0);
    EXPECT_EQ(run(d,
                  [&] {
                      press(XK_End);
                      type("@");
                  }),
              21);
    // The call replaces the key with its index when it returns true, so key is set anew before
    // each further check. Counting from ! as 0, the | comes out as 12.
    KeyCode key = '|';
    EXPECT_TRUE(getShiftDigitIndex(key));
    EXPECT_EQ(key, 12);
    key = 'a';
    EXPECT_FALSE(getShiftDigitIndex(key));
    // A code wider than one byte must be refused as well, not only ordinary letters.
    key = 0x2000;
    EXPECT_FALSE(getShiftDigitIndex(key));
}

TEST_F(MenuTest, EscAndEmptyLists) {
    Items items(5);
    MenuDesc d = listOf(items, 5, 1, 5, 2);
    EXPECT_EQ(run(d, [&] { press(XK_Escape); }), -1);
    EXPECT_EQ(lastDialogKey(), kKeyEscape);
    EXPECT_EQ(d.current, 2) << "the current item is kept";

    // A count of 0 makes the last index -1. The result alone would not show which key ended the
    // run; that run() finds no key left over proves Enter and Down were both read and passed by.
    MenuDesc empty = listOf(items, 0, 1, 5, 0);
    // Enter chooses nothing in an empty list; Esc leaves it.
    EXPECT_EQ(run(empty,
                  [&] {
                      press(XK_Return);
                      press(XK_Down);
                      press(XK_Escape);
                  }),
              -1);
}

TEST_F(MenuTest, FileListTypeAhead) {
    Items items(std::vector<std::string>{"/..", "/src", "Apple.qel", "abacus.qel", "ABOUT.QEL", "banana.qel"});
    // Each case gets a fresh descriptor starting on item 0, so a match left by one case can't help
    // the next.
    auto fileList = [&] {
        MenuDesc d = listOf(items, 6, 1, 6, 0);
        d.flags |= kMenuFileList;
        return d;
    };
    struct Case {
        const char* what;
        const char* typed;
        int expected;
    };
    // The prefix "ab" passes over "Apple.qel" and stops at "abacus.qel", item 3. In "abxo" the x
    // is dropped and the prefix becomes "abo", which finds "ABOUT.QEL" at 4. Backspace after "abo"
    // searches again with "ab" and so returns to 3.
    const Case cases[] = {
        {"two letters find the first name with them in either case", "ab", 3},
        {"a letter no name continues is dropped", "abx", 3},
        {"after a dropped letter the prefix goes on", "abxo", 4},
        {"Backspace removes one letter", "abo\b", 3},
        {"Backspace to nothing goes to item 0", "b\b", 0},
        {"a dot typed first finds the parent entry", ".", 0},
        {"a slash finds a directory", "/s", 1},
    };
    for (const Case& c : cases) {
        MenuDesc d = fileList();
        EXPECT_EQ(run(d,
                      [&] {
                          type(c.typed);
                          press(XK_Return);
                      }),
                  c.expected)
            << c.what;
    }
}

TEST_F(MenuTest, FileListEndingKeysAndActions) {
    // Static, so the callback below can write it without capturing anything. It is set again on
    // the next line because a static is initialised only once.
    static int actedOn;
    actedOn = -1;
    // Returning true reports that the file is gone, which ends the list with kMenuDeleted.
    g_menuState.fileActions.deleteFile = [](MenuDesc&, int index) {
        actedOn = index;
        return true;
    };
    // Returning false reports that nothing changed. The Insert key at the end of this test takes
    // this path.
    g_menuState.fileActions.renameFile = [](MenuDesc&, int) { return false; };
    struct Case {
        const char* what;
        uint32_t keysym;
        unsigned modifiers;
        int expected;
    };
    // These keys end the run by themselves, so no Enter follows. Ctrl+O gives the same result as
    // Alt+O.
    const Case cases[] = {
        {"Tab", XK_Tab, 0, kMenuTab},
        {"Shift+Tab", XK_Tab, kModShift, kMenuShiftTab},
        {"Shift+F10", XK_F10, kModShift, kMenuShiftF10},
        {"Alt+O", XK_o, kModAlt, kMenuAltO},
        {"Ctrl+O", XK_o, kModCtrl, kMenuAltO},
        {"Alt+Q", XK_q, kModAlt, kMenuAltQ},
        {"Del after a deletion", XK_Delete, 0, kMenuDeleted},
    };
    for (const Case& c : cases) {
        Items items(4, "f%02d.qel");
        MenuDesc d = listOf(items, 4, 1, 4, 2);
        d.flags |= kMenuFileList;
        EXPECT_EQ(run(d, [&] { press(c.keysym, c.modifiers); }), c.expected) << c.what;
    }
    // The callback was given the index of the current item, which is 2 in every case.
    EXPECT_EQ(actedOn, 2);
    // A rename that changes nothing keeps the list running.
    Items items(4, "f%02d.qel");
    MenuDesc d = listOf(items, 4, 1, 4, 1);
    d.flags |= kMenuFileList;
    // Enter can only return 1 if Insert left both the list and its current item as they were.
    EXPECT_EQ(run(d,
                  [&] {
                      press(XK_Insert);
                      press(XK_Return);
                  }),
              1);
}

TEST_F(MenuTest, MacroSlotList) {
    Items items(11);
    MenuDesc d = listOf(items, 11, 1, 11, 0);
    // No hot keys are set, so only this topic and the macro mode set this list apart from a plain
    // one.
    d.helpTopic = 565;
    g_macros.mode = kMacroInDialog; // what the macro dialog sets, so Alt+digits reach the list
    // The keys follow the digit row of the keyboard, where 1 stands for item 0: 3 gives 2, 0 gives
    // 9 and - gives 10.
    EXPECT_EQ(run(d, [&] { type("0"); }), 9);
    EXPECT_EQ(run(d, [&] { press(XK_3, kModAlt); }), 2);
    EXPECT_EQ(run(d, [&] { type("-"); }), 10);
}

TEST_F(MenuTest, StyleListKeys) {
    struct Case {
        const char* what;
        std::function<void()> script;
        // For a deletion or a move the result is a base value minus the item's place, so one
        // number carries both the action and the index.
        int expected;
        KeyCode lastKey;
    };
    // Each case starts on item 2 of 5. A carried item is dropped by a second M or by Enter, and
    // the last key read tells which of them it was.
    const Case cases[] = {
        {"Del on item 2", [this] { press(XK_Delete); }, kMenuDeletedBase - 2, 339},
        {"Ins", [this] { press(XK_Insert); }, kMenuInsert, 338},
        {"+", [this] { type("+"); }, kMenuKindKey, '+'},
        {"Alt+O", [this] { press(XK_o, kModAlt); }, kMenuKindKey, 280},
        {"Alt+S", [this] { press(XK_s, kModAlt); }, kMenuKindKey, 287},
        {"M, Down, M drops at 3", [this] { type("m"), press(XK_Down), type("m"); }, kMenuMovedBase - 3, 'm'},
        {"M, Up, Enter drops at 1", [this] { type("m"), press(XK_Up), press(XK_Return); }, kMenuMovedBase - 1, 13},
        {"the last item moves too", [this] { press(XK_End), type("m"), press(XK_Up), type("m"); }, kMenuMovedBase - 3,
         'm'},
        {"Esc while carrying only puts it back", [this] { type("m"), press(XK_Escape), press(XK_Return); }, 2, 13},
        {"item 0 is never picked nor a place",
         [this] {
             // The final Enter must return a plain 1. A result of kMenuMovedBase minus a place
             // would mean that a move had been counted.
             press(XK_Home), type("m"), press(XK_Down), type("m"), press(XK_Up), type("m");
             press(XK_Down), type("m"), press(XK_Return);
         },
         1, 13},
    };
    // The checks inside run() don't know the case; the trace adds its name to their failures too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Items items(5);
        MenuDesc d = listOf(items, 5, 1, 5, 2);
        d.helpTopic = help_topic::kStyleList;
        EXPECT_EQ(run(d, c.script), c.expected);
        EXPECT_EQ(lastDialogKey(), c.lastKey);
    }
    // Carried from 1 to 3, the items between move up.
    Items items(5);
    // The list reorders the item bytes itself. Item 01 is picked at 1 and dropped at 3, which
    // leaves the order 00, 02, 03, 01, 04.
    MenuDesc d = listOf(items, 5, 1, 5, 1);
    d.helpTopic = help_topic::kStyleList;
    EXPECT_EQ(run(d,
                  [&] {
                      type("m");
                      press(XK_Down);
                      press(XK_Down);
                      type("m");
                  }),
              kMenuMovedBase - 3);
    EXPECT_EQ(items.at(1), "Item 02");
    EXPECT_EQ(items.at(2), "Item 03");
    EXPECT_EQ(items.at(3), "Item 01");
    // Other lists take none of these keys.
    Items plain(5);
    MenuDesc other = listOf(plain, 5, 1, 5, 2);
    // Only the help topic differs from the list above, which shows that the topic is what switches
    // the style keys on.
    other.helpTopic = help_topic::kReplaceStyle;
    EXPECT_EQ(run(other,
                  [&] {
                      press(XK_Delete);
                      press(XK_Insert);
                      type("m+");
                      press(XK_Return);
                  }),
              2);
}

TEST_F(MenuTest, ClickChoosesOrOnlyMoves) {
    Items items(6);
    // Six items in 2 columns and 3 rows: row 1, column 1 is item 1 * 2 + 1 = 3, and row 2, column
    // 0 is item 4.
    MenuDesc d = listOf(items, 6, 2, 3, 0);
    d.flags = 0;
    openMenuBox(d);
    keys().click(columnX(d, 1), rowY(d, 1));
    EXPECT_EQ(runMenu(d), 3);
    // With this flag a click on another item only moves the highlight, so the same place has to be
    // clicked twice to choose. The box is still open, so the positions hold.
    d.flags = kMenuFindMoves;
    keys().click(columnX(d, 0), rowY(d, 2)); // moves to 4
    keys().click(columnX(d, 0), rowY(d, 2)); // the current item: chosen
    EXPECT_EQ(runMenu(d), 4);
    keys().click(2, 2); // outside the box
    EXPECT_EQ(runMenu(d), -1);
    closePopup();
    EXPECT_EQ(keys().overruns(), 0);
}

TEST_F(MenuTest, HeldScrollMarkRepeatsOnTheClock) {
    Items items(30);
    MenuDesc d = listOf(items, 30, 1, 5, 0);
    d.helpLine = "list";
    d.flags = 0;
    openMenuBox(d);
    // The marks are found from the box's own corner: the down mark 10 pixels right of it, the up
    // mark 18.
    const int originX = 8 * d.x - 6;
    const int originY = d.y - 4 + 1;
    // Below the five item rows of 16 pixels, and 10 pixels further down, in the line that holds
    // the scroll marks.
    const int markRow = originY + 5 * 16 + 1 + 1 + 8;
    // Press on the down mark, hold it for one second, release, choose the current item: the list
    // scrolled once at once, then after 250 ms and every 60 ms (13 times), 14 rows in all, and
    // the highlight stayed on the top row.
    keys().mouse(kEvButton1Press, originX + 10, markRow).pause(1000).mouse(kEvButton1Release, originX + 10, markRow);
    press(XK_Return);
    // The repeats fall at 250, 310 and so on up to 970 ms; the next would come at 1030, after the
    // release. With the first scroll at once that makes 14, and the top row then holds item 14.
    EXPECT_EQ(runMenu(d), 14);
    EXPECT_EQ(g_keyInput.listScrollHeld, 0) << "key input dropped the release";
    // The up mark scrolls back; a short click scrolls one row.
    keys().click(originX + 18, markRow);
    press(XK_Return);
    // This run goes on from where the last one stopped, with item 14 on top, so one row back gives
    // 13. Press and release have no pause between them, so no repeat comes due.
    EXPECT_EQ(runMenu(d), 13);
    closePopup();
    EXPECT_EQ(keys().overruns(), 0);
}

// The same lists and scripts, but run through runListDlg, which adds special keys, check marks and
// moves to the plain list.
class GridTest : public MenuTest {
protected:
    GridDlgDesc gridOf(Items& items, int count, int rows, int current) {
        GridDlgDesc d;
        // Only the MenuDesc part is assigned. The grid's own fields, such as specialKeys and
        // scrollRow, keep their defaults until a test sets them.
        static_cast<MenuDesc&>(d) = listOf(items, count, 1, rows, current);
        return d;
    }
    int runGrid(GridDlgDesc& d, const std::function<void()>& script) {
        script();
        const int result = runListDlg(d);
        EXPECT_TRUE(keys().empty()) << "keys left over";
        EXPECT_EQ(keys().overruns(), 0);
        EXPECT_EQ(openPopupCount(), 0);
        return result;
    }
};

TEST_F(GridTest, SpecialKeysEndTheRun) {
    Items items(5);
    // The list ends with 0. The key at place i ends the run with -(i + 2), so Ins gives -2 and Del
    // -3, while -1 is left for Esc. The descriptor only points here, so the array must live as
    // long as the runs.
    const KeyCode special[] = {kKeyIns, kKeyDel, 0};
    GridDlgDesc d = gridOf(items, 5, 5, 1);
    d.specialKeys = special;
    EXPECT_EQ(runGrid(d, [&] { press(XK_Delete); }), -3);
    EXPECT_EQ(runGrid(d, [&] { press(XK_Insert); }), -2);
    // Tab is ignored unless listed.
    EXPECT_EQ(runGrid(d,
                      [&] {
                          press(XK_Tab);
                          press(XK_Return);
                      }),
              1);
}

TEST_F(GridTest, DrawOnlyEntryReturnsWithoutReadingKeys) {
    Items items(3);
    const KeyCode special[] = {kGridDrawOnly, 0};
    GridDlgDesc d = gridOf(items, 3, 5, 0);
    d.specialKeys = special;
    // The test opens the box itself, so it is still on screen after the call and can be compared
    // with the picture taken before.
    d.flags = 0;
    openMenuBox(d);
    // Taken after the empty box is drawn, so that the box itself does not count as a difference.
    const PixelImage before = image();
    // The entry is first in the list and gives -2 just as a key in that place would, though no key
    // was queued.
    EXPECT_EQ(runListDlg(d), -2);
    EXPECT_EQ(keys().wordsRead(), 0);
    EXPECT_NE(describeDifference(before, image()), "") << "the items were drawn";
    closePopup();
}

TEST_F(GridTest, CheckMarks) {
    // The leading space keeps byte 0 of each item free for its mark, which is the byte the checks
    // below read.
    Items items(5, " item %d");
    GridDlgDesc d = gridOf(items, 5, 5, 2);
    d.checkMarks = 1;
    // Ctrl+T marks all, Space on item 2 unmarks it and moves to item 3.
    EXPECT_EQ(runGrid(d,
                      [&] {
                          press(XK_t, kModCtrl);
                          press(XK_space);
                          press(XK_Return);
                      }),
              3);
    // A marked item has the byte 6 in place of its leading space. Only item 2, unmarked again by
    // Space, has the space back.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(items.at(i)[0], i == 2 ? ' ' : '\x06') << i;
    // Ctrl+U unmarks all; Space on the last item wraps to item 0 in an unscrolled list.
    d.current = 4;
    EXPECT_EQ(runGrid(d,
                      [&] {
                          press(XK_u, kModCtrl);
                          press(XK_space);
                          press(XK_Return);
                      }),
              0);
    // The first run left items 0, 1, 3 and 4 marked. Ctrl+U cleared them all, and Space then
    // marked item 4 alone.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(items.at(i)[0], i == 4 ? '\x06' : ' ') << i;
}

TEST_F(GridTest, MovingItems) {
    Items items(6);
    // The M is listed as a capital, yet a typed m matches it. A finished move returns -(place +
    // 11), so a drop at 3 gives -14 and can't be mistaken for a special key's -2 or -3.
    const KeyCode special[] = {'M', kGridFixFirst, 0};
    GridDlgDesc d = gridOf(items, 6, 6, 1);
    d.specialKeys = special;
    // Pick item 1, carry it down two places, drop it with M: it lands at place 3.
    EXPECT_EQ(runGrid(d,
                      [&] {
                          type("m");
                          press(XK_Down);
                          press(XK_Down);
                          type("m");
                      }),
              -(3 + 11));
    EXPECT_EQ(items.at(3), "Item 01");
    EXPECT_EQ(items.at(1), "Item 02");
    EXPECT_EQ(items.at(2), "Item 03");
    EXPECT_EQ(items.at(0), "Item 00");

    // The last item cannot be picked, and the carried item never rests on it: End is pulled back
    // to the item before it, and Down from there goes round to item 0.
    Items more(6);
    GridDlgDesc e = gridOf(more, 6, 6, 5);
    e.specialKeys = special;
    // Enter drops a carried item just as M does. Only items 3 and 4 change places, and item 5
    // stays last.
    EXPECT_EQ(runGrid(e,
                      [&] {
                          type("m"); // refused on the last item
                          press(XK_Up);
                          type("m");        // picks item 4
                          press(XK_End);    // pulled back to 4
                          press(XK_Up);     // 3
                          press(XK_Return); // drops at 3
                      }),
              -(3 + 11));
    EXPECT_EQ(more.at(3), "Item 04");
    EXPECT_EQ(more.at(4), "Item 03");
    EXPECT_EQ(more.at(5), "Item 05");
    Items round(6);
    GridDlgDesc g = gridOf(round, 6, 6, 4);
    g.specialKeys = special;
    // Carried from 4, the item goes round to 0 and on to 1. The drop there gives -12, and the
    // items it passed make room for it.
    EXPECT_EQ(runGrid(g,
                      [&] {
                          type("m");
                          press(XK_Down); // item 0
                          press(XK_Down); // item 1
                          press(XK_Return);
                      }),
              -(1 + 11));
    EXPECT_EQ(round.at(1), "Item 04");

    // Esc while carrying leaves move mode; a second Esc ends the run.
    Items third(4);
    GridDlgDesc f = gridOf(third, 4, 4, 1);
    f.specialKeys = special;
    // If the first Esc ended the run, the second would be left in the queue and runGrid would
    // report it.
    EXPECT_EQ(runGrid(f,
                      [&] {
                          type("m");
                          press(XK_Escape);
                          press(XK_Escape);
                      }),
              -1);
    EXPECT_EQ(third.at(1), "Item 01");
}

TEST_F(GridTest, ScrollRowIsKeptAndCorrected) {
    Items items(30);
    GridDlgDesc d = gridOf(items, 30, 5, 20);
    // The first visible row is 0 while the current item is 20, which 5 rows can't show together,
    // so the run has to correct it.
    d.scrollRow = 0;
    EXPECT_EQ(runGrid(d, [&] { press(XK_Escape); }), -1);
    // This gives 17, so rows 17 to 21 are visible and one row still shows below the current item.
    EXPECT_EQ(d.scrollRow, 20 - 5 + 2) << "the current row brought into view";
    d.current = 3;
    // The 17 kept from the first run is now too far down for item 3, so the list has to move the
    // other way.
    EXPECT_EQ(runGrid(d, [&] { press(XK_Escape); }), -1);
    EXPECT_EQ(d.scrollRow, 2) << "one row above the current one";
}

TEST_F(GridTest, SpoolerChangeEndsLikeTab) {
    Items items(3);
    // Del comes first so that Tab has place 1 and its own result, -3; a result of -2 would mean
    // that the wrong entry was matched.
    const KeyCode special[] = {kKeyDel, kKeyTab, 0};
    GridDlgDesc d = gridOf(items, 3, 3, 0);
    d.specialKeys = special;
    // The code is pushed back into the key input, and the script below is empty, so this is the
    // only key the run gets.
    ungetKey(kKeySpoolerChanged);
    EXPECT_EQ(runGrid(d, [] {}), -3);
    // The caller is shown Tab, not the code that was pushed back, so it can handle both in one
    // way.
    EXPECT_EQ(lastDialogKey(), kKeyTab);
}

} // namespace
} // namespace qel::test
