// The editing states that the menu bar, the command dispatcher and the status line read but other
// modules own: settings as plain fields their owners write, and the states of the block, cursor,
// table and reference-window code as queries those modules install.
#pragma once

#include "objects/frame_obj.h"

#include <array>

namespace qel {

// The special mode whose key help takes the status row, in the order the status line checks them.
enum KeyHelpMode : int {
    kKeyHelpNone = 0,
    kKeyHelpCellBlock,     // table-cell mode with a cell block marked
    kKeyHelpTable,         // table-cell mode in a table
    kKeyHelpTextBox,       // table-cell mode in a text box
    kKeyHelpTextButton,    // table-cell mode in a text button or hypertext button
    kKeyHelpOtherBox,      // table-cell mode in any other box (an equation)
    kKeyHelpLineDraw,      // line drawing
    kKeyHelpFileList,      // the file list of the file dialog
    kKeyHelpQcorrList,     // the quick-correction list or the user-dictionary editor
    kKeyHelpStyleList,     // the style list
    kKeyHelpKeepRow,       // tab-stop editor, print preview, print or fax dialog: the row is left alone
    kKeyHelpMacroEditor,   // the keyboard-macro editor
    kKeyHelpToolboxEditor, // the toolbox editor
    kKeyHelpDictWindow,    // a dictionary window
    kKeyHelpDictMove,      // a dictionary window being moved or sized
    kKeyHelpDictOther,     // a dictionary window in another mode: the row is left alone
    kKeyHelpHanjaList,     // the Hanja conversion list
    kKeyHelpDialog,        // a dialog has the screen
};

inline constexpr bool isCellMode(int mode) {
    return mode >= kKeyHelpCellBlock && mode <= kKeyHelpOtherBox;
}

// Dictionaries whose commands are offered only when installed.
enum DictKind : int { kDictSpelling = 0, kDictThesaurus = 1, kDictEngKor = 2, kDictHanja = 3 };

// The dictionary files start-up looks for, in the order of EditorModes::dictPresent.
enum DictFile : int {
    kDictFileEngKor = 0, // "enghan.dic"
    kDictFileHanja,      // "jajun.dic"
    kDictFileKorEng,     // "haneng.dic"
    kDictFileThesaurus,  // "hanth.dic"
    kDictFileSpelling,   // "natmal3.dic"
    kDictFileCount,
};

// Where the cursor stands, for the position field of the status line.
struct CursorPlace {
    int page = 0;       // index in the page table
    int column = 0;     // column index on the page
    int y = 0;          // in its column, document units
    int x = 0;          // from the text's left edge, document units
    int lineNumber = 1; // counted from the top of the document
    int pageNumber = 1; // the number printed on the page
    int columnCount = 1;
};

struct EditorModeQueries {
    int (*blockMode)() = nullptr; // 0 none, 1 block, 2 area
    bool (*insertMode)() = nullptr;
    bool (*lineProtected)() = nullptr;
    bool (*canUndelete)() = nullptr;
    int (*tempKeyboard)() = nullptr; // the input method's temporary keyboard, -1 none
    int (*keyHelpMode)() = nullptr;  // null: kKeyHelpDialog while a box is open, else none
    int (*boxKind)() = nullptr;      // of the box whose cells are edited; null: kBoxNone
    bool (*cellBlockMarked)() = nullptr;
    bool (*bottomPaneOpen)() = nullptr;
    bool (*windowZoomed)() = nullptr;
    bool (*dictionaryInstalled)(int kind) = nullptr;
    // The option a check item of a menu switches: 1 on, 0 off, -1 not known (the mark stays).
    int (*optionChecked)(int menu, int item, int sub) = nullptr;
    void (*cursorPlace)(CursorPlace& out) = nullptr; // null: from the editing state
    // The control code at the cursor when it is one other than the paragraph end, else -1; and
    // the style name of the cursor's paragraph (Johab bytes).
    int (*codeAtCursor)() = nullptr;
    const char* (*styleName)() = nullptr;
    const char* (*codeName)(int code) = nullptr;
};

// Settings the owners of the configuration and the start-up options write.
struct EditorModeSettings {
    bool viewOnly = false; // start-up option -v
    bool shortMenus = false;
    bool editScreenOnly = false;
    int rulerUnit = 0; // 0 mm, 1 inch, 2 15 cpi, 3 12 cpi, 4 10 cpi
    bool lineColumnShown = false;
    int statusFg = 15; // the status-line colours of the configuration
    int statusBg = 1;
};

struct EditorModes {
    EditorModeQueries queries;
    EditorModeSettings settings;
    // The current window takes only the read-only keys (setReadOnlyMode; always under -v).
    bool readOnlyWindow = false;
    // A KeyHelpMode a loop of its own holds while it runs (the tab-stop editor); it comes before
    // what the queries answer.
    int heldKeyHelp = kKeyHelpNone;
    // Which dictionary files start-up found (by DictFile).
    std::array<bool, kDictFileCount> dictPresent{};
};

// One per program: the editor's modes and the dictionaries found answer every screen that asks.
extern EditorModes g_editorModes;

void resetEditorModes();

} // namespace qel
