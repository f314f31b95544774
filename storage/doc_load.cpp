/*
 * Loads a document file into the current window, whole, after the cursor or for its styles, and
 * can settle the questions of opening one beforehand. The kind found in the file's first bytes
 * decides the path: a native document is read through the shared input stream, while another file
 * goes to the text importer, an import hook or a converter whose output comes back through
 * loadFile. A native load settles the password, reads into a LoadedDoc, closes the stream and then
 * lets the installer change the window. The steps share g_docFile, g_docCipher and g_errorState,
 * so the loading entry points reset the first and restore the cipher level where the window's own
 * document still needs it.
 */
#include "storage/doc_load.h"

#include "base/byte_order.h"
#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "storage/doc_convert.h"
#include "storage/doc_file_ui.h"
#include "storage/doc_install.h"
#include "storage/doc_password.h"
#include "storage/doc_reader.h"
#include "storage/doc_records.h"
#include "storage/doc_stream.h"
#include "storage/file_history.h"
#include "storage/text_import.h"
#include "storage/typed_file.h"

#include <algorithm>
#include <string>
#include <unistd.h>

namespace qel {

using namespace literals;

namespace {

// g_docCipher.level must already be set from the file's head, because it picks the test. A
// scrambled file needs just the password's hash compared with its stored word; the enciphered
// levels read from the file at bodyStart.
bool checkKnownPassword(const LoadedDoc& doc, const TextCode* text, int fd, off_t bodyStart) {
    switch (g_docCipher.level) {
    case kProtectScrambled:
        return hashPassword(text) == doc.passwordWord;
    case kProtectEnciphered:
        return checkPasswordBlock(fd, bodyStart, text);
    case kProtectEncipheredOld:
        // The inflate trial runs only when the check block does not accept the password, so either
        // test is enough for this level.
        return checkPasswordBlock(fd, bodyStart, text) || checkPasswordByInflate(fd, bodyStart, text);
    default:
        return true;
    }
}

// What the information block of a native document says about opening it.
struct NativeHead {
    int version = kDocV300;
    // Stays 0 for versions 2.10 and 2.00.
    int revision = 0;
    // Bytes of extra information blocks lying between the summary and the body.
    int extraLength = 0;
    // 0 means the file has no password.
    uint16_t passwordWord = 0;
};

// The version is the kind's distance from kFileKindDocV300, so the three document kinds must keep
// the order of DocVersion: kFileKindDocV300 + 2 gives 2, which is kDocV200. Another kind must not
// be passed in.
NativeHead readNativeHead(int kind, const std::array<uint8_t, kInfoBlockSize>& info) {
    NativeHead head;
    head.version = kind - kFileKindDocV300;
    head.revision = head.version == kDocV300 ? info[kInfoRevision] : 0;
    head.extraLength = head.version == kDocV200 ? 0 : loadLe16(&info[kInfoExtraLength]);
    // The word lies at 4 + 92 = 96 in the information block, which is byte 126 of the file.
    head.passwordWord = loadLe16(&info[kInfoPageSetup + kSetupPasswordWord]);
    return head;
}

// The revision is tested before the word's value means anything. In a 3.00 file of revision 1,
// word 2 gives kProtectEnciphered and another nonzero word kProtectEncipheredOld; in revision 0 or
// an older version, even word 2 is a plain password hash and gives kProtectScrambled.
int protectionOf(const NativeHead& head) {
    if (head.passwordWord == 0)
        return kProtectNone;
    if (head.version == kDocV300 && head.revision >= 1)
        return head.passwordWord == kPasswordWordEnciphered ? kProtectEnciphered : kProtectEncipheredOld;
    return kProtectScrambled;
}

// The summary ends at 158 + 1008 = 1166, where the extra blocks begin; with 20 bytes of them the
// body starts at 1186.
off_t bodyStartOf(const NativeHead& head) {
    return kExtraBlocksOffset + head.extraLength;
}

bool isNativeKind(int kind) {
    return kind >= kFileKindDocV300 && kind <= kFileKindDocV200;
}

// After the kind check found no current document: the file's first bytes (a recognised older
// document left its information block in the buffer), the stream closed. False, with the
// document marked damaged, for a document's signature with less than its information block.
bool takeOtherHead(int fd, int kind, std::array<uint8_t, kInfoBlockSize>& head) {
    // Reading by offset works however far the stream has already read. A short read blanks the
    // whole buffer, so no partly filled head is passed on.
    if (kind != kFileKindNone && ::pread(fd, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()))
        head.fill(0);
    closeInFile();
    // A file carrying a native signature is stopped here, so it is not offered to the converter or
    // importers as something foreign.
    for (int k = kFileKindDocV300; k <= kFileKindDocV200; ++k)
        if (std::equal(head.begin(), head.begin() + kFileSigSize, FileSigTable[static_cast<std::size_t>(k)].begin()))
            return markDocDamaged(), false;
    return true;
}

// The window gives up its document only once the new one is read and can take its place.
bool makeRoomFor(const DocOpenAnswers* answers, int mode) {
    // Only a plain open replaces the window's document, so the other modes pass without asking, as
    // does an open whose answers hold no makeRoom.
    return mode != kLoadOpen || !answers || !answers->makeRoom || answers->makeRoom();
}

// Declared early because the two loaders call each other: loadOtherFile hands the converter's
// output back to loadFile.
int loadFile(const char* name, int mode, bool noNotice, const DocOpenAnswers* answers, const char* foreignTag,
             bool copyOnly = false);

// A file that is not a current document: the converter or an importer takes it, as the answers
// given beforehand say or as the user chooses now.
int loadOtherFile(const char* name, int mode, int kindFound, const std::array<uint8_t, kInfoBlockSize>& head,
                  bool noNotice, const DocOpenAnswers* answers) {
    OpenAsInfo info;
    // Declared after info, so it is destroyed before info on whichever return is taken.
    const WipedOnExit wipePassword(info.password);
    int kind = -1;
    if (answers && answers->otherFile) {
        info = answers->openAs;
        kind = info.kind;
    } else {
        kind = chooseOpenAs(kindFound, name, head.data(), static_cast<int>(head.size()), info, mode);
    }
    if (kind < 0)
        return 0;
    // A null switch text means that no converter is needed; the kind then goes to the text
    // importer or to the import hook.
    const char* switchText = kind == kOpenAsOldDoc    ? kSwitchOldDoc
                             : kind == kOpenAsForeign ? kSwitchForeign
                             : kind == kOpenAsOther   ? kSwitchOther
                                                      : nullptr;
    if (!switchText && kind <= kOpenAsEnglish) {
        // Text is imported straight into the window, so room is asked for before the import and
        // not after a trial read.
        if (!makeRoomFor(answers, mode))
            return 0;
        const int result =
            importTextFile(name, getTextReadFlags(kind, info.codeSet), info.codeSet, mode == kLoadInsert);
        if (result && g_openAsHooks.textImported)
            g_openAsHooks.textImported(info);
        return result;
    }
    if (!switchText) {
        if (!g_openAsHooks.importFile)
            return reportCmdNotAvailable(), 0;
        // The hook's own question comes before makeRoomFor, so that cancelling it leaves the
        // window's document untouched.
        if (g_openAsHooks.chooseImport && !g_openAsHooks.chooseImport(info))
            return 0;
        if (!makeRoomFor(answers, mode))
            return 0;
        const int result = g_openAsHooks.importFile(info, mode);
        if (result && g_openAsHooks.untitledImported)
            g_openAsHooks.untitledImported();
        return result;
    }
    if (!runConverter(info, switchText))
        return 0;
    DocOpenAnswers converted;
    // makeRoom is passed on rather than called here, so the window's document is given up only
    // after the converted file has been read. The password goes along too, marked as given, so the
    // user is not asked for it a second time.
    converted.makeRoom = answers ? answers->makeRoom : nullptr;
    converted.password = info.password;
    converted.passwordGiven = true;
    const WipedOnExit wipeConverted(converted.password);
    const int result = loadFile(info.destination.c_str(), mode, noNotice, &converted, info.tag);
    if (result && kind == kOpenAsOther && (info.flags & kOpenAsUntitled) && g_openAsHooks.untitledImported)
        g_openAsHooks.untitledImported();
    // The converted file is removed whether or not it loaded; the load's error code is kept aside
    // so that the removal cannot replace it.
    const int cause = g_errorState.code;
    removeFile(info.destination);
    g_errorState.code = cause;
    return result;
}

// Expects g_docFile freshly reset with loadMode set, as loadDocFileWith leaves it. What is read
// stays in the local LoadedDoc until an install call, so a native file that fails before that
// leaves the window's text alone. Once the stream is open, a return has to close it first;
// takeOtherHead does so for files that are not native.
int loadFile(const char* name, int mode, bool noNotice, const DocOpenAnswers* answers, const char* foreignTag,
             bool copyOnly) {
    const int window = g_docWindows.curWin;
    LoadedDoc doc;
    const int fd = openInFile("", name, kStreamBufferSize);
    if (fd < 0)
        return 0;
    const bool notWritable = mode == kLoadOpen && !fileAccessible(name, W_OK);

    if (mode == kLoadStyles) {
        const int kind = readFileKindHeader(fd, kFileKindStyleV300, 0, doc.info);
        if (kind != kFileKindStyleV300 && kind != kFileKindStyleV210) {
            closeInFile();
            if (kind == kFileKindStyleV200)
                return markDocDamaged(), 0;
            // A file that is no style file at all fails without an error message, unlike a 2.00
            // style file, which is reported as damaged.
            g_errorState.code = kErrNone;
            return 0;
        }
        g_docFile.version = kind == kFileKindStyleV300 ? kDocV300 : kDocV210;
    } else {
        std::array<uint8_t, kInfoBlockSize> head{};
        const int kind = readFileKindHeader(fd, kFileKindDocV300, 0, head);
        if (!isNativeKind(kind)) {
            if (!takeOtherHead(fd, kind, head) || mode == kLoadSilent)
                return 0;
            // The program writes its auto-saved copies as documents: anything else in a copy's
            // place is no copy of it, and nothing is imported from it.
            if (copyOnly)
                return markDocDamaged(), 0;
            return loadOtherFile(name, mode, kind, head, noNotice, answers);
        }
        doc.info = head;
        g_docFile.version = kind - kFileKindDocV300;
    }

    const bool v300 = g_docFile.version == kDocV300;
    // Style files have kinds of their own, so the version is turned back into the matching
    // document kind that readNativeHead expects.
    const NativeHead native = readNativeHead(g_docFile.version + kFileKindDocV300, doc.info);
    g_docFile.revision = native.revision;
    doc.extraLength = native.extraLength;
    doc.passwordWord = native.passwordWord;
    // The compression byte is at 4 + 120 = 124 of the information block; a 2.00 file is always
    // taken as uncompressed.
    doc.compressed = g_docFile.version != kDocV200 && doc.info[kInfoPageSetup + kSetupCompress] != 0;
    const PageSetup fileSetup = unpackPageSetup(std::span(doc.info).subspan(kInfoPageSetup, kPageSetupSize));
    if (v300 && g_docFile.revision > kFormatRevision && mode != kLoadSilent)
        showDocFileNotice("현재 큐엘 3.0보다 높은 판에서 작성된 파일입니다."_jh, help_topic::kLaterVersion, 0);
    // The file's stored lines are not relied on in these cases. installOpenedDoc may still set the
    // flag later, when the lines do not account for the text.
    doc.relayout = mode == kLoadOpen && (fileSetup.blockFlag != 0 || g_docFile.revision > kFormatRevision);
    const bool docReadOnly = v300 && fileSetup.readOnly == 1;

    if (doc.passwordWord == 0) {
        g_docCipher.level = kProtectNone;
    } else {
        // A silent load must not put up a password question, so a protected file simply fails.
        if (mode == kLoadSilent) {
            closeInFile();
            return 0;
        }
        g_docCipher.level = protectionOf(native);
        const off_t bodyStart = bodyStartOf(native);
        bool passed;
        if (answers && answers->passwordGiven) {
            const TextCode* known = answers->password.data();
            // The password is kept in the document as well as checked, because installOpenedDoc
            // hands it on to the window's slot.
            std::copy_n(known, kPasswordCapacity, doc.password.text.begin());
            passed = checkKnownPassword(doc, known, fd, bodyStart) || (setError(kErrBadPassword), false);
        } else {
            passed = askDocPassword(doc.password, doc.passwordWord, fd, bodyStart);
        }
        if (!passed) {
            closeInFile();
            return 0;
        }
    }

    showDocFileStatus(mode == kLoadStyles   ? " 스타일읽기... "_jh
                      : mode == kLoadInsert ? " 끼워넣기... "_jh
                                            : " 불러오기... "_jh);
    if (!readDocBodyHead(doc)) {
        closeInFile();
        return 0;
    }
    // Styles are complete once the body head is read, so the text after it is not read at all.
    if (mode == kLoadStyles) {
        if (!closeInFile())
            return markDocDamaged(), 0;
        return installStyles(window);
    }
    const bool read = readDocContents(doc, mode == kLoadInsert ? getCursorPara() : nullptr, name);
    // Closing can itself show that the compressed data was damaged, so its result counts as part
    // of the read. An error already set is kept, being the earlier cause.
    if (!closeInFile() && g_errorState.code == kErrNone)
        setError(kErrDamagedCompressed);
    if (!read || g_errorState.code != kErrNone)
        return 0;
    if (mode == kLoadInsert)
        return installInsertedDoc(doc, window);
    // Asked as late as possible: a damaged file or a wrong password has already returned, and the
    // user has not given up a document for nothing.
    if (!makeRoomFor(answers, mode))
        return 0;
    return installOpenedDoc(doc, window, OpenedFile{notWritable, docReadOnly, noNotice, foreignTag});
}

} // namespace

namespace {

int loadDocFileWith(const char* name, int mode, const DocOpenAnswers* answers) {
    const bool noNotice = mode & kLoadNoReadOnlyNotice;
    mode &= ~kLoadNoReadOnlyNotice;
    // Recovery runs as a plain open, but takes native documents only and stays out of the file
    // history.
    const bool recovering = mode == kLoadRecover;
    if (recovering)
        mode = kLoadOpen;
    const int keptLevel = g_docCipher.level;
    resetDocFileState();
    g_docFile.loadMode = mode;
    g_docFile.inserting = mode == kLoadInsert;
    const int result = loadFile(name, mode, noNotice, answers, nullptr, recovering);
    // After an insert or a styles load the window still holds its own document, so the cipher
    // level goes back to that document's.
    if (mode != kLoadOpen && mode != kLoadSilent)
        g_docCipher.level = keptLevel;
    if (result && mode == kLoadOpen && !recovering) {
        std::string full = name;
        makeFullPath(full);
        addToHistory(full, kHistoryClosed);
    }
    endDocCipher();
    resetDocFileState();
    showDocFileStatus(nullptr);
    return result;
}

} // namespace

// Settles the file's kind or password without reading the text, so that loadAnsweredDocFile can
// later load it with these answers. Returns 0 when the file cannot be opened, is damaged, or the
// user gives no usable answer.
int askDocOpen(const char* name, DocOpenAnswers& answers) {
    answers = DocOpenAnswers{};
    const int fd = openInFile("", name, kStreamBufferSize);
    if (fd < 0)
        return 0;
    std::array<uint8_t, kInfoBlockSize> head{};
    const int kind = readFileKindHeader(fd, kFileKindDocV300, 0, head);
    if (!isNativeKind(kind)) {
        if (!takeOtherHead(fd, kind, head))
            return 0;
        OpenAsInfo& info = answers.openAs;
        info.kind = chooseOpenAs(kind, name, head.data(), static_cast<int>(head.size()), info, kLoadOpen);
        answers.otherFile = info.kind >= 0;
        return answers.otherFile ? 1 : 0;
    }
    const NativeHead native = readNativeHead(kind, head);
    bool passed = true;
    if (native.passwordWord != 0) {
        // The level is only borrowed for the password check; the window's present document still
        // goes by the old one.
        const int keptLevel = g_docCipher.level;
        g_docCipher.level = protectionOf(native);
        DocPassword typed;
        const WipedOnExit wipeTyped(typed.text);
        passed = askDocPassword(typed, native.passwordWord, fd, bodyStartOf(native));
        if (passed) {
            answers.password = typed.text;
            answers.passwordGiven = true;
        }
        g_docCipher.level = keptLevel;
        endDocCipher();
    }
    closeInFile();
    return passed ? 1 : 0;
}

// For a native document the result is true and info is left as it was. Otherwise the result says
// whether recogniseOpenAs found a kind, which it reports as a number from 0 up.
bool recogniseDocFile(const char* name, bool& native, OpenAsInfo& info) {
    const int fd = openInFile("", name, kStreamBufferSize);
    if (fd < 0)
        return false;
    std::array<uint8_t, kInfoBlockSize> head{};
    const int kind = readFileKindHeader(fd, kFileKindDocV300, 0, head);
    native = isNativeKind(kind);
    if (native) {
        closeInFile();
        return true;
    }
    if (!takeOtherHead(fd, kind, head))
        return false;
    return recogniseOpenAs(kind, name, head.data(), static_cast<int>(head.size()), info) >= 0;
}

int loadAnsweredDocFile(const char* name, int mode, const DocOpenAnswers& answers) {
    return loadDocFileWith(name, mode, &answers);
}

int loadDocFile(const char* name, int mode) {
    return loadDocFileWith(name, mode, nullptr);
}

// Reads a native document into doc without installing it in a window. It resets g_docFile at both
// ends, so it must not run inside another load, and the file's styles staged there are gone on
// return.
int readDocAside(const char* name, LoadedDoc& doc) {
    const int keptLevel = g_docCipher.level;
    resetDocFileState();
    g_docFile.loadMode = kLoadSilent;
    // An error left from before would otherwise make this read count as failed at the end.
    g_errorState.code = kErrNone;
    int result = 0;
    const int fd = openInFile("", name, kStreamBufferSize);
    if (fd >= 0) {
        const int kind = readFileKindHeader(fd, kFileKindDocV300, 0, doc.info);
        if (isNativeKind(kind)) {
            g_docFile.version = kind - kFileKindDocV300;
            const NativeHead native = readNativeHead(kind, doc.info);
            g_docFile.revision = native.revision;
            doc.extraLength = native.extraLength;
            doc.compressed = g_docFile.version != kDocV200 && doc.info[kInfoPageSetup + kSetupCompress] != 0;
            g_docCipher.level = kProtectNone;
            // Nobody is asked for a password here, so a protected document is refused with an
            // error.
            if (native.passwordWord != 0)
                setError(kErrBadPassword);
            else if (readDocBodyHead(doc) && readDocContents(doc, nullptr, name))
                result = 1;
        }
        if (!closeInFile() && result && g_errorState.code == kErrNone)
            setError(kErrDamagedCompressed);
        // An error raised along the way turns even a finished read into a failure.
        if (g_errorState.code != kErrNone)
            result = 0;
    }
    g_docCipher.level = keptLevel;
    endDocCipher();
    resetDocFileState();
    return result;
}

} // namespace qel
