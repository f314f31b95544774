/*
 * Turns calls in a module's plain C terms into calls of the program's own input, toolkit, file
 * dialog, cursor and view functions. Many functions only reorder arguments, but the list and the
 * file dialog copy the module's buffers into program types first and copy the results back after
 * the dialog ends. The default extension is changed only while a guard lives, and the key hook
 * goes through a file-level pointer. Line and page jumps walk the open text's paragraph ring and
 * page table, and leave the cursor alone when the target is not found.
 */
#include "ui/services/module_adapters.h"

#include "base/error_state.h"
#include "base/file_system.h"
#include "base/johab_literal.h"
#include "core/bridge/error_report.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/edit_state.h"
#include "core/page_records.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_node.h"
#include "render/fonts/glyph_cache.h"
#include "render/print/idle_poll.h"
#include "render/view_services.h"
#include "storage/file_names.h"
#include "ui/files/file_dialog.h"
#include "ui/help/help_topics.h"
#include "ui/help/help_viewer.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace qel {

using namespace literals;

namespace {

// Held at file level because the wrapper put into g_keyInput captures nothing and reads the
// module's function from here at each call.
int (*g_moduleKeyPending)() = nullptr;

// Sets the file dialog's default extension for the life of the guard (a null ext keeps it).
class DefaultExtGuard {
public:
    // The old extension is copied before it is overwritten. It is saved for a null ext too, so a
    // change made during the dialog is also undone.
    explicit DefaultExtGuard(const char* ext) : m_saved(g_fileNameState.dlgDefaultExt) {
        if (ext)
            g_fileNameState.dlgDefaultExt = ext;
    }
    // Runs on each way out of the scope, so an early return in svcFileDlg also puts the extension
    // back.
    ~DefaultExtGuard() { g_fileNameState.dlgDefaultExt = std::move(m_saved); }
    // A copy would restore the extension a second time, at the wrong moment, so copying is ruled
    // out.
    DefaultExtGuard(const DefaultExtGuard&) = delete;
    DefaultExtGuard& operator=(const DefaultExtGuard&) = delete;

private:
    std::string m_saved;
};

// Copies the fields a plain menu shares with a list. The check marks, special keys, scroll row and
// empty text belong to GridDlgDesc and are carried over by svcRunListDlg itself.
void toMenuDesc(const ModuleMenuDesc& in, MenuDesc& out) {
    out.title = in.title;
    out.helpLine = in.helpLine;
    out.items = in.items;
    out.current = in.current;
    out.columns = in.columns;
    out.rows = in.rows;
    out.x = in.x;
    out.y = in.y;
    out.itemWidth = in.itemWidth;
    out.stride = in.stride;
    out.last = in.last;
    out.textKind = in.textKind;
    out.hotKeys = in.hotKeys;
    out.flags = in.flags;
    out.helpTopic = in.helpTopic;
}

// The reverse of toMenuDesc; a field added to one has to be added to the other, or a module's
// value is lost on the round trip.
void fromMenuDesc(const MenuDesc& in, ModuleMenuDesc& out) {
    out.title = in.title;
    out.helpLine = in.helpLine;
    out.items = in.items;
    out.current = in.current;
    out.columns = in.columns;
    out.rows = in.rows;
    out.x = in.x;
    out.y = in.y;
    // The packed form has one signed byte here, so only widths from -128 to 127 come back
    // unchanged.
    out.itemWidth = static_cast<int8_t>(in.itemWidth);
    out.stride = static_cast<int8_t>(in.stride);
    out.last = in.last;
    out.textKind = in.textKind;
    out.hotKeys = in.hotKeys;
    out.flags = in.flags;
    out.helpTopic = in.helpTopic;
}

// The description is copied in and out byte by byte: a module's buffer need not be aligned.
ModuleMenuDesc readDesc(const uint8_t* bytes) {
    ModuleMenuDesc desc;
    std::memcpy(&desc, bytes, sizeof desc);
    return desc;
}

// Cuts the name to 79 bytes and ends it with a zero byte, so out must have room for
// kModuleNameSize bytes. svcFileDlg checks the length beforehand, so there nothing is cut.
void copyName(char* out, const std::string& name) {
    const std::size_t n = std::min(name.size(), static_cast<std::size_t>(kModuleNameSize - 1));
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
}

} // namespace

int svcKeyPending() {
    return isKeyPending() ? 1 : 0;
}

int svcWaitKey() {
    return getKey(0, 0, 'P');
}

