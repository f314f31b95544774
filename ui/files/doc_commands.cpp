/*
 * Carries out the open, save, insert, close and style commands on the current document window. An
 * open settles the name, then the questions, then the load; the importers report the kind of file
 * through the note functions into g_docCmdState, from which the window's own kind is filled. Saves
 * go through saveAsCmd, which turns that kind, the settings and the user's answers into a format
 * and a name, while saveDocCmd adds the clean-up and the second copy. Failed steps return false,
 * often with the reason in the shared error state.
 */
#include "ui/files/doc_commands.h"

#include "base/code_conv.h"
#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/johab_literal.h"
#include "base/path_parts.h"
#include "base/text_bytes.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/help_topic_ids.h"
#include "core/bridge/status_line_hooks.h"
#include "core/doc_slot.h"
#include "core/para_list.h"
#include "gfx/key_code.h"
#include "storage/config.h"
#include "storage/doc_format.h"
#include "storage/doc_load.h"
#include "storage/doc_writer.h"
#include "storage/file_history.h"
#include "storage/file_names.h"
#include "storage/ks_text_export.h"
#include "storage/text_export.h"
#include "storage/typed_file.h"
#include "ui/files/choice_menu.h"
#include "ui/files/file_dialog.h"
#include "ui/menus/menu_engine.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace qel {

using namespace literals;

DocCmdState g_docCmdState;

