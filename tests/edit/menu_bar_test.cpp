// The menu bar and command dispatch: the menus' enabled items in normal and view-only mode against
// a table of them written out here, the parsed hot keys, hot keys reaching their handlers through
// runCmdKey (single and two-key commands, the command list), the interactive pull-downs, and the
// one report of commands not there yet.
#include "base/johab_literal.h"
#include "core/doc_slot.h"
#include "edit/command_dispatch.h"
#include "tests/support/toolkit_fixture.h"
#include "ui/lang/spell_check.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_commands.h"
#include "ui/screen/mode_answers.h"

#include <X11/X.h>

#include <cstring>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace literals;

struct Reached {
    int handler = -1;
    MenuChoice choice;
};
Reached g_reached;

template <int Menu>
void recordHandler() {
    g_reached.handler = Menu;
    g_reached.choice = g_menuChoice;
}

class MenuBarTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        initMenus();
        g_reached = Reached{};
    }
    static void recordHandlers() {
        g_menuHandlers = {recordHandler<0>, recordHandler<1>, recordHandler<2>, recordHandler<3>,
                          recordHandler<4>, recordHandler<5>, recordHandler<6>, recordHandler<7>,
                          recordHandler<8>, recordHandler<9>, recordHandler<10>};
    }
    static std::vector<int> enabledItems(int menu) {
        std::vector<int> items;
        for (int item = 0; item < menuItemCount(menu); ++item)
            if (isMenuItemEnabled(menu, item))
                items.push_back(item);
        return items;
    }
};

TEST_F(MenuBarTest, ItemCountsAndTextsFitTheirPullDowns) {
    const int counts[kMenuCount] = {12, 16, 16, 13, 11, 11, 11, 7, 15, 8, 12};
    int total = 0;
    for (int menu = 0; menu < kMenuCount; ++menu) {
        EXPECT_EQ(menuItemCount(menu), counts[menu]);
        total += counts[menu];
        for (int item = 0; item < menuItemCount(menu); ++item) {
            const char* text = g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(menu, item))].data();
            const int limit = menu == kHiddenMenu ? 19 : menuPullDownColumns(menu) - 3;
            EXPECT_LE(static_cast<int>(std::strlen(text)), limit) << menu << "/" << item;
        }
    }
    EXPECT_EQ(total, kMainItemCount);
    const std::string find = std::string("찾기"_jh) + "\x84\x51" + std::string(6, ' ') + " ^QF";
    EXPECT_EQ(g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(2, 6))].data(), find);
    EXPECT_STREQ(g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(2, 5))].data(), "-");
}