// One entry point serves both commands and key reading: kinds 90 to 94 act at once or answer a
// value without waiting, and kinds outside 90 to 127 go on to getInputKey with n and a unchanged.
int svcInputKey(int n, int a, int kind) {
    switch (kind) {
    case kModuleSetKeyboard:
        setCurrentKeyboard(keyboardSlot(n >= 0 && n <= 2 ? n : 0));
        return 0;
    case kModuleGetInputState:
        return g_keyInput.compState;
    case kModuleNoKey:
        return -1;
    case kModuleSetError:
        return setError(n);
    case kModuleSetInputState:
        g_keyInput.compState = n;
        return 0;
    default:
        // Only 95 to 127 get here as reserved; a kind below 90 or above 127 reads a key.
        if (kind > kModuleSetInputState && kind <= kModuleLastReserved)
            return 0;
        return getInputKey(n, a, kind);
    }
}

void svcSetErrorText(const char* text) {
    std::array<char, kErrorTextSize>& slot = g_errorState.customText;
    // Clearing the whole slot first guarantees the terminator, since strncpy writes none when the
    // text fills its limit. A null text therefore leaves an empty message.
    slot.fill('\0');
    if (text)
        std::strncpy(slot.data(), text, slot.size() - 1);
}

int svcInputArrived() {
    return pollIdleInput(false, 0) == 0 ? 1 : 0;
}

void svcSetKeyPendingHook(int (*hook)()) {
    // The pointer is set before the wrapper is installed, so the wrapper finds the new hook from
    // its first call.
    g_moduleKeyPending = hook;
    if (hook)
        g_keyInput.hooks.moduleKeyPending = [] { return g_moduleKeyPending && g_moduleKeyPending() != 0; };
    else
        g_keyInput.hooks.moduleKeyPending = nullptr;
}

void svcSetLineEditHook(KeyCode (*hook)(int caretX, int caretY, EditField* field)) {
    g_lineEditor.moduleKeyHook = hook;
}

int svcEditLine(void* text, int max, int mode, int x, int y) {
    // Passes max twice, as the length limit and as the field's width; svcEditLineW lets the two
    // differ.
    EditField field{text, max, max, mode};
    return editLine(field, x, y, -1);
}

int svcEditLineW(void* text, int max, int width, int mode, int x, int y) {
    EditField field{text, max, width, mode};
    return editLine(field, x, y, -1);
}

int svcPrompt(const char* title, void* buffer, int width, int mode, int x, int y) {
    return promptInput(title, mode, width, buffer, x, y, -1);
}

int svcPromptExt(const char* title, void* buffer, int width, int mode, int x, int y, const char* ext) {
    DefaultExtGuard guard(ext);
    return promptInput(title, mode, width, buffer, x, y, -1);
}

void svcDrawStr(int x, int right, int top, int attr, const void* text, int flags) {
    drawStrAt(x, right, top, attr, text, flags);
}

void svcDrawChar(int x, int y, int attr, int code) {
    drawUiChar(code, attr, x, y);
}

int svcOpenPopup(int x1, int y1, int x2, int y2) {
    return openPopup(x1, y1, x2, y2);
}

void svcCloseBox() {
    closePopup();
}

void svcClosePopup() {
    closePopup();
}

// Works on a local menu and writes nothing back, so the module's description stays as it was;
// svcRunListDlg does return its changes.
int svcOpenMenuBox(uint8_t* description) {
    if (!description)
        return 0;
    MenuDesc menu;
    toMenuDesc(readDesc(description), menu);
    return openMenuBox(menu);
}

// Unpacks the description, runs the list and packs the result back, so the module finds the new
// current item and scroll row in its own buffer. A null description answers -1.
int svcRunListDlg(uint8_t* description) {
    if (!description)
        return -1;
    ModuleMenuDesc desc = readDesc(description);
    GridDlgDesc list;
    toMenuDesc(desc, list);
    list.checkMarks = desc.checkMarks;
    list.specialKeys = desc.specialKeys;
    list.scrollRow = desc.scrollRow;
    list.emptyText = desc.emptyText;
    const int index = runListDlg(list);
    fromMenuDesc(list, desc);
    desc.checkMarks = list.checkMarks;
    desc.specialKeys = list.specialKeys;
    desc.scrollRow = list.scrollRow;
    desc.emptyText = list.emptyText;
    // Writes back sizeof desc bytes, so the module's buffer must be writable over its full size,
    // not just readable.
    std::memcpy(description, &desc, sizeof desc);
    return index;
}