namespace {

constexpr int kFormWidth = 504;
constexpr int kFormLabelX = 8;
constexpr int kFormFieldX = 88;
constexpr int kFormNameCells = 50;
constexpr int kTextNameCells = 50;
constexpr int kRecentNameMax = 34;
constexpr int kRecentNameMin = 20;
constexpr int kRecentRowMax = 60;
// Buffers of the line editor: its longest line and the terminator, with room to spare.
constexpr std::size_t kFieldBufferSize = 256;

// Relies on the three document formats having consecutive numbers, 0 to 2. A format added between
// them would count as native here and in each save decision built on this test.
bool isNativeFormat(int format) {
    return format >= kSaveFmtNative && format <= kSaveFmtV200;
}

// A text is written back with one line per paragraph. The other kinds, converted documents
// included, become this program's own format at their next plain save.
int formatOfKind(const DocFileKind& kind) {
    return kind.kind == kDocKindText ? kSaveFmtInput : kSaveFmtNative;
}

// The byte text of the summary's title line.
std::string summaryTitle(const DocSummary& summary) {
    // The extra zero unit ends a title that fills its whole line. The byte buffer allows two bytes
    // for each unit and one for the terminator.
    std::array<TextCode, kSummaryLineUnits + 1> units{};
    std::copy(summary.lines[kSummaryTitle].begin(), summary.lines[kSummaryTitle].end(), units.begin());
    std::array<char, 2 * kSummaryLineUnits + 1> bytes{};
    wstrToBytes(units.data(), bytes.data(), static_cast<int>(bytes.size()));
    return bytes.data();
}

void setWinFileName(const std::string& name) {
    curDocSlot().fileName = name;
}

std::string withExt(const std::string& name, const char* ext) {
    std::string out;
    changeFileExt(name, out, nullptr, ext);
    return out;
}

// Extensions are given with their dot and compared without regard to case, so "A.BAK" matches
// ".bak".
bool hasAnyExt(const std::string& name, std::initializer_list<const char*> exts) {
    PathParts parts;
    splitPath(name, parts);
    for (const char* ext : exts)
        if (strcasecmp(parts.ext.c_str(), ext) == 0)
            return true;
    return false;
}

// The window count is tested first, so a second window that is not on screen never blocks an open
// or a save. The two windows are numbered 0 and 1, hence 1 - curWin for the other one.
bool isOtherWindowDoc(const std::string& name) {
    return g_docWindows.winCount == 2 && windowHoldsDoc(1 - g_docWindows.curWin, name);
}

// A save refused because the other window's document is that file: it stays the only text of
// its file.
void setOtherWindowError() {
    setCustomError("다른 창에서 편집하고 있는 파일입니다."_jh);
}

// Opens `chosen` (or, with isNew, starts a new document of that name) in the current window.
// Whatever the file needs is asked first, and the window's document goes only when the new one
// is read: a refused, cancelled or failed open leaves the window as it was. A document the other
// window holds is edited there: the open goes to that window, so that a file never has two
// unsaved texts (and two auto-save copies) at once.
bool openInWindow(const std::string& chosen, bool isNew, int loadFlags, bool toHoldingWindow) {
    // This comes before the questions: the current window's document stays where it is, so its
    // changes need not be asked about.
    if (toHoldingWindow && isOtherWindowDoc(chosen)) {
        goOtherDocWindow();
        return true;
    }
    DocOpenAnswers answers;
    const WipedOnExit wipePassword(answers.password);
    const WipedOnExit wipeOlderPassword(answers.openAs.password);
    if (!isNew && !askDocOpen(chosen.c_str(), answers))
        return false;
    if (!confirmSaveDoc())
        return false;
    // Both notes are cleared just before the load, because the importers only ever set them. A
    // value left from an earlier text import would otherwise give a native document the text kind,
    // and its next plain save would write text.
    g_docCmdState.loadedKind = DocFileKind{};
    g_docCmdState.loadedUntitled = false;
    if (isNew) {
        if (!newEmptyDoc())
            return false;
    } else {
        // The emptying function is handed to the loader instead of being called here as
        // loadDocDirect does, so the old document is still in place when the load begins.
        answers.makeRoom = newEmptyDoc;
        if (!loadAnsweredDocFile(chosen.c_str(), kLoadOpen | loadFlags, answers))
            return false;
    }
    std::string full = chosen;
    makeFullPath(full);
    // An auto-saved copy or an untitled import gets an untitled name. isNonameName then makes a
    // later plain save ask for a name, outside mail mode, instead of writing to the file that was
    // read.
    if (hasAnyExt(chosen, {".asv"}) || g_docCmdState.loadedUntitled)
        full = makeNonameName();
    setWinFileName(full);
    DocFileKind kind = g_docCmdState.loadedKind;
    // A load that noted no kind but left a foreign extension in the slot came through a converter.
    if (kind.kind == kDocKindNative && !curDocSlot().foreignExt.empty())
        kind.kind = kDocKindConverted;
    curDocFileKind() = kind;
    redrawStatusLine();
    setDocModified(kDocSaved);
    saveFileHistory();
    return true;
}

// Looks for the file under up to three spellings before falling back to the dialog. With
// caseVariants, "docs/Memo.qel" is tried as "docs/MEMO.QEL", then as typed, then as
// "docs/memo.qel", and the first that exists wins. Without it the three strings are equal, so only
// the given name counts.
bool openDocWith(const char* name, bool caseVariants, int loadFlags, bool toHoldingWindow) {
    std::string chosen;
    if (name && *name) {
        std::string given = name;
        std::string lower = given;
        std::string upper = given;
        if (caseVariants) {
            // Only the name itself varies: the directories are named as given.
            PathParts parts;
            splitPathRaw(given, parts);
            std::string lowerName = parts.name + parts.ext;
            std::string upperName = lowerName;
            lowerFileName(lowerName);
            upperFileName(upperName);
            lower = parts.dir + lowerName;
            upper = parts.dir + upperName;
        }
        if (fileExists(upper))
            chosen = upper;
        else if (fileExists(given))
            chosen = given;
        else if (fileExists(lower))
            chosen = lower;
    }
    bool isNew = false;
    if (chosen.empty()) {
        g_errorState.code = kErrNone;
        const int result = selectDocFile("읽을 파일이름은?"_jh, name, chosen);
        if (result == kFileDlgCancelled)
            return false;
        // The dialog may also answer with a name that has no file yet; openInWindow then starts an
        // empty document under it instead of loading.
        isNew = result == kFileDlgNewName;
    }
    return openInWindow(chosen, isNew, loadFlags, toHoldingWindow);
}

// Asks the name of a text save; false on Esc.
bool askTextSaveName(std::string& name, int& codeSet) {
    // The code set is asked before the name because it decides the extension offered: the two-byte
    // code proposes ".2b". The choice is read back from the shared converter state, where
    // pickExtCode put it. After Esc at the name prompt, codeSet and name may already have changed,
    // so the caller must drop them.
    if (!pickExtCode(codeSet))
        return false;
    codeSet = g_codeConvState.extCodeKind;
    if (codeSet == kExtCodeTwoByte)
        name = withExt(name, ".2b");
    const std::string keptDir = g_curDirState.curDirStr;
    std::string answer = name;
    const int key =
        promptFileName("어떤 이름으로 저장할까요?"_jh, kEditFileWrite, kTextNameCells, answer, 0, 0,
                       codeSet == kExtCodeTwoByte ? help_topic::kTwoByteFileName : help_topic::kTextFileName);
    // The directory is put back before the key is looked at, so Esc restores it too.
    if (!keptDir.empty())
        setCurDir("", keptDir);
    if (key == 27)
        return false;
    name = answer;
    return true;
}

// Whether a save may write the characters its code cannot hold as the stand-in: the question names
// the code, says how many there are and what they become; it starts on "no", and "no" or Esc write
// nothing. The KS-code export and the text saves ask it only when there are such characters.
bool confirmStandIns(const char* codeName, int count) {
    const uint16_t standIn = intToJohab(kKsStandIn);
    const std::string question = std::string(codeName) + " 코드에 없는 글자 "_jh + std::to_string(count) + "개를 "_jh +
                                 static_cast<char>(standIn >> 8) + static_cast<char>(standIn & 0xFF) +
                                 "로 바꿔 저장할까요?"_jh;
    return askYesNo(question.c_str(), 1) == 0;
}

bool confirmKsStandIns(int count) {
    return confirmStandIns("KS", count);
}

// The question of a text save in `codeSet`.
KsStandInConfirm textStandInQuestion(int codeSet) {
    return [codeSet](int count) { return confirmStandIns(codeSet == kExtCodeKs ? "KS" : "조합형"_jh, count); };
}

// The KS-code text export under a name the user confirms; the window's document and name stay as
// they are.
bool saveKsText(std::string name, SaveRecord* out) {
    // Works on its own copy of the name, so the ".kwp" extension never reaches the window. Each
    // refusal before the export sets an error code, which the caller can report.
    name = withExt(name, ".kwp");
    const std::string keptDir = g_curDirState.curDirStr;
    const int key = promptFileName("어떤 이름으로 저장할까요?"_jh, kEditFileWrite, kTextNameCells, name, 0, 0,
                                   help_topic::kTextFileName);
    if (!keptDir.empty())
        setCurDir("", keptDir);
    if (key == 27)
        return setError(kErrCancelled), false;
    if (name.empty())
        return setError(kErrBadFileName), false;
    makeFullPath(name);
    if (isOtherWindowDoc(name))
        return setOtherWindowError(), false;
    // A result that is not negative still counts as a failure when an error code is set.
    if (exportKsText(name.c_str(), curDocSlot().pageSetup, true, confirmKsStandIns) < 0 ||
        g_errorState.code != kErrNone)
        return false;
    // The record carries a non-native format, which keeps saveDocCmd from turning the window's
    // kind to native or writing a second copy.
    if (out)
        *out = SaveRecord{kSaveFmtKs, kExtCodeKs};
    g_fileSysState.fileListChanged = true;
    return true;
}

// The history list box; the chosen entry or -1.
int chooseRecentEntry() {
    const FileHistory& h = g_fileHistory;
    std::vector<std::string> names(static_cast<std::size_t>(h.count));
    std::size_t nameWidth = kRecentNameMin;
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = shortenPath(h.names[i], kRecentNameMax + 1);
        nameWidth = std::max(nameWidth, names[i].size());
    }
    std::size_t titleWidth = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        titleWidth = std::max(titleWidth, h.titles[i].size());
    const std::size_t rowWidth = std::min<std::size_t>(nameWidth + 1 + titleWidth, kRecentRowMax);
    const std::size_t stride = rowWidth + 1;
    std::vector<char> rows(stride * names.size() + 1, 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string row = names[i];
        row.resize(nameWidth + 1, ' ');
        row += h.titles[i];
        std::memcpy(rows.data() + i * stride, row.data(), std::min(row.size(), rowWidth));
    }
    // The highlight starts on the first file that neither window holds, as reopening one already
    // on screen would gain nothing.
    int first = 0;
    while (first < historyFileCount() && (h.names[static_cast<std::size_t>(first)] == docWinFileName(0) ||
                                          h.names[static_cast<std::size_t>(first)] == docWinFileName(1)))
        ++first;
    MenuDesc desc;
    desc.items = rows.data();
    desc.current = static_cast<int16_t>(first);
    desc.rows = static_cast<uint8_t>(names.size());
    desc.itemWidth = static_cast<int32_t>(rowWidth);
    desc.stride = static_cast<int32_t>(stride);
    desc.last = static_cast<int16_t>(names.size() - 1);
    desc.flags = kMenuOwnBox;
    desc.helpTopic = help_topic::kDocFileDialog;
    const int chosen = runMenu(desc);
    return chosen >= 0 ? chosen : -1;
}

} // namespace

