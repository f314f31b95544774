// The menu bar: the ten pull-down menus and the hidden eleventh with their item texts, hot keys
// and sub-menus; which menus and items the current editing state enables; the check marks of
// option items; drawing the bar, the pull-downs and the sub-menus; and the choice of a command,
// by hot key or interactively, reported in MenuChoice (ui/command_dispatch.h).
#pragma once

#include "gfx/key_code.h"

#include <array>
#include <cstdint>

namespace qel {

inline constexpr int kMenuCount = 11; // menus 0-9 on the bar and the hidden menu 10
inline constexpr int kShownMenuCount = 10;
inline constexpr int kHiddenMenu = 10;
inline constexpr int kMainItemCount = 132;
inline constexpr int kSubMenuCount = 29;
inline constexpr int kSubItemCount = 139;
inline constexpr int kSubHotKeyCount = 55;
inline constexpr int kMenuTextSize = 20; // 19 bytes and a 0
inline constexpr int kMaxTwoKeyCandidates = 15;
// The titles fill the top 16 pixel rows; the bar's bottom line is row 16 (core/win_frame.h counts 17).
inline constexpr int kMenuTitleHeight = 16;

// Kinds of the last hit test of the pointer.
enum MenuHitKind : int {
    kMenuHitNone = -2,
    kMenuHitNothingYet = -1,
    kMenuHitTitle = 100,
    kMenuHitItem = 101,
    kMenuHitSubItem = 102,
};

struct MenuHotKey {
    KeyCode key = 0;
    char second = 0; // the second letter of a two-key command; 0 for a single key
};

struct SubMenu {
    int menu = 0;
    int item = 0;
    int firstText = 0; // index of its first sub-item text
    int count = 0;
    int width = 0;   // pop-up width in pixels: the longest text x 8 + 20
    int current = 0; // the sub-item last chosen
    uint32_t toolboxMask = 0;
};

struct SubHotKey {
    int menu = 0;
    int item = 0;
    int sub = 0;
    int text = 0;
    KeyCode key = 0;
    char second = 0;
};

struct MenuBarMenu {
    bool enabled = false;
    bool shown = false;        // a title on the bar
    uint32_t enabledItems = 0; // bit n: item n
    uint32_t visibleItems = 0; // bit n: item n is in the pull-down
    int left = 0;              // the pull-down's edges in pixels
    int right = 0;
    int current = 0; // the item last used
};

using MenuText = std::array<char, kMenuTextSize>;

struct MenuBarState {
    bool initialised = false;
    std::array<MenuText, kMainItemCount> itemTexts{};
    std::array<MenuText, kSubItemCount> subTexts{};
    std::array<MenuHotKey, kMainItemCount> hotKeys{};
    std::array<SubMenu, kSubMenuCount> subMenus{};
    std::array<SubHotKey, kSubHotKeyCount> subHotKeys{};
    std::array<MenuBarMenu, kMenuCount> menus{};
    int current = 0; // the menu last used
    // The toolbox editor runs: the bar offers only the items toolbox commands run, and a chosen
    // item is reported to the editor instead of being run.
    bool toolboxEditing = false;
    int hitIndex = -1;
    int hitKind = kMenuHitNothingYet;
    // How the bar last drew its titles: bit 2m shown, bit 2m + 1 enabled, for each menu m of the
    // bar; titlesDrawn false until the bar was drawn.
    uint32_t drawnTitles = 0;
    bool titlesDrawn = false;
};

// One per program: the screen has one menu bar, with its texts, hot keys and the menu last used.
extern MenuBarState g_menuBar;

// Back to the state before initMenus.
void resetMenuBar();

// Start-up: the texts, the parsed hot keys of the main items, the sub-menus and their widths; every
// menu enabled; the zoom item marked.
void initMenus();

// The key pair of the notation in the last four bytes of main item n's text.
MenuHotKey parseItemHotKey(int globalItem);

// The global number of item `item` of menu `menu`, or -1.
int globalItemNumber(int menu, int item);
int menuItemCount(int menu);
int menuTitleWidth(int menu);
int menuPullDownColumns(int menu);
// The sub-menu of an item, or -1.
int findSubMenu(int menu, int item);

// For F10 or a mouse press on the bar runs the menu bar; any other key is looked up among the hot
// keys. True with MenuChoice set when a command was chosen.
bool runMenuBar(KeyCode key);
// The hot-key lookup alone; a two-key command waits for its second key.
bool findMenuHotKey(KeyCode key);

// Recomputes enabled, visible and shown flags, the rewritten texts and the check marks; with
// reset, remembered items and the current menu move to enabled ones.
void updateMenuStates(bool reset);
bool isMenuItemEnabled(int menu, int item);
bool isMenuShown(int menu);
bool isMenuItemVisible(int menu, int item);

// "@" (on) or "$" (off) as the first byte of a text: numbers with 0x8000 added are main items,
// others sub-item texts.
void setMenuItemCheck(int textNumber, bool on);
// Marks one of the six zoom radio items; -1 marks the one of the current units per pixel.
void markZoomItem(int index);

void refreshMenuBar();
void drawMenuBar();
// After a key: the menus' states computed again, and the bar drawn again when one of its titles
// would look different from how the bar shows it (a block begun or ended greys or frees some).
// True when the bar was drawn.
bool refreshMenuBarTitles();

// Enables exactly the items (and, in their sub-menus, the sub-items) that toolbox commands run;
// updateMenuStates does this while the toolbox editor runs.
void setToolboxMenuStates();

// Where F10 opens the menus: the current menu, each menu's item and each sub-menu's sub-item.
struct MenuPlaces {
    int current = 0;
    std::array<int, kMenuCount> items{};
    std::array<int, kSubMenuCount> subs{};
};
// Switches the bar into toolbox-editing mode and gives the places to restore afterwards.
MenuPlaces enterToolboxEditing();
// Leaves toolbox-editing mode with the menus where they were before it.
void leaveToolboxEditing(const MenuPlaces& places);
// A sub-item can be chosen: always, but in toolbox-editing mode only one a toolbox command runs.
bool isSubItemChoosable(const SubMenu& subMenu, int sub);

} // namespace qel
