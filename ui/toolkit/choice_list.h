// The description of a choice list: its items, grid, box and help topic (MenuDesc), the grid
// dialog's fields after it (GridDlgDesc) and the results a run ends with. The toolkit's dialogs fill
// it; the list engine of ui/menus/menu_engine.h, handed to the toolkit through its hooks, runs it.
#pragma once

#include "gfx/key_code.h"

#include <cstdint>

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
    // The cells of an item its text is drawn in, from the left; the rest of the item stays blank.
    // 0: the whole item. Records longer than their item (the file list's rows: a name, then its
    // size) show only their first field, and nothing of them runs up to the next column's item.
    int32_t textCells = 0;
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

// The style list (help topic kStyleList), the glossary list (kGlossaryList) and the Hanja candidate
// list (kHanjaCandidates) end with these plus the item: Del on item i gives kMenuDeletedBase - i, an
// item dropped at place i kMenuMovedBase - i.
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

} // namespace qel