// A window without a name matches nothing. The path text is compared first, which also settles
// names that have no file yet; isSameFile is asked only when the texts differ.
bool windowHoldsDoc(int win, const std::string& name) {
    const std::string held = docWinFileName(win);
    std::string full = name;
    makeFullPath(full);
    return !held.empty() && (full == held || isSameFile(full, held));
}

// Besides the file kinds, this ends mail mode and puts the style pattern back to "*.sty".
void resetDocCmdState() {
    g_docCmdState = DocCmdState{};
}

// An index other than 1 falls to the first entry, so the array is never overrun. The reference
// belongs to the window that was current at the call; fetch it again after a window switch.
DocFileKind& curDocFileKind() {
    return g_docCmdState.winKinds[static_cast<std::size_t>(g_docWindows.curWin == 1 ? 1 : 0)];
}

bool openDocCmd(const char* name) {
    return openDocWith(name, true, 0, true);
}

bool openDocNamed(const char* name) {
    return openDocWith(name, false, kLoadNoReadOnlyNotice, false);
}

bool openDocByLink(const char* name) {
    return openDocWith(name, false, kLoadNoReadOnlyNotice, true);
}

// The window is emptied before the load, so after a failed load the former document does not come
// back. Callers must have dealt with its changes beforehand.
bool loadDocDirect(const char* name, int mode) {
    if (!newEmptyDoc())
        return false;
    g_docCmdState.loadedKind = DocFileKind{};
    g_docCmdState.loadedUntitled = false;
    if (!loadDocFile(name, mode))
        return false;
    std::string full = name;
    makeFullPath(full);
    if (g_docCmdState.loadedUntitled)
        full = makeNonameName();
    setWinFileName(full);
    curDocFileKind() = g_docCmdState.loadedKind;
    redrawStatusLine();
    setDocModified(kDocSaved);
    return true;
}