// Every command id names one place, and the place names the id back; separators, places past the
// end and sub-items past a sub-menu's end name none.
TEST_F(MenuBarTest, CommandIdsAndTheirPlaces) {
    for (int n = 1; n < static_cast<int>(MenuCmd::kCount); ++n) {
        const auto cmd = static_cast<MenuCmd>(n);
        const MenuPlace place = menuPlaceOf(cmd);
        ASSERT_GE(place.menu, 0) << n;
        EXPECT_EQ(menuCmdAt(place.menu, place.item, place.sub), cmd) << n;
        if (place.sub >= 0) {
            EXPECT_GE(findSubMenu(place.menu, place.item), 0) << n;
        }
    }
    struct Case {
        int menu, item, sub;
        MenuCmd cmd;
    };
    const Case cases[] = {
        {0, 0, 0, MenuCmd::kAbout},
        {0, 10, 0, MenuCmd::kNone}, // separator
        {0, 11, 0, MenuCmd::kEnvironment},
        {0, 12, 0, MenuCmd::kNone}, // past the end
        {1, 6, 0, MenuCmd::kDocSummary},
        {1, 6, 3, MenuCmd::kDocProtection},
        {1, 6, 4, MenuCmd::kNone}, // past the sub-menu's end
        {1, 6, -1, MenuCmd::kDocInfo},
        {1, 15, 0, MenuCmd::kQuit},
        {2, 4, 0, MenuCmd::kDelete},
        {3, 11, 1, MenuCmd::kOutlineInsert},
        {4, 7, 11, MenuCmd::kNarrowerSpacing},
        {5, 4, 6, MenuCmd::kOddPageStart},
        {6, 10, 0, MenuCmd::kJoinTables},
        {8, 14, 0, MenuCmd::kSort},
        {9, 2, 8, MenuCmd::kWindowManagerCompatible},
        {9, 6, 5, MenuCmd::kZoomUser},
        {9, 7, 3, MenuCmd::kPageOutline}, // an item without a sub-menu takes any sub
        {10, 11, 0, MenuCmd::kCodePage},
        {11, 0, 0, MenuCmd::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(menuCmdAt(c.menu, c.item, c.sub), c.cmd) << c.menu << "/" << c.item << "/" << c.sub;
}

TEST_F(MenuBarTest, ParsedHotKeys) {
    struct Case {
        int menu, item;
        KeyCode key;
        char second;
    };
    const Case cases[] = {
        {2, 6, 17, 'F'},  // ^QF
        {1, 8, 349, 0},   // ~F10
        {1, 9, 369, 0},   // @F10
        {0, 9, 389, 0},   // F11
        {10, 11, 359, 0}, // ^F10
        {8, 3, 390, 0},   // F12
        {0, 1, 315, 0},   // F1
        {0, 5, 360, 0},   // @F1
        {0, 8, 340, 0},   // ~F1
        {1, 0, 305, 0},   // @N
        {1, 2, 15, 0},    // ^O
        {2, 9, 351, 0},   // ^F2
        {4, 2, 346, 0},   // ~F7
        {7, 3, 273, 0},   // @W
        {10, 2, 17, '1'}, // ^Q1
        {10, 6, 11, '1'}, // ^K1
        {9, 7, 7, 'L'},   // ^GL
        {0, 0, 0, 0},     // no hot key
        {0, 10, 0, 0},    // separator
        {3, 4, 0, 0},     // an item with a sub-menu
    };
    for (const Case& c : cases) {
        const MenuHotKey hk = parseItemHotKey(globalItemNumber(c.menu, c.item));
        EXPECT_EQ(hk.key, c.key) << c.menu << "/" << c.item;
        EXPECT_EQ(hk.second, c.second) << c.menu << "/" << c.item;
    }
}

TEST_F(MenuBarTest, EnabledItemsInNormalAndViewOnlyMode) {
    const std::vector<int> normal[kMenuCount] = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11},
        {0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 15},
        {3, 6, 7, 8, 9, 10, 12, 13, 14, 15},
        {0, 1, 2, 3, 4, 6, 7, 8, 11, 12},
        {0, 1, 2, 3, 5, 6, 7, 8, 9, 10},
        {0, 1, 2, 3, 4, 5, 6, 8, 9, 10},
        {0, 1, 2, 3, 4, 5, 7},
        {0, 1},
        {1, 6, 7, 8, 9, 10, 11, 12},
        {0, 1, 2, 3, 4, 5, 6, 7},
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    };
    updateMenuStates(false);
    for (int menu = 0; menu < kMenuCount; ++menu) {
        EXPECT_EQ(enabledItems(menu), normal[menu]) << "menu " << menu;
        EXPECT_EQ(isMenuShown(menu), menu != kHiddenMenu) << "menu " << menu;
    }

    const std::vector<int> viewOnly[kMenuCount] = {
        normal[0],
        {0, 1, 4, 6, 7, 8, 9, 11, 12, 13, 14, 15},
        {6, 8, 10, 12, 13, 14},
        {0, 1},
        {},
        {},
        {},
        normal[7],
        {1, 10, 11},
        normal[9],
        normal[10],
    };
    g_editorModes.settings.viewOnly = true;
    updateMenuStates(false);
    for (int menu = 0; menu < kMenuCount; ++menu) {
        EXPECT_EQ(enabledItems(menu), viewOnly[menu]) << "menu " << menu;
        EXPECT_EQ(isMenuShown(menu), menu != kHiddenMenu && !viewOnly[menu].empty()) << "menu " << menu;
    }
}

