// The line editor every text typed outside the document goes through (editLine): one to three
// lines in a field at a pixel position, Hangul and Hanja through the input method, a numeric mode
// and file-name modes that type in English and offer the file manager and the quick-jump list;
// and the one-line prompt in a small titled box (promptInput).
#pragma once

#include "base/text_code.h"
#include "gfx/key_code.h"

#include <string>

namespace qel {

// The flags of a field: an input mode in bits 0-2 and the bits after it.
enum EditFlag : int {
    kEditWide = 0,      // TextCode text through the input method
    kEditBytes = 1,     // byte text (ASCII and Johab) through the input method
    kEditNumeric = 2,   // byte text, raw keys, English keyboard
    kEditFileWrite = 3, // a file name to write
    kEditFileOpen = 4,  // a file name or pattern to open
    kEditDir = 5,       // a directory
    kEditModeMask = 0x07,
    kEditNoSelect = 0x08,    // the text does not start selected
    kEditCtrlEnter = 0x10,   // Ctrl+Enter ends like Enter
    kEditDisplayOnly = 0x20, // draw the field and return at once
    kEditUpDownLeave = 0x40, // Up on the first and Down on the last line end the editing
    kEditHidden = 0x80,      // the text is never drawn (passwords; or the caller draws it)
    kEditLinesShift = 8,     // bits 8 and up: number of lines - 1 (at most 2)
};

inline constexpr int kEditLineCodes = 80; // a working line: 79 codes and the terminator
inline constexpr int kEditMaxLines = 3;
inline constexpr int kEditMaxCells = kEditLineCodes - 1;
// What a file-name field holds at most, in bytes: the longest path the system takes. The field
// scrolls over it; a name that cannot fit is refused, never cut.
inline constexpr int kEditPathCells = 4095;

// The field: line i of the text starts (maximum + 1) x i units (bytes or TextCodes, as the mode
// says) after text.
struct EditField {
    void* text = nullptr;
    // Cells a line may hold (1 a half-width, 2 a full-width character): at most kEditMaxCells,
    // except in the file-name modes, whose buffer sets the limit.
    int maximum = 0;
    int width = 0; // visible cells
    int flags = 0;
};

// Services of other modules the editor offers; null members do nothing.
struct LineEditorHooks {
    // F9: the Hanja candidates for the word before position in the text (a working line of
    // kEditLineCodes codes); replaces the word and returns its new end, or -1.
    int (*pickHanjaForWord)(TextCode* text, int position) = nullptr;
    // Ctrl+F9 (by radical) and Ctrl+F10 (by code number): a code to insert, or 0.
    TextCode (*pickHanjaByRadical)() = nullptr;
    TextCode (*inputCodeDlg)() = nullptr;
    // Shift+F10 and Alt+Q in file-name fields: true with the chosen directory in dir.
    bool (*runFileManager)(std::string& dir) = nullptr;
    bool (*runQuickJumpDlg)(std::string& dir) = nullptr;
};

// A module's key reader that takes over the editor's key reading while installed: it gets the
// caret position and the field and returns the key.
using ModuleLineKeyHook = KeyCode (*)(int caretX, int caretY, EditField* field);

struct LineEditorState {
    LineEditorHooks hooks;
    ModuleLineKeyHook moduleKeyHook = nullptr;
};

// One per program: one line is edited at a time on the one screen, with the hooks the dialogs install.
extern LineEditorState g_lineEditor;

void resetLineEditor();

// Edits the field at (x, y), the first line's top; helpTopic -1 pushes none. Returns the key that
// ended the editing (13 Enter, 27 Esc, or a command key some callers handle); the caller's text
// is updated unless it is 27. Display-only fields return 0.
KeyCode editLine(EditField& field, int x, int y, int helpTopic);

// A one-line prompt titled by the prompt text in a small box (x = y = 0: centred) over a field of
// width cells; mode is the field's flags (a mode, and kEditHidden for passwords).
KeyCode promptInput(const char* prompt, int mode, int width, void* buffer, int x, int y, int helpTopic);
// The same prompt for a file name (mode kEditFileWrite, kEditFileOpen or kEditDir) over a field of
// `width` visible cells that holds up to kEditPathCells bytes, or the whole given name when it is
// longer. The name is replaced unless the prompt ends with Esc.
KeyCode promptFileName(const char* prompt, int mode, int width, std::string& name, int x, int y, int helpTopic);

} // namespace qel