bool openRecentFileCmd(bool byAltF3) {
    const int chosen = byAltF3 ? chooseRecentEntry() : 0;
    if (chosen < 0)
        return false;
    // Rows past the last file entry lead to the file dialog. The top-entry form gets there too
    // when the history is empty, since 0 is then not below the count.
    if (chosen >= historyFileCount())
        return openDocCmd(nullptr);
    // The name is copied because opening a document can reorder or rewrite the history it came
    // from.
    const std::string name = g_fileHistory.names[static_cast<std::size_t>(chosen)];
    return openDocCmd(name.c_str());
}

bool offerRecentFiles() {
    return openRecentFileCmd(true);
}

bool insertDocFileCmd() {
    std::string name;
    // Only an existing file can be inserted, so a new name from the dialog counts as a cancel.
    if (selectDocFile("끼워 넣을 파일이름은?"_jh, nullptr, name, help_topic::kInsertFile) != kFileDlgExisting)
        return false;
    if (!loadDocFile(name.c_str(), kLoadInsert))
        return false;
    setDocModified(kDocModified);
    return true;
}

bool confirmSaveDoc() {
    DocSlot& slot = curDocSlot();
    if (slot.modified == kDocSaved)
        return true;
    const std::string name = slot.fileName;
    // A negative answer is Esc, 1 is "no", and 0 goes on to the save at the end. After "no" the
    // changed mark stays set: the caller is expected to replace the document next.
    const int answer = askFileQuestion(name, "를 저장할까요?"_jh, 0);
    if (answer < 0)
        return false;
    if (answer == 1) {
        // The changes are given up: their copy goes with them.
        removeAsvCopy(name.c_str());
        markHistoryEntry(name, kHistoryClosed);
        return true;
    }
    // A save that went through, in whatever kind the document is kept (a text saved as text stays
    // marked changed), lets the document be left; the save itself removed the copy. A failed one
    // keeps the document and its copy, the error waiting to say why.
    return saveDocCmd(kSaveHowPlain);
}

