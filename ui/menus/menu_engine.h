// The list engine behind every choice box: menus, lists of files, styles and macros, yes/no
// questions (MenuDesc, runMenu) and the grid dialogs that add action keys, check marks, a kept
// scroll row and moving items by hand (GridDlgDesc, runListDlg). Both draw a grid of items in a
// box, move a highlight with keys and the mouse, scroll, find items by hot key, shifted digit or
// typed prefix, and return the chosen index, -1 for Esc or a negative code for a command key.
#pragma once

#include "base/text_code.h"
#include "gfx/key_code.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace qel {

struct MenuDesc {
    const char* title = nullptr;    // centred in a title bar; null: no title bar
    const char* helpLine = nullptr; // centred on a bottom line under the items; null: none
    void* items = nullptr;          // item i starts stride x i bytes from here
    int16_t current = 0;            // the highlighted item; kept after the run
    uint8_t columns = 1;
    uint8_t rows = 1;      // visible rows
    int16_t x = 0;         // left edge in 8-pixel columns
    int16_t y = 0;         // top of the first item row in pixels
    int32_t itemWidth = 0; // one column in 8-pixel cells
    int32_t stride = 0;
    int16_t last = -1;             // index of the last item; -1 for an empty list
    uint8_t textKind = 0;          // drawStrAt flags of the items (kStrWide: TextCode items)
    const char* hotKeys = nullptr; // one upper-case letter per item; null or empty: none
    uint8_t flags = 0;
    int16_t helpTopic = 0; // pushed while a key is awaited; 0 or less: none
};

enum MenuFlag : uint8_t {
    kMenuOwnBox = 0x01,       // the engine opens the box with openMenuBox and closes it
    kMenuLargeRows = 0x02,    // 27-pixel rows, large characters, rows filled first
    kMenuFileList = 0x04,     // the file dialog's list: type-ahead, file actions, extra ending keys
    kMenuDChoosesLast = 0x08, // without hot keys: D chooses the last item
    kMenuEntryList = 0x10,    // items are a 3-code name and a 50-code text, the text drawn at +40
    kMenuTallRows = 0x20,     // 19-pixel rows
    kMenuFindMoves = 0x40,    // hot keys, shifted digits and clicks only move the highlight
    kMenuResetCurrent = 0x80, // openMenuBox starts at item 0
};

// Results of runMenu besides an index and -1.
enum MenuResult : int {
    kMenuEsc = -1,
    kMenuTab = -2,
    kMenuInsert = -3, // Ins or F8; Ins after a rename in a file list
    kMenuShiftTab = -4,
    kMenuShiftF10 = -5,
    kMenuTitleEdited = -6, // '+' or '=' after a file action
    kMenuAltO = -7,
    kMenuAltQ = -8,
    kMenuCopied = -9,     // Shift+Ins after a copy
    kMenuDeleted = -10,   // Del after the file was deleted
    kMenuCodeTable = -11, // Ctrl+F10
    kMenuKindKey = -12,   // a key of the list's kind ended the run: lastDialogKey() tells which
};

// The style list (help topic kStyleList) and the Hanja candidate list (kHanjaCandidates) end with these
// plus the item: Del on item i gives kMenuDeletedBase - i, an item dropped at place i kMenuMovedBase - i.
inline constexpr int kMenuDeletedBase = -100;
inline constexpr int kMenuMovedBase = -200;

// A list run by runListDlg: a MenuDesc with the grid dialog's fields after it.
struct GridDlgDesc : MenuDesc {
    uint8_t checkMarks = 0;               // nonzero: the first byte of each item is 32 or 6 (marked)
    const KeyCode* specialKeys = nullptr; // ended by 0; null: none
    int16_t scrollRow = 0;                // the top visible row; kept between runs
    const char* emptyText = nullptr;      // drawn at (5, 19) when the list is empty
    int16_t movedFrom = -1;               // after a move (kGridMovedBase - place): the item's old place
};

