// What printing and drawing ask of the interface, which is built above them and which app/'s wiring
// fills in at start-up: the keys that stop a job or a drawing, the picture-file set-up, the
// preview, and the editor's switching between the documents of a chain. Their messages go to the
// engines' one message box (showMsgBox). An unset dialog or question reports that the command is
// not available and answers as a user who pressed Esc would; without a keyboard the stop key read
// is Esc and nothing waits; without a screen no progress or redraw is shown.
#pragma once

#include "gfx/key_code.h"

#include <string>
#include <string_view>

namespace qel {

// How the preview ended.
enum PreviewExit : int {
    kPreviewClosed = 0,   // Esc, or a key that leaves a chained preview
    kPreviewNextFile = 1, // went past the last page onto the chained file
    kPreviewAtPage = 2,   // left at the shown page (cursor moved, error 197 set)
};

struct PrintUiHooks {
    // The next key, with F1 and Ctrl+F1 given to the caller instead of opening help.
    KeyCode (*readKey)() = nullptr;
    // Pushes a key back so that the next read takes it.
    void (*unreadKey)(KeyCode key) = nullptr;
    // Whether any input waits: a key, a pushed-back or replayed one, a queued mouse event.
    bool (*inputPending)() = nullptr;
    // The progress field at the left of the status line, while the pages go out.
    void (*showProgress)() = nullptr;
    // The picture-file set-up: format, resolution and file name; true when a format and a name
    // were chosen.
    bool (*setUpPicOut)() = nullptr;
    // The name of the file a print to a file goes into; false on Esc or an empty name.
    bool (*askPrintFileName)(std::string& name) = nullptr;
    // The preview of the current document from the page holding the cursor.
    PreviewExit (*runPreview)(bool hasNextFile) = nullptr;
    // Whether the current document may be left: true when it is saved or the user chose.
    bool (*confirmLeaveDoc)() = nullptr;
    // Opens a named document into the current window; true when it opened.
    bool (*openDoc)(const char* name) = nullptr;
    // Draws the whole editing screen afresh.
    void (*redrawScreen)() = nullptr;
    // Writes a fax setting of the window settings ("faxcmd", "faxphone", "faxetc") back to their
    // file at once; false when the file could not be written.
    bool (*keepFaxSetting)(std::string_view key, std::string_view value) = nullptr;
};

// One per program: printing asks the one user interface through the hooks app/ wires in.
extern PrintUiHooks g_printUiHooks;
void resetPrintUiHooks();

// Esc when no reader is installed.
KeyCode readPrintKey();
void unreadPrintKey(KeyCode key);
// False when no hook is installed.
bool isPrintInputPending();
// The engines' message box, closing on any key; answers the closing key.
KeyCode showPrintMessage(const char* text, int helpTopic);
void showPrintProgress();
// False when no dialog is installed.
bool askPicOutSetup();
// False when no question is installed: no job.
bool askPrintFileName(std::string& name);
// Closed when no preview is installed.
PreviewExit runPrintPreview(bool hasNextFile);
// False when no question is installed: the document stays.
bool confirmLeavePrintDoc();
// False when no editor is installed.
bool openPrintDoc(const char* name);
void redrawPrintScreen();
// True when no keeper is installed: the setting then lasts as long as the program.
bool keepPrintFaxSetting(std::string_view key, std::string_view value);

} // namespace qel