int svcFileDlg(int x, int y, const char* prompt, char* name, char* pattern, int rescan, const char* ext) {
    if (!name || !pattern)
        return kFileDlgCancelled;
    DefaultExtGuard guard(ext);
    // Assigned rather than only raised: a rescan of 0 also clears a change flag that was already
    // set.
    g_fileSysState.fileListChanged = rescan != 0;
    // strnlen stops after 79 bytes, so a buffer without a terminator is not read past its end.
    std::string nameText(name, strnlen(name, kModuleNameSize - 1));
    std::string patternText(pattern, strnlen(pattern, kModuleNameSize - 1));
    const int result = runFileDlg(x, y, prompt, nameText, patternText, false, -1);
    // The module's buffers hold kModuleNameSize - 1 bytes: a chosen path cut to them would name
    // another file, so a longer one is refused and the module's name stays as it gave it.
    if (result != kFileDlgCancelled && nameText.size() >= static_cast<std::size_t>(kModuleNameSize)) {
        setCustomError("파일의 경로가 너무 깁니다. 79자 안의 경로를 쓰십시오."_jh);
        reportError();
        return kFileDlgCancelled;
    }
    // After Esc a name or pattern too long for its buffer is left as the module gave it.
    if (nameText.size() < static_cast<std::size_t>(kModuleNameSize))
        copyName(name, nameText);
    // The pattern is tested on its own: a name of 85 bytes after Esc stays as it was, while a
    // pattern of 5 bytes is still copied back.
    if (patternText.size() < static_cast<std::size_t>(kModuleNameSize))
        copyName(pattern, patternText);
    return result;
}

// Takes each paragraph's line count off the remainder until the line falls inside one. With
// paragraphs of 3, 2 and 4 lines, n = 5 starts with left = 4, has 1 after the first, and stops at
// line record 1 of the second.
void svcGotoLine(int n) {
    ParaNode* head = g_editState.curText;
    if (!head || n < 1)
        return;
    int left = n - 1;
    ParaNode* para = head;
    // The paragraphs form a ring, so the test comes after the step: head is both the start and the
    // end mark. Coming round to it means the text has too few lines, and the cursor stays.
    do {
        if (left < para->lineCount) {
            setCursor(para, getLineRec(para, left)->start);
            return;
        }
        left -= para->lineCount;
        para = para->next;
    } while (para != head);
}

void svcGotoPage(int page) {
    EditState& edit = g_editState;
    if (!edit.curText)
        return;
    const PageRec* pages = getPageTable();
    // pagesDone is the index of the last page, not a count, which is why a negative value means no
    // pages and the search below includes it.
    const int last = edit.pagination.pagesDone;
    if (!pages || last < 0 || page < pages[0].pageNumber || page > pages[last].pageNumber)
        return;
    if (edit.pagination.pending) {
        paginateUpTo(-1, false);
        // Pagination may have rebuilt the table, so the pointer is fetched again, and the loop
        // reads pagesDone afresh instead of using last.
        pages = getPageTable();
    }
    for (int i = 0; i <= edit.pagination.pagesDone; ++i) {
        if (pages[i].pageNumber == page) {
            gotoPageIdx(i);
            return;
        }
    }
}

void svcInvalidateView(int kind) {
    invalidateView(kind, g_editState.topPara, 0);
}

void setErrorCode(int code) {
    setError(code);
}

int getErrorCode() {
    return g_errorState.code;
}

int fstatFile(int fd, struct stat* info) {
    // A null info answers -1 without calling fstat, so errno is not set in that case.
    return info ? fstat(fd, info) : -1;
}

uint8_t* firstScratchBuffer(std::size_t n) {
    return requestGlyphBuffer(kPrimaryGlyphBuffer, n);
}

uint8_t* secondScratchBuffer(std::size_t n) {
    return requestGlyphBuffer(kSecondaryGlyphBuffer, n);
}

void resetModuleAdapters() {
    // The wrapper left in g_keyInput tests this pointer, so from here on it answers that no key
    // waits.
    g_moduleKeyPending = nullptr;
}

int svcHelpOnTopic(int topic) {
    pushHelpTopic(topic);
    // The key is kept before the topic is popped, so the topic stack is level again whatever
    // closed the viewer.
    const KeyCode key = runHelpViewer(0);
    popHelpTopic();
    return key;
}

} // namespace qel