bool closeDocCmd() {
    if (!confirmSaveDoc())
        return false;
    if (!newEmptyDoc())
        return false;
    // Without this reset the empty document would inherit the old kind, and after a text its plain
    // save would write text again.
    curDocFileKind() = DocFileKind{};
    redrawStatusLine();
    return true;
}

void noteTextImported(int codeSet) {
    g_docCmdState.loadedKind = DocFileKind{kDocKindText, codeSet, false};
}

void noteUntitledImport() {
    g_docCmdState.loadedUntitled = true;
}

bool saveDocCmd(int how) {
    DocFileKind& kind = curDocFileKind();
    // A plain save keeps to the kind of the document. For a text, formatOfKind gives
    // kSaveFmtInput, the record comes back non-native, and the window stays a text window with
    // lastSaveText set.
    if (how == kSaveHowPlain && kind.kind != kDocKindNative)
        how = kSaveHowOwnKind;
    SaveRecord record;
    if (!saveAsCmd(how, false, &record))
        return false;
    // Read after the save, which may have given the window a new name.
    const std::string name = curDocSlot().fileName;
    removeAsvCopy(name.c_str());
    markHistoryEntry(name, kHistoryClosed);
    kind.lastSaveText = !isNativeFormat(record.format);
    if (isNativeFormat(record.format))
        kind.kind = kDocKindNative;
    // The second copy accompanies native saves only, and its result is ignored: the document
    // itself is already written. With secondCopy set, saveAsCmd takes format and code set from the
    // settings and does not look at how.
    if (g_config.get(cfg::kSecondCopyFormat) != kSecondCopyNone && isNativeFormat(record.format))
        saveAsCmd(how, true, nullptr);
    saveFileHistory();
    return true;
}