TEST_F(MenuBarTest, StatesChangeItemsAndTexts) {
    g_editorModes.queries.blockMode = [] { return 1; };
    updateMenuStates(false);
    EXPECT_EQ(enabledItems(1), std::vector<int>{3}) << "in block mode the document menu only saves";
    EXPECT_NE(std::strstr(g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(3, 3))].data(), "등록"_jh),
              nullptr);

    g_editorModes.queries.blockMode = nullptr;
    g_docWindows.winCount = 2;
    g_editorModes.queries.windowZoomed = [] { return true; };
    updateMenuStates(false);
    EXPECT_EQ(enabledItems(7), (std::vector<int>{2, 3, 6}));
    EXPECT_NE(std::strstr(g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(7, 6))].data(), "축소"_jh),
              nullptr);

    g_editorModes.settings.shortMenus = true;
    updateMenuStates(false);
    EXPECT_FALSE(isMenuItemVisible(2, 6)) << "찾기 hidden";
    EXPECT_FALSE(isMenuItemVisible(2, 7)) << "바꾸기 hidden";
    EXPECT_TRUE(isMenuItemVisible(2, 8)) << "쉬운찾기 stays";

    g_editorModes.settings.viewOnly = true;
    updateMenuStates(false);
    const int sub = findSubMenu(1, 6);
    ASSERT_GE(sub, 0);
    EXPECT_EQ(g_menuBar.subTexts[static_cast<std::size_t>(g_menuBar.subMenus[sub].firstText + 3)][0], '@')
        << "문서보호 follows the read-only state";
}

TEST_F(MenuBarTest, HotKeysReachTheirHandlers) {
    recordHandlers();
    struct Case {
        KeyCode key;
        int menu, item, sub;
    };
    const Case cases[] = {
        {305, 1, 0, 0},   // @N 새 글
        {280, 1, 1, 0},   // @O 불러오기
        {287, 1, 3, 0},   // @S 저장하기
        {301, 1, 15, 0},  // @X 끝
        {349, 1, 8, 0},   // ~F10 경로
        {316, 2, 8, 0},   // F2 쉬운찾기
        {351, 2, 9, 0},   // ^F2
        {26, 2, 0, -1},   // ^Z: nothing to restore, disabled
        {389, 0, 9, 0},   // F11 덧실행
        {360, 0, 5, 0},   // @F1
        {320, 4, 10, 0},  // F6 스타일
        {346, 4, 2, 0},   // ~F7 탭설정
        {319, 6, 8, -1},  // F5 셀편집: only in a table
        {273, 7, 3, -1},  // @W: one window only
        {359, 10, 11, 0}, // ^F10 코드페이지
        {558, 3, 11, 1},  // ^Ins 개요번호 삽입
        {10, 5, 9, 0},    // ^Enter 쪽나누기
        {791, 4, 7, 0},   // @~I 이탤릭
        {271, 4, 8, 0},   // ~Tab
        {304, 3, 4, 0},   // @B 매크로 정의
        {306, 8, 9, 1},   // @M 메일머지 만들기
        {322, 8, 0, -1},  // F8: no spelling dictionary installed
    };
    for (const Case& c : cases) {
        g_reached = Reached{};
        const bool ran = runCmdKey(c.key);
        if (c.sub < 0) {
            EXPECT_FALSE(ran) << c.key;
            continue;
        }
        ASSERT_TRUE(ran) << c.key;
        EXPECT_EQ(g_reached.handler, c.menu) << c.key;
        EXPECT_EQ(g_reached.choice.menu, c.menu) << c.key;
        EXPECT_EQ(g_reached.choice.item, c.item) << c.key;
        EXPECT_EQ(g_reached.choice.sub, c.sub) << c.key;
    }
    g_editorModes.queries.dictionaryInstalled = [](int kind) { return kind == kDictSpelling; };
    EXPECT_TRUE(runCmdKey(322));
    EXPECT_EQ(g_reached.choice.item, 0);
}

