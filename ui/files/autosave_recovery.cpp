#include "ui/files/autosave_recovery.h"

#include "base/error_state.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/johab_literal.h"
#include "base/path_text.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/error_report.h"
#include "core/bridge/status_line_hooks.h"
#include "core/doc_slot.h"
#include "core/para_list.h"
#include "storage/config.h"
#include "storage/doc_format.h"
#include "storage/doc_load.h"
#include "storage/doc_writer.h"
#include "storage/file_history.h"
#include "ui/files/doc_commands.h"
#include "ui/input/key_input.h"
#include "ui/toolkit/message_box.h"

#include <algorithm>
#include <vector>

namespace qel {

using namespace literals;

namespace {

bool curDocModified() {
    return curDocSlot().modified == kDocModified;
}

// Whether the auto-saved copy of `name` is newer than the file (or the only one there is).
bool copyIsNewer(const std::string& name) {
    return compareFileTimes(getAsvName(name), name) == 1;
}

// The window that took a copy back stands for the document's file: it keeps the kind of file that
// is, as opening it finds it without asking, so that a save writes the document as it was (a text
// as text in its code set). A document without a file, or one that cannot be read, counts as a
// document of this program.
void takeKindOfFile(const std::string& name) {
    const int cause = g_errorState.code;
    DocFileKind kind;
    bool native = true;
    OpenAsInfo info;
    if (fileExists(name) && recogniseDocFile(name.c_str(), native, info) && !native) {
        if (info.kind >= kOpenAsTextLines && info.kind <= kOpenAsEnglish) {
            kind = DocFileKind{kDocKindText, info.codeSet, false};
        } else if (info.tag) {
            curDocSlot().foreignExt = std::string(".") + info.tag;
            kind.kind = kDocKindConverted;
        }
    }
    curDocFileKind() = kind;
    g_errorState.code = cause;
}

// "자동저장된 <name>를 읽을까요?", the name shortened so that the whole question fits on the screen.
std::string recoveryQuestion(const std::string& name) {
    const std::string head = "자동저장된 "_jh;
    const std::string tail = "를 읽을까요?"_jh;
    const int room = yesNoQuestionRoom() - static_cast<int>(head.size() + tail.size());
    return head + fitNameToQuestion(getFileNameExt(name, false), static_cast<std::size_t>(std::max(room, 0))) + tail;
}

} // namespace

void installAutoSaveHooks() {
    KeyInputState& k = g_keyInput;
    k.hooks.docModified = curDocModified;
    k.hooks.autoSaveDoc = autoSaveDoc;
    applyAutoSaveTimes();
}

void applyAutoSaveTimes() {
    KeyInputState& k = g_keyInput;
    k.options.autoSaveIdleSeconds = g_config.get(cfg::kAutoSaveIdleSeconds);
    k.options.autoSaveMinutes = g_config.get(cfg::kAutoSaveMinutes);
    k.idleSeconds = 0;
    k.minuteCounter = 0;
}

bool recoverDocFile(const std::string& name) {
    if (!copyIsNewer(name))
        return loadDocDirect(name.c_str(), kLoadOpen);
    const std::string asv = getAsvName(name);
    if (!newEmptyDoc())
        return false;
    if (loadDocFile(asv.c_str(), kLoadRecover) != 1) {
        setErrorFileName(asv.c_str());
        return false;
    }
    curDocSlot().fileName = name;
    takeKindOfFile(name);
    return true;
}

bool offerAutosaveRecovery() {
    // The names first: an answer may take an entry out of the list.
    const std::vector<std::string> names = autoSavedFileNames();
    int restored = 0;
    int firstWin = 0;
    for (const std::string& name : names) {
        // Each window holds one document taken back; the other copies wait for the next start, and
        // so does a second copy of the file the first window took back (under another name), which
        // would give the file two unsaved texts.
        if (restored == 2)
            break;
        if (restored == 1 && windowHoldsDoc(firstWin, name))
            continue;
        const int answer = askYesNoHook(recoveryQuestion(name), 0);
        if (answer < 0)
            continue;
        if (answer == 1) {
            markHistoryEntry(name, kHistoryClosed);
            continue;
        }
        // The second document goes into a window of its own, the screen split as the window menu
        // splits it, so that it is drawn and takes keys. A window left empty by a copy that could
        // not be read takes the next one.
        if (restored == 1 && g_docWindows.winCount < 2 && !splitDocScreen())
            break;
        const bool fromCopy = copyIsNewer(name);
        if (!recoverDocFile(name)) {
            // Before the next question, which is about another document.
            reportError();
            continue;
        }
        setDocModified(kDocModified);
        redrawStatusLine();
        // A document taken back from its copy keeps the copy on offer until it is saved or closed:
        // the copy is still all there is of the changes.
        if (!fromCopy)
            markHistoryEntry(name, kHistoryClosed);
        firstWin = restored == 0 ? g_docWindows.curWin : firstWin;
        ++restored;
    }
    // Both windows are drawn, each with its document.
    if (g_docWindows.winCount == 2)
        refreshDocView();
    saveFileHistory();
    return restored > 0;
}

} // namespace qel