// Settles format, name and whether to ask, in that order, then writes. The window's slot keeps its
// file name until the write has succeeded, so a cancel or failure leaves it as it was. out may be
// null and is filled only on success.
bool saveAsCmd(int how, bool secondCopy, SaveRecord* out) {
    DocSlot& slot = curDocSlot();
    const DocFileKind kind = curDocFileKind();
    std::string name = slot.fileName;
    int format = kSaveFmtNative;
    int codeSet = kind.codeSet;
    bool ask = false;

    if (secondCopy) {
        format = g_config.get(cfg::kSecondCopyFormat) == kSecondCopyAscii ? kSaveFmtAscii : kSaveFmtInput;
        codeSet = g_config.get(cfg::kSecondCopyCodeSet);
    } else if (how == kSaveHowAs) {
        format = runChoiceMenu(
            "저장방식은?"_jh,
            {"큐엘 파일"_jh, "큐엘 2.1"_jh, "큐엘 2.0"_jh, "아스키 파일"_jh, "입력기 파일"_jh, "KS 코드 파일"_jh},
            formatOfKind(kind), help_topic::kSaveFormat);
        if (format < 0)
            return setError(kErrCancelled), false;
        // The KS export has its own prompt and leaves the window's name and code set alone, so it
        // skips the steps below.
        if (format == kSaveFmtKs)
            return saveKsText(name, out);
        if (isNativeFormat(format) && !hasAnyExt(name, {".frm"}))
            name = withExt(name, ".qel");
        ask = true;
    } else {
        format = how == kSaveHowOwnKind ? formatOfKind(kind) : kSaveFmtNative;
        // Mail mode skips only this block; the extension and write checks that follow still apply
        // to it.
        if (!g_docCmdState.mailMode) {
            ask = isNonameName(name) || slot.notWritable;
            if (kind.lastSaveText && hasAnyExt(name, {".bak", ".asv"}))
                name = withExt(name, ".qel");
        }
    }
    if (!secondCopy) {
        // Templates, backups and auto-saved copies are not written over: "a.bak" becomes "a.qel",
        // and the user confirms the new name.
        if (hasAnyExt(name, {".frm", ".bak", ".asv"})) {
            name = withExt(name, ".qel");
            ask = true;
        }
        if (slot.notWritable) {
            name = makeNonameName();
            ask = true;
        }
    }

    int mode = kSaveDoc;
    int sigKind = kFileKindDocV300;
    if (format == kSaveFmtV210) {
        mode = kSaveV210;
        sigKind = kFileKindDocV210;
    } else if (format == kSaveFmtV200) {
        mode = kSaveV200;
        sigKind = kFileKindDocV200;
    } else if (!isNativeFormat(format)) {
        mode = kSaveText;
        // A second copy always ends in ".txt". A first save changes only document extensions, so
        // "a.qel" becomes "a.txt" while "notes.c" keeps its name.
        if (secondCopy)
            name = withExt(name, ".txt");
        else if (hasAnyExt(name, {".qel", ".frm"}))
            name = withExt(name, ".txt");
    }

    if (ask && !secondCopy) {
        if (mode == kSaveText) {
            if (!askTextSaveName(name, codeSet))
                return setError(kErrCancelled), false;
        } else {
            std::string title = summaryTitle(slot.summary);
            if (askFileNameForm("새이름으로 저장"_jh, name, title, help_topic::kSaveAs) == 27)
                return setError(kErrCancelled), false;
            // An emptied title field leaves the old title standing. The new one is stored before
            // the write so that the file contains it.
            if (!title.empty())
                setSummaryTitle(slot.summary, title);
        }
    }
    if (name.empty())
        return setError(kErrBadFileName), false;
    // A document itself named "a.txt" would get a second copy of the same name, which would
    // overwrite the document just saved.
    if (secondCopy && name == slot.fileName)
        return setError(kErrFileExists), false;

    makeFullPath(name);
    if (isOtherWindowDoc(name))
        return setOtherWindowError(), false;
    const int saved = mode == kSaveText ? saveTextFile(name.c_str(), format == kSaveFmtAscii, codeSet, ask, secondCopy,
                                                       textStandInQuestion(codeSet))
                                        : saveDocFile(name.c_str(), mode, sigKind, ask, secondCopy);
    if (!saved)
        return false;
    // Only the current native format renames the window. Older versions and texts are exports,
    // after which the window goes on with its former name.
    if (mode == kSaveDoc && !secondCopy)
        setWinFileName(name);
    if (mode == kSaveText && !secondCopy)
        curDocFileKind().codeSet = codeSet;
    if (out) {
        out->format = format;
        out->codeSet = codeSet;
    }
    g_fileSysState.fileListChanged = true;
    return true;
}

bool setSimulSaveFmtCmd() {
    const int current = g_config.get(cfg::kSecondCopyFormat);
    const int chosen = runChoiceMenu("동시 저장"_jh, {"하지 않음"_jh, "아스키 파일"_jh, "입력기 파일"_jh}, current,
                                     help_topic::kSecondCopy);
    if (chosen < 0)
        return false;
    int codeSet = g_config.get(cfg::kSecondCopyCodeSet);
    if (chosen != kSecondCopyNone) {
        if (!pickExtCode(codeSet))
            return false;
        codeSet = g_codeConvState.extCodeKind;
    }
    // Both settings are stored together after the last menu, so Esc in either one changes neither.
    g_config.set(cfg::kSecondCopyFormat, static_cast<uint8_t>(chosen));
    g_config.set(cfg::kSecondCopyCodeSet, static_cast<uint8_t>(codeSet));
    return true;
}

