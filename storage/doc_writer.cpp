#include "storage/doc_writer.h"

#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/johab_literal.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/office_services.h"
#include "storage/config.h"
#include "storage/doc_encoder.h"
#include "storage/doc_file_ui.h"
#include "storage/doc_format.h"
#include "storage/doc_password.h"
#include "storage/doc_stream.h"
#include "storage/file_history.h"
#include "storage/file_names.h"
#include "storage/typed_file.h"

namespace qel {

using namespace literals;

namespace {

// The copy's usual name: the document's with the extension ".asv".
std::string asvByExt(const std::string& name) {
    std::string asv;
    changeFileExt(name, asv, nullptr, ".asv");
    return asv;
}

// The copy's name when the usual one is another document's (doc.qel and doc.txt side by side):
// the whole name with ".asv" after it.
std::string asvAfterName(const std::string& name) {
    std::string asv = name + ".asv";
    if (asv == asvByExt(name))
        asv = name + "_.asv";
    return asv;
}

// The copy a document whose copy waits to be offered back has, as its name and the disk tell.
std::string waitingCopyOf(const std::string& name) {
    const std::string after = asvAfterName(name);
    return fileExists(after) ? after : asvByExt(name);
}

// Whether `copy` holds the waiting copy of a document other than `owner`.
bool isAnotherDocsCopy(const std::string& copy, const std::string& owner) {
    for (const std::string& other : autoSavedFileNames())
        if (other != owner && waitingCopyOf(other) == copy)
            return true;
    return false;
}

} // namespace

std::string getAsvName(const std::string& name) {
    const std::string byExt = asvByExt(name);
    if (byExt == name)
        return byExt;
    // A copy once put under the second name stays there until the document is saved, so the
    // next start finds it where it was written.
    const std::string after = asvAfterName(name);
    if (fileExists(after) && !isAnotherDocsCopy(after, name))
        return after;
    return isAnotherDocsCopy(byExt, name) ? after : byExt;
}

bool removeAsvCopy(const char* name) {
    const std::string asv = getAsvName(name);
    if (asv == name || !fileExists(asv))
        return false;
    const int cause = g_errorState.code;
    const bool removed = removeFile(asv) == 0;
    g_errorState.code = cause;
    g_fileSysState.fileListChanged = true;
    return removed;
}

namespace {

// A document saved under a new name (an untitled one given its name) leaves no copy under its
// former name to be offered back, unless the other window holds that name too.
void forgetFormerCopy(const std::string& former, const std::string& saved) {
    if (former.empty() || former == saved || docWinFileName(1 - g_docWindows.curWin) == former)
        return;
    removeAsvCopy(former.c_str());
    markHistoryEntry(former, kHistoryClosed);
}

std::string withExt(const std::string& name, const std::string& ext) {
    std::string out;
    changeFileExt(name, out, nullptr, ext);
    if (out == name)
        out += ext;
    return out;
}

} // namespace

int saveDocFile(const char* name, int mode, int kind, bool askOverwrite, bool secondCopy) {
    const bool autoSave = mode & kSaveAutoFlag;
    mode &= kSaveModeMask;
    // Plain text has its own writer.
    if (mode == kSaveText || mode > kSaveText || !name || !*name)
        return setError(kErrBadFileName), 0;
    resetDocFileState();
    g_docFile.version = mode == kSaveV210 ? kDocV210 : mode == kSaveV200 ? kDocV200 : kDocV300;
    if (mode == kSaveV210)
        kind = kFileKindDocV210;
    else if (mode == kSaveV200)
        kind = kFileKindDocV200;
    DocSlot& slot = curDocSlot();
    const std::string target = name;

    // The extension of the backup the old file becomes; empty for none.
    std::string backupExt;
    if (!secondCopy && !autoSave) {
        if (mode > kSaveV200 || target != slot.fileName.data() || slot.foreignExt.empty()) {
            if (g_config.get(cfg::kBackup) != 0)
                backupExt = mode == kSaveStyles ? ".stb" : ".bak";
        } else {
            backupExt = withExt(target, slot.foreignExt) == target ? ".bak" : slot.foreignExt;
        }
    }
    const std::string temp = replacementNameOf(target);
    const std::string asv = getAsvName(target);
    const std::string final = autoSave ? asv : target;

    g_errorState.code = kErrNone;
    // The auto-save copy is a temporary of the program's own, whoever may read the document.
    if ((autoSave ? createPrivateOutFile(final, temp) : createOutFile(final, temp, askOverwrite, target)) < 0)
        return 0;
    showDocFileStatus(" 저장하기... "_jh);
    if (!writeDocBody(mode, kind, target.c_str()) && g_errorState.code == kErrNone)
        setError(kErrDiskFull);
    // The backup goes beside the file the save replaces, which a symbolic link may name elsewhere.
    const std::string backup = backupExt.empty() ? std::string() : withExt(outFileTarget(), backupExt);
    const bool committed = commitOutFile(temp, final, backup);
    if (!committed && g_errorState.code == kErrNone)
        setError(kErrDiskFull);
    endDocCipher();
    resetDocFileState();
    showDocFileStatus(nullptr);
    if (!committed)
        return 0;
    if (autoSave) {
        setDocModified(kDocAutoSaved);
        noteAutoSavedCopy(target);
        return 1;
    }
    if (mode != kSaveStyles && !secondCopy) {
        std::string full = target;
        makeFullPath(full);
        addToHistory(full, kHistoryClosed);
    }
    if (mode == kSaveDoc) {
        slot.foreignExt.clear();
        setDocModified(kDocSaved);
        if (!secondCopy) {
            // Only now: until the document is safely on disk its auto-save copy may be the newest.
            removeAsvCopy(name);
            markHistoryEntry(target, kHistoryClosed);
            forgetFormerCopy(slot.fileName, target);
            std::string full = target;
            makeFullPath(full);
            queueDocForIndex(full.c_str());
        }
    }
    return 1;
}

void autoSaveDoc() {
    DocSlot& slot = curDocSlot();
    if (!slot.fileName[0])
        return;
    showDocFileStatus(" ASV 저장하기... "_jh);
    if (saveDocFile(slot.fileName.data(), kSaveDoc | kSaveAutoFlag, kFileKindDocV300, false, false))
        saveFileHistory();
    g_errorState.code = kErrNone;
    showDocFileStatus(nullptr);
}

void autoSaveChangedDocs() {
    DocWindows& windows = g_docWindows;
    if (curDocSlot().modified == kDocModified)
        autoSaveDoc();
    const int other = 1 - windows.curWin;
    if (windows.winCount < 2 || windows.slots[static_cast<std::size_t>(other)].modified != kDocModified)
        return;
    // The other window's document is written as that window holds it.
    withDocWindow(other, autoSaveDoc);
}

} // namespace qel
