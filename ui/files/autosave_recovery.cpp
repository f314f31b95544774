#include "ui/files/autosave_recovery.h"

#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/johab_literal.h"
#include "base/path_parts.h"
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

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qel {

using namespace literals;

namespace {

constexpr std::size_t kQuestionSize = 160;

bool curDocModified() {
    return curDocSlot().modified == kDocModified;
}

// Copies `source` into the replacement temporary of `name` (its name goes to `temp`), with the
// document's permissions and every read, write, the sync and the close checked. False with the
// error code set and nothing left behind.
bool copyBeside(const std::string& source, const std::string& name, std::string& temp) {
    temp = replacementNameOf(name);
    std::string created;
    std::string document;
    if (!normFilePath(temp, created) || !normFilePath(name, document))
        return false;
    const int in = openRegularFile(source);
    if (in < 0)
        return false;
    const int out = createReplacement(created, document);
    if (out < 0) {
        ::close(in);
        return false;
    }
    const FdCopy copy = copyFd(in, out);
    ::close(in);
    if (copy != FdCopy::Done)
        setError(copy == FdCopy::ReadFailed ? kErrDamagedFile : kErrDiskFull);
    const bool copied = finishReplacement(out) && copy == FdCopy::Done;
    if (!copied) {
        if (g_errorState.code == kErrNone)
            setError(kErrDiskFull);
        discardReplacement(created);
    }
    return copied;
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
    const std::string asv = getAsvName(name);
    // A document without a file (an untitled one) has only its copy: that is read, and nothing
    // is written in the document's place until the user saves it.
    if (!fileExists(name) && fileExists(asv)) {
        if (!newEmptyDoc())
            return false;
        if (loadDocFile(asv.c_str(), kLoadRecover) == 1)
            return true;
        setErrorFileName(asv.c_str());
        return false;
    }
    if (compareFileTimes(asv, name) != 1) {
        if (!newEmptyDoc())
            return false;
        return loadDocFile(name.c_str(), kLoadRecover) == 1;
    }
    std::string temp;
    if (!copyBeside(asv, name, temp))
        return false;
    if (!newEmptyDoc() || loadDocFile(temp.c_str(), kLoadRecover) != 1) {
        const int cause = g_errorState.code;
        removeFile(temp);
        g_errorState.code = cause;
        setErrorFileName(asv.c_str());
        return false;
    }
    std::string created;
    std::string document;
    if (!normFilePath(temp, created) || !normFilePath(name, document) || !commitReplacement(created, document)) {
        const int cause = g_errorState.code;
        if (!created.empty())
            discardReplacement(created);
        newEmptyDoc();
        g_errorState.code = cause;
        return false;
    }
    return true;
}

bool offerAutosaveRecovery() {
    // The names first: an answer may take an entry out of the list.
    std::vector<std::string> names;
    for (int i = 0; i < historyFileCount(); ++i)
        if (g_fileHistory.marks[static_cast<std::size_t>(i)] == kHistoryAutoSaved)
            names.push_back(g_fileHistory.names[static_cast<std::size_t>(i)]);
    int restored = 0;
    for (const std::string& name : names) {
        char question[kQuestionSize];
        std::snprintf(question, sizeof question, "자동저장된 %s를 읽을까요?"_jh, getFileNameExt(name, false).c_str());
        const int answer = askYesNoHook(question, 0);
        if (answer < 0)
            continue;
        if (answer == 1) {
            markHistoryEntry(name, kHistoryClosed);
            continue;
        }
        if (restored == 1) {
            g_docWindows.winCount = 2;
            g_docWindows.curWin = 1 - g_docWindows.curWin;
        }
        if (!recoverDocFile(name))
            continue;
        DocSlot& slot = curDocSlot();
        slot.fileName = name;
        curDocFileKind() = DocFileKind{};
        setDocModified(kDocModified);
        redrawStatusLine();
        // A document without a file of its own keeps its copy on offer until it is saved or
        // closed: the copy is still all there is of it.
        if (fileExists(name))
            markHistoryEntry(name, kHistoryClosed);
        ++restored;
    }
    saveFileHistory();
    return restored > 0;
}

} // namespace qel