bool saveStyleFileCmd() {
    DocSlot& slot = curDocSlot();
    const auto keptTitle = slot.summary.lines[kSummaryTitle];
    // saveDocFile takes no title argument, so the style file's title travels in the document's own
    // summary. The document's title is set aside here and put back below on each path, Esc and
    // failed saves included.
    slot.summary.lines[kSummaryTitle].fill(0);
    std::string name = withExt(slot.fileName, ".sty");
    std::string title;
    bool saved = false;
    if (askFileNameForm("스타일 저장"_jh, name, title, help_topic::kStyleSave) != 27) {
        setSummaryTitle(slot.summary, title);
        makeFullPath(name);
        saved = saveDocFile(name.c_str(), kSaveStyles, kFileKindStyleV300, true, false) == 1;
    }
    slot.summary.lines[kSummaryTitle] = keptTitle;
    return saved;
}

bool loadStyleFileCmd() {
    std::string& pattern = g_docCmdState.stylePattern;
    // Copied before the pattern is completed with the current directory, so the name field starts
    // with the pattern as it was left.
    std::string name = pattern;
    makePathInCurDir(pattern);
    if (runFileDlg(0, 0, "읽을 스타일파일 이름은?"_jh, name, pattern, false, help_topic::kStyleLoad) !=
        kFileDlgExisting)
        return false;
    return loadDocFile(name.c_str(), kLoadStyles) == 1;
}

// Runs the form again after each Shift+F10 and ends on any other key. The buffers are refilled
// from name and docTitle on each pass, so typed text survives a trip to the file manager. Esc
// drops what was typed in that pass; a name that is too long also returns 27, with an error set.
int askFileNameForm(const char* title, std::string& name, std::string& docTitle, int helpTopic) {
    const std::string boxTitle = std::string(title) + "  (~F10, @Q)";
    for (;;) {
        // The name field scrolls over a whole path; a name longer than any path is refused
        // rather than cut.
        if (name.size() > static_cast<std::size_t>(kEditPathCells))
            return setError(kErrBadFileName), 27;
        std::vector<char> nameText(kEditPathCells + 1, 0);
        std::array<char, kFieldBufferSize> titleText{};
        std::copy(name.begin(), name.end(), nameText.begin());
        std::snprintf(titleText.data(), titleText.size(), "%.*s", static_cast<int>(kFileTitleSize), docTitle.c_str());
        std::array<FormField, 2> fields{};
        fields[0] = {
            "파일이름"_jh, kEditFileWrite, 0, kFormNameCells, 0, nameText.data(), static_cast<int16_t>(helpTopic)};
        fields[1] = {"제    목"_jh,
                     kEditBytes,
                     0,
                     static_cast<int16_t>(kFileTitleSize),
                     0,
                     titleText.data(),
                     static_cast<int16_t>(helpTopic)};
        const KeyCode key = runFieldFormBox(0, 0, kFormWidth, boxTitle.c_str(), fields.data(), kFormLabelX, kFormFieldX,
                                            static_cast<int>(fields.size()), nullptr, helpTopic);
        if (key == 27)
            return key;
        name = nameText.data();
        docTitle = titleText.data();
        if (key != kKeyShiftF10)
            return key;
        std::string dir;
        // Only the directory is replaced: "/a/memo.qel" with "/b" chosen becomes "/b/memo.qel".
        // Without a file manager, or when it is cancelled, the form returns with the typed name.
        if (g_lineEditor.hooks.runFileManager && g_lineEditor.hooks.runFileManager(dir)) {
            PathParts parts;
            splitPath(name, parts);
            parts.dir = addDirSlash(dir);
            name = mergePath(parts);
        }
    }
}

} // namespace qel