TEST_F(MenuBarTest, TwoKeyCommands) {
    recordHandlers();
    struct Case {
        KeyCode first;
        uint32_t secondKeysym;
        unsigned modifiers;
        int menu, item, sub;
    };
    const Case cases[] = {
        {17, XK_f, 0, 2, 6, 0},           // ^Q F 찾기
        {17, XK_f, ControlMask, 2, 6, 0}, // ^Q ^F
        {17, XK_1, 0, 10, 2, 0},          // ^Q 1
        {17, XK_i, 0, 1, 6, 0},           // ^Q I 문서요약
        {11, XK_o, 0, 3, 11, 0},          // ^K O 개요번호 모양
        {7, XK_p, 0, 9, 6, 0},            // ^G P 쪽맞춤
    };
    for (const Case& c : cases) {
        g_reached = Reached{};
        press(c.secondKeysym, c.modifiers);
        ASSERT_TRUE(runCmdKey(c.first)) << c.first;
        EXPECT_EQ(g_reached.choice.menu, c.menu);
        EXPECT_EQ(g_reached.choice.item, c.item);
        EXPECT_EQ(g_reached.choice.sub, c.sub);
        EXPECT_TRUE(keys().empty());
    }

    // A second letter no command uses offers the list of all ^Q commands; Esc chooses nothing,
    // Enter the first of them (빠른찾기 ^QX).
    press(XK_w);
    press(XK_Escape);
    EXPECT_FALSE(runCmdKey(17));
    press(XK_w);
    press(XK_Return);
    ASSERT_TRUE(runCmdKey(17));
    EXPECT_EQ(g_reached.choice.menu, 1);
    EXPECT_EQ(g_reached.choice.item, 7);
    EXPECT_EQ(openPopupCount(), 0);
    EXPECT_TRUE(keys().empty());
}

TEST_F(MenuBarTest, PullDownsByKeys) {
    recordHandlers();
    const PixelImage before = image();
    // F10 opens the program menu; Right moves to the document menu, Enter chooses 새 글.
    press(XK_Right);
    press(XK_Return);
    ASSERT_TRUE(runCmdKey(kKeyF10));
    EXPECT_EQ(g_reached.choice.menu, 1);
    EXPECT_EQ(g_reached.choice.item, 0);
    EXPECT_EQ(openPopupCount(), 0);
    const PixelImage after = image();
    int changed = 0, firstX = -1, firstY = -1;
    // The bar keeps only its 17 rows; the test font's glyphs reach four rows below their cells.
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x)
            if ((y < 17 || y > 20) && after.at(x, y) != before.at(x, y)) {
                if (changed++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
    EXPECT_EQ(changed, 0) << "the screen under the menus is restored; first change at " << firstX << "," << firstY;

    // F10 reopens the document menu; Down skips the separator; the sub-menu of 문서정보 opens.
    for (int i = 0; i < 5; ++i)
        press(XK_Down);
    press(XK_Return);
    press(XK_Down);
    press(XK_Down);
    press(XK_Return);
    ASSERT_TRUE(runCmdKey(kKeyF10));
    EXPECT_EQ(g_reached.choice.menu, 1);
    EXPECT_EQ(g_reached.choice.item, 6);
    EXPECT_EQ(g_reached.choice.sub, 2);

    // Esc chooses nothing; the digit 3 opens the edit menu and a hot key inside chooses directly.
    press(XK_Escape);
    EXPECT_FALSE(runCmdKey(kKeyF10));
    press(XK_3);
    press(XK_F2);
    ASSERT_TRUE(runCmdKey(kKeyF10));
    EXPECT_EQ(g_reached.choice.menu, 2);
    EXPECT_EQ(g_reached.choice.item, 8);
    EXPECT_EQ(g_menuBar.current, 2);
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(openPopupCount(), 0);
}

TEST_F(MenuBarTest, CommandsNotThereYetReportOnce) {
    // A spelling dialog that no module provides.
    g_spellCheck.dialogs.items[1] = nullptr;
    g_menuChoice = {8, 0, 1};
    toolsMenuCmd();
    EXPECT_EQ(g_errorState.code, kErrCustom);
    EXPECT_STREQ(g_errorState.customText.data(), cmdNotAvailableText());

    resetErrorState();
    g_menuChoice = {1, 5, 0}; // a separator
    fileMenuCmd();
    g_menuChoice = {1, 16, 0}; // past the last item
    fileMenuCmd();
    EXPECT_EQ(g_errorState.code, kErrNone);

    // Ctrl+6 applies a style: a command even in the read-only state, where it does nothing.
    g_editorModes.settings.viewOnly = true;
    EXPECT_TRUE(runCmdKey(775));
    EXPECT_EQ(g_errorState.code, kErrNone);
    EXPECT_FALSE(runCmdKey('a'));
}

} // namespace
} // namespace qel::test