// Special-key entries with a meaning of their own.
inline constexpr KeyCode kGridDrawOnly = -1; // draw the dialog and return at once
inline constexpr KeyCode kGridFixFirst = -2; // moving never moves item 0 nor drops on it
inline constexpr int kGridMovedBase = -11;   // -(place + 11) after an item was moved

// The list actions of the file dialog on a row of a file list; each answers whether the listing
// changed. Null: the key does nothing.
struct FileListActions {
    bool (*deleteFile)(MenuDesc& list, int index) = nullptr;
    bool (*renameFile)(MenuDesc& list, int index) = nullptr;
    bool (*copyFile)(MenuDesc& list, int index) = nullptr;
    bool (*editTitle)(MenuDesc& list, int index) = nullptr;
};

inline constexpr int kTypeAheadSize = 15;

// What the module that owns a list of one kind (its help topic) supplies while that list runs.
// A null field leaves that part to the list engine. With count and itemText the engine builds the
// items itself (16-bit texts, the list's stride in bytes) and builds them again after each change.
struct ListOwner {
    int (*count)() = nullptr;
    // Writes item `index` as a 0-terminated text of at most size - 1 codes.
    void (*itemText)(int index, TextCode* out, int size) = nullptr;
    // The title with the count in it, at most size - 1 bytes.
    void (*title)(char* out, int size) = nullptr;
    // Ins on item `index`: the new current item, or -1 when nothing was added.
    int (*insert)(int index) = nullptr;
    // Del on item `index`: true when it was removed.
    bool (*remove)(int index) = nullptr;
    // Any other key: the new current item when the owner took the key, -1 when it did not.
    int (*otherKey)(MenuDesc& list, int index, KeyCode key) = nullptr;
    // Reads each key of the list instead of the plain key wait.
    KeyCode (*readKey)(MenuDesc& list, int index) = nullptr;
};

struct MenuState {
    KeyCode lastDialogKey = 0; // the key that ended the last list, grid dialog or line editor
    // The one-column list without hot keys that is waiting for a key, for the digit labels.
    const MenuDesc* published = nullptr;
    bool digitLabelsOpen = false;
    FileListActions fileActions;
    std::vector<std::pair<int, ListOwner>> listOwners; // the one owner table, by help topic
};

extern MenuState g_menuState;

void resetMenuState();

int runMenu(MenuDesc& desc);
int runListDlg(GridDlgDesc& desc);

// Places the box (centred when x and y are 0) and opens it; returns the upward shift, by which
// desc.y is corrected.
int openMenuBox(MenuDesc& desc);
// The same with the box extended downwards by extraHeight (a preview area) and a line in the
// background colour where the items end; the size of the item part goes to width and height.
int openMenuBoxWithArea(MenuDesc& desc, int extraHeight, int* width, int* height);

// For the shifted digits "!@#$%^&*()_+|" replaces the key by its position 0-12 and returns true.
bool getShiftDigitIndex(KeyCode& key);

// While Shift is held over a published list, a small box left of it shows "1" to "0" beside its
// first ten rows; the idle loop calls these.
void drawDigitLabels();
void closeDigitLabels();

// Makes `owner` the owner of the lists of that help topic, in place of any earlier one.
void setListOwner(int helpTopic, const ListOwner& owner);
// Takes the owner of that help topic away.
void clearListOwner(int helpTopic);
// The owner of the lists of that help topic; null for none.
const ListOwner* findListOwner(int helpTopic);

// Owns the lists of one help topic for as long as it lives.
class ListOwnerScope {
public:
    ListOwnerScope(int helpTopic, const ListOwner& owner) : m_topic(helpTopic) { setListOwner(helpTopic, owner); }
    ~ListOwnerScope() { clearListOwner(m_topic); }
    ListOwnerScope(const ListOwnerScope&) = delete;
    ListOwnerScope& operator=(const ListOwnerScope&) = delete;

private:
    int m_topic;
};

KeyCode lastDialogKey();
void setLastDialogKey(KeyCode key);

} // namespace qel
