// The file commands as a user drives them through their dialogs on a headless screen: save as,
// close and open through the file dialog, the recent-files history, the question before a changed
// document is left, and auto-save copies written in the idle loop and recovered at the next start
// after the program ended without shutting down.
#include "tests/support/file_cmd_fixture.h"

#include "base/code_conv.h"
#include "base/unicode_map.h"
#include "core/bridge/error_report.h"
#include "core/para_edit.h"
#include "storage/config.h"
#include "storage/doc_writer.h"
#include "ui/input/key_input.h"

#include <sys/wait.h>
#include <unistd.h>

namespace qel::test {
namespace {

std::string pseudoEntry() {
    return johab("- 새 파일 불러오기 -");
}

class FileCommandTest : public FileCmdFixture {};

TEST_F(FileCommandTest, SaveAsUnderAHangulNameThenCloseAndOpenFromTheDialog) {
    buildSampleDoc("first paragraph");
    const std::string name = path(johab("보고서") + ".qel");
    setWinName(name);
    type("\r");      // the save-format menu: the native format is highlighted
    type("\r");      // the proposed name
    type("wpahr\r"); // the document title, typed on the Hangul keyboard: 제목
    ASSERT_TRUE(saveDocCmd(kSaveHowAs)) << g_errorState.code;
    EXPECT_TRUE(keys().empty());
    // On disk the name is in UTF-8, as every other program reads it.
    EXPECT_TRUE(std::filesystem::exists(m_root + "/보고서.qel"));
    EXPECT_EQ(curDocSlot().modified, kDocSaved);
    const std::string saved = dumpDoc();

    ASSERT_TRUE(closeDocCmd());
    EXPECT_EQ(ringTexts(curDocSlot().paraList), std::vector<std::string>{""});
    EXPECT_TRUE(isNonameName(winName()));

    // The listing in four columns: the parent, the document, then the directories.
    press(XK_Right);
    type("\r");
    ASSERT_TRUE(openDocCmd(nullptr)) << g_errorState.code;
    EXPECT_EQ(keys().overruns(), 0);
    std::string row;
    ASSERT_GE(g_fileDlg.rowCount, 2);
    rowName(g_fileDlg.rows.data() + kFileRowSize, row);
    EXPECT_EQ(row, johab("보고서") + ".qel");
    EXPECT_EQ(winName(), name);
    EXPECT_EQ(dumpDoc(), saved);
    EXPECT_EQ(ringTexts(curDocSlot().paraList), (std::vector<std::string>{"first paragraph", "second"}));
    EXPECT_EQ(getCharShape(curDocSlot().paraList->charShape).size, 1500);

    ASSERT_EQ(historyFileCount(), 1);
    EXPECT_EQ(g_fileHistory.names[0], name);
    EXPECT_EQ(g_fileHistory.titles[0], johab("제목"));
    EXPECT_EQ(g_fileHistory.names[1], pseudoEntry());
}

// The other window holds doc.qel: a save under its name, or through a link to it, is refused with
// a message and writes nothing, so that the file keeps one text.
TEST_F(FileCommandTest, ASaveOverTheOtherWindowsFileIsRefused) {
    saveSampleDoc("doc.qel", "held");
    const Bytes held = readBytes(path("doc.qel"));
    std::filesystem::create_symlink(path("doc.qel"), path("link.qel"));
    g_docWindows.winCount = 2;
    g_docWindows.slots[1].fileName = path("doc.qel");
    for (const char* name : {"doc.qel", "link.qel"}) {
        SCOPED_TRACE(name);
        buildSampleDoc("this window's text");
        setWinName(path("mine.qel"));
        type("\r"); // the save-format menu: the native format
        type(name);
        type("\r\r"); // the name, then the title
        g_errorState.code = kErrNone;
        EXPECT_FALSE(saveDocCmd(kSaveHowAs));
        EXPECT_TRUE(keys().empty());
        EXPECT_EQ(g_errorState.code, kErrCustom);
        EXPECT_EQ(johabToUtf8(g_errorState.customText.data()), "다른 창에서 편집하고 있는 파일입니다.");
        EXPECT_EQ(readBytes(path("doc.qel")), held);
        EXPECT_TRUE(std::filesystem::is_symlink(path("link.qel")));
        EXPECT_EQ(winName(), path("mine.qel"));
        EXPECT_EQ(curDocSlot().modified, kDocModified);
    }
    g_errorState.code = kErrNone;
}

// Saving as an ASCII file in KS C 5601 through the save-as menu and the code list, then opening
// the text through the reading-method menu; the simultaneous second copy and the two-byte format.
TEST_F(FileCommandTest, SaveAsTextInTheChosenCodeAndOpenItAgain) {
    buildSampleDoc("first paragraph");
    ParaNode* head = curDocSlot().paraList;
    ASSERT_TRUE(replaceParaText(head, 0, head->length - 1, utf8ToText("한글 text").data(), 7));
    setWinName(path("plain.qel"));
    relayoutCurText();
    // Each line's indent becomes blanks of 125 units.
    const auto indent = [](const ParaNode* p) { return std::string((getLineRec(p, 0)->leftStart + 62) / 125, ' '); };
    const std::vector<std::string> lines = {indent(head) + "한글 text", indent(head->next) + "second"};
    ASSERT_NE(lines[1], "second") << "the second paragraph is indented";
    const std::string written = lines[0] + "\n" + lines[1] + "\n";
    press(XK_Down);
    press(XK_Down);
    press(XK_Down);
    type("\r");     // the fourth format: an ASCII file
    press(XK_Down); // "한글코드": KS C 5601
    type("\r");
    type("\r"); // the proposed name, plain.txt
    ASSERT_TRUE(saveDocCmd(kSaveHowAs)) << g_errorState.code;
    EXPECT_TRUE(keys().empty());
    IconvOracle fromKs("UTF-8", "EUC-KR");
    EXPECT_EQ(fromKs.convert(readFile(path("plain.txt"))).value_or("<not KS>"), written);
    EXPECT_FALSE(std::filesystem::exists(path("plain.qel")));

    EXPECT_EQ(curDocSlot().modified, kDocModified) << "only a native save makes the document saved";
    EXPECT_EQ(g_fileHistory.names[0], path("plain.txt"));

    // Opened again: the guess preselects the first reading method and KS C 5601 in the list.
    setDocModified(kDocSaved);
    ASSERT_TRUE(closeDocCmd());
    type("\r"); // " 한글 줄"
    type("\r"); // " 완 성 형", preselected
    ASSERT_TRUE(openDocCmd(path("plain.txt").c_str())) << g_errorState.code;
    EXPECT_TRUE(keys().empty());
    std::vector<std::string> texts;
    const ParaNode* para = curDocSlot().paraList;
    do {
        texts.push_back(textToUtf8(paraText(para), static_cast<std::size_t>(para->length - 1)));
        para = para->next;
    } while (para != curDocSlot().paraList);
    EXPECT_EQ(texts, lines);
    EXPECT_EQ(curDocFileKind().kind, kDocKindText);
    EXPECT_EQ(curDocFileKind().codeSet, kExtCodeKs);

    // A plain save writes the text in its own kind; a native save adds the second copy.
    setDocModified(kDocModified);
    ASSERT_TRUE(saveDocCmd(kSaveHowPlain)) << g_errorState.code;
    EXPECT_EQ(fromKs.convert(readFile(path("plain.txt"))).value_or("<not KS>"), written);
    g_config.set(cfg::kSecondCopyFormat, static_cast<uint8_t>(kSecondCopyInput));
    g_config.set(cfg::kSecondCopyCodeSet, static_cast<uint8_t>(kExtCodeTwoByte));
    curDocFileKind() = DocFileKind{};
    setWinName(path("copy.qel"));
    ASSERT_TRUE(saveDocCmd(kSaveHowPlain)) << g_errorState.code;
    EXPECT_TRUE(std::filesystem::exists(path("copy.qel")));
    const std::string units = readFile(path("copy.txt"));
    ASSERT_GE(units.size(), 4u);
    EXPECT_EQ(units.substr(units.size() - 4), std::string("\n\0\x1A\0", 4)) << "16-bit units ending in 0x1A";
}

TEST_F(FileCommandTest, ADocumentDeepInFoldersOpensAndSavesUnderItsWholePath) {
    saveSampleDoc("short.qel", "near");
    // Folders, blanks in their names, until the whole path passes 200 bytes.
    std::string relative = "docs";
    while (m_root.size() + relative.size() < 200)
        relative += "/folder " + std::to_string(relative.size());
    std::filesystem::create_directories(path(relative));
    const std::string deep = path(relative + "/deep letter.qel");
    saveSampleDoc(relative + "/deep letter.qel", "far");
    ASSERT_TRUE(saveFileHistory());
    ASSERT_TRUE(closeDocCmd());

    ASSERT_TRUE(openDocCmd(deep.c_str())) << g_errorState.code;
    EXPECT_EQ(winName(), deep);
    EXPECT_EQ(ringTexts(curDocSlot().paraList)[0], "far");
    setDocText({"farther"});
    setDocModified(kDocModified);
    ASSERT_TRUE(saveDocCmd(kSaveHowPlain)) << g_errorState.code;
    EXPECT_TRUE(keys().empty()) << "a named document saves without a question";
    ASSERT_TRUE(closeDocCmd());
    ASSERT_EQ(loadDocFile(deep.c_str(), kLoadOpen), 1);
    EXPECT_EQ(ringTexts(curDocSlot().paraList)[0], "farther");

    // The history keeps the whole path from one run to the next, with nothing to tell the user.
    EXPECT_EQ(g_fileHistory.names[0], deep);
    EXPECT_EQ(g_errorState.notice, kNoticeNone);
    resetFileHistory();
    ASSERT_TRUE(loadFileHistory());
    ASSERT_EQ(historyFileCount(), 2);
    EXPECT_EQ(g_fileHistory.names[0], deep);
    EXPECT_EQ(g_fileHistory.names[1], path("short.qel"));
}

// The record of "qel.his" holds names of up to 79 bytes. When the list has a longer one, the whole
// list follows the record in the same file; it is read only while it agrees with the record (a
// program that knows only the record may have written it since).
TEST_F(FileCommandTest, TheWholeListAfterTheHistoryRecordKeepsLongNames) {
    const std::string shortName = "/docs/a.qel";
    const std::string longName = "/docs/" + std::string(100, 'x') + ".qel";
    const std::string file = installDir(kDirUser) + kHistoryFileName;
    const std::size_t recordEnd = kFileSigSize + 1074;
    const auto writeHistory = [&](const std::vector<std::pair<std::string, int>>& oldestFirst) {
        resetFileHistory();
        for (const auto& [name, mark] : oldestFirst)
            addToHistory(name, mark);
        EXPECT_TRUE(saveFileHistory());
        return readFile(file);
    };
    const auto listed = [] {
        return std::vector<std::string>(g_fileHistory.names.begin(), g_fileHistory.names.begin() + g_fileHistory.count);
    };

    const std::string both = writeHistory({{shortName, kHistoryClosed}, {longName, kHistoryAutoSaved}});
    ASSERT_GT(both.size(), recordEnd);
    resetFileHistory();
    ASSERT_TRUE(loadFileHistory());
    EXPECT_EQ(listed(), (std::vector<std::string>{longName, shortName, pseudoEntry()}));
    EXPECT_EQ(g_fileHistory.marks[0], kHistoryAutoSaved);
    EXPECT_EQ(g_fileHistory.marks[1], kHistoryClosed);
    EXPECT_TRUE(hasAutosavedFiles()) << "the long name's copy is offered back";

    // Short names alone: the record alone, as it always was.
    const std::string shortOnly = writeHistory({{"/docs/b.qel", kHistoryClosed}, {shortName, kHistoryClosed}});
    EXPECT_EQ(shortOnly.size(), recordEnd);

    // A whole list that does not agree with its record is passed over, and so is one that is not
    // wholly of its form, without an error.
    const std::string trailer = both.substr(recordEnd);
    const std::string head = "QEL whole history 1\n";
    const std::string nul(1, '\0');
    const struct {
        std::string bytes;
        std::vector<std::string> read;
    } cases[] = {
        {shortOnly + trailer, {shortName, "/docs/b.qel", pseudoEntry()}},
        {both.substr(0, recordEnd) + "QEL whole history 2\n" + trailer.substr(head.size()), {shortName, pseudoEntry()}},
        {both.substr(0, recordEnd) + head + "0" + nul + nul + longName, {shortName, pseudoEntry()}}, // unterminated
        {both.substr(0, recordEnd) + head + "2" + nul + nul + longName + nul, {shortName, pseudoEntry()}},
        {both.substr(0, recordEnd) + head + "0" + nul + std::string(30, 't') + nul + longName + nul,
         {shortName, pseudoEntry()}},
        {both.substr(0, recordEnd) + head + "0" + nul + nul + nul, {shortName, pseudoEntry()}}, // no name
        {both.substr(0, recordEnd) + trailer + std::string(64 * 1024, 'z'), {shortName, pseudoEntry()}},
        {both, {longName, shortName, pseudoEntry()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        writeFile(file, c.bytes);
        resetErrorState();
        ASSERT_TRUE(loadFileHistory());
        EXPECT_EQ(listed(), c.read);
        EXPECT_EQ(g_errorState.code, kErrNone);
    }
    std::string ten = both.substr(0, recordEnd) + head;
    for (int i = 0; i < kHistoryEntries; ++i)
        ten += "1" + nul + nul + longName + nul;
    writeFile(file, ten);
    ASSERT_TRUE(loadFileHistory());
    EXPECT_EQ(listed(), (std::vector<std::string>{shortName, pseudoEntry()})) << "more entries than a list has";
}

TEST_F(FileCommandTest, ALongSaveAsNameIsKeptWholeOrRefusedNeverCut) {
    // 300 characters across folders: the name field scrolls over all of them.
    const std::string folders = std::string(120, 'a') + "/" + std::string(120, 'b');
    std::filesystem::create_directories(path(folders));
    const std::string whole = path(folders + "/" + std::string(300 - folders.size() - 5, 'c') + ".qel");
    buildSampleDoc("long name");
    setWinName(whole);
    type("\r"); // the native format
    type("\r"); // the proposed name, whole
    type("\r"); // no title
    ASSERT_TRUE(saveDocCmd(kSaveHowAs)) << g_errorState.code;
    EXPECT_TRUE(keys().empty());
    EXPECT_TRUE(std::filesystem::exists(whole));
    EXPECT_EQ(winName(), whole);

    // Typed longer than the field is wide.
    const std::string typed = std::string(150, 't') + ".qel";
    type("\r");
    type((typed + "\r").c_str());
    type("\r");
    ASSERT_TRUE(saveDocCmd(kSaveHowAs)) << g_errorState.code;
    EXPECT_TRUE(std::filesystem::exists(path(typed)));

    // One name of 300 characters is more than the system takes: the field refuses it with a
    // message (the first Esc closes it) and keeps it for editing (the second leaves).
    const std::string tooLong = std::string(296, 'x') + ".qel";
    type("\r");
    type((tooLong + "\r").c_str());
    pause();
    type("\x1b");
    pause();
    type("\x1b");
    EXPECT_FALSE(saveDocCmd(kSaveHowAs));
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(keys().overruns(), 0);
    EXPECT_EQ(g_errorState.code, kErrCancelled);
    for (const auto& entry : std::filesystem::directory_iterator(m_root)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "user" || name == "inst" || name == typed || name == folders.substr(0, 120)) << name;
    }
}

TEST_F(FileCommandTest, ElevenOpensKeepTheTenMostRecentEntries) {
    for (int i = 0; i < 11; ++i)
        saveSampleDoc("d" + std::to_string(i) + ".qel", "text " + std::to_string(i));
    resetFileHistory();
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(openDocCmd(path("d" + std::to_string(i) + ".qel").c_str())) << i;
    ASSERT_EQ(g_fileHistory.count, kHistoryEntries);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(g_fileHistory.names[static_cast<std::size_t>(i)], path("d" + std::to_string(10 - i) + ".qel"));
    EXPECT_EQ(g_fileHistory.names[9], pseudoEntry());

    // Opening a listed file moves it up without growing the list.
    ASSERT_TRUE(openDocCmd(path("d5.qel").c_str()));
    EXPECT_EQ(g_fileHistory.count, kHistoryEntries);
    EXPECT_EQ(g_fileHistory.names[0], path("d5.qel"));
    EXPECT_EQ(g_fileHistory.names[1], path("d10.qel"));

    // Converter output never enters the history.
    addToHistory(path("$$$$$$$$.qel"), kHistoryClosed);
    EXPECT_EQ(g_fileHistory.names[0], path("d5.qel"));

    // What was written is what the next run reads.
    const FileHistory written = g_fileHistory;
    resetFileHistory();
    ASSERT_TRUE(loadFileHistory());
    EXPECT_EQ(g_fileHistory.count, written.count);
    EXPECT_EQ(g_fileHistory.names, written.names);
    EXPECT_EQ(g_fileHistory.marks, written.marks);
}

TEST_F(FileCommandTest, ADamagedHistoryLeavesThePseudoEntryAlone) {
    const std::string file = installDir(kDirUser) + kHistoryFileName;
    const Bytes sig(FileSigTable[kFileKindHistory].begin(), FileSigTable[kFileKindHistory].begin() + kFileSigSize);
    for (uint8_t count : {0, 11, 200}) {
        Bytes bytes = sig;
        Bytes body(1074, 'A'); // names without terminators
        body[0] = count;
        body[1] = body[2] = body[3] = 0;
        bytes.insert(bytes.end(), body.begin(), body.end());
        writeFile(file, std::string(bytes.begin(), bytes.end()));
        setError(kErrNone);
        EXPECT_FALSE(loadFileHistory()) << int{count};
        EXPECT_EQ(g_fileHistory.count, 1);
        EXPECT_EQ(g_fileHistory.names[0], pseudoEntry());
        EXPECT_EQ(g_errorState.code, kErrNone);
    }
    // A whole count with unterminated names: each name stops at its field.
    Bytes bytes = sig;
    Bytes body(1074, 'A');
    body[0] = 3;
    body[1] = body[2] = body[3] = 0;
    bytes.insert(bytes.end(), body.begin(), body.end());
    writeFile(file, std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(loadFileHistory());
    EXPECT_EQ(g_fileHistory.names[0], std::string(kHistoryNameSize - 1, 'A'));
    EXPECT_EQ(g_fileHistory.titles[1], std::string(kHistoryTitleSize - 1, 'A'));
    EXPECT_EQ(g_fileHistory.names[2], pseudoEntry());
}

// The history is bookkeeping: when "qel.his" cannot be replaced the open still succeeds, and
// the caller's error state, set or clear, and its save slot come back as they were.
TEST_F(FileCommandTest, AHistoryThatCannotBeWrittenFailsNothing) {
    saveSampleDoc("kept.qel", "text");
    std::filesystem::create_directories(installDir(kDirUser) + kHistoryFileName); // a directory
    resetFileHistory();
    resetErrorState();
    EXPECT_TRUE(openDocCmd(path("kept.qel").c_str()));
    EXPECT_EQ(g_errorState.code, kErrNone);
    EXPECT_TRUE(g_fileHistory.changed) << "the list was not written";
    for (const int pending : {kErrNone, kErrNotFound}) {
        setError(pending);
        g_errorState.savedCode = kErrDiskFull;
        EXPECT_FALSE(saveFileHistory());
        EXPECT_EQ(g_errorState.code, pending);
        EXPECT_EQ(g_errorState.savedCode, kErrDiskFull);
    }
}

TEST_F(FileCommandTest, AMixedCaseNameOpensItsUpperCaseFile) {
    saveSampleDoc("MIXED.QEL", "upper");
    resetFileHistory();
    ASSERT_TRUE(openDocCmd("Mixed.Qel"));
    EXPECT_EQ(winName(), path("MIXED.QEL"));
    EXPECT_EQ(ringTexts(curDocSlot().paraList)[0], "upper");
}

TEST_F(FileCommandTest, LeavingAChangedDocumentAsksFirst) {
    struct Case {
        const char* what;
        const char* answer;
        bool closed;
        bool savedOnDisk;
    };
    const Case cases[] = {
        {"yes saves and closes", "y", true, true},
        {"no closes without saving", "n", true, false},
        {"Esc stays", "\x1b", false, false},
    };
    for (const Case& c : cases) {
        saveSampleDoc("doc.qel", "old");
        const Bytes before = readBytes(path("doc.qel"));
        setDocText({"new"});
        setDocModified(kDocModified);
        type(c.answer);
        EXPECT_EQ(closeDocCmd(), c.closed) << c.what;
        EXPECT_TRUE(keys().empty()) << c.what;
        EXPECT_EQ(isNonameName(winName()), c.closed) << c.what;
        EXPECT_EQ(readBytes(path("doc.qel")) != before, c.savedOnDisk) << c.what;
        if (!c.closed) {
            EXPECT_EQ(curDocSlot().modified, kDocModified) << c.what;
        }
        setDocModified(kDocSaved);
        ASSERT_TRUE(newEmptyDoc());
    }
}

// A document opened from disk, changed, auto-saved by the idle loop of a child process that then
// ends without shutting down; the parent then starts the next run: a fresh history read from disk.
class RecoveryTest : public FileCommandTest {
protected:
    void crashAfterAutoSave() {
        saveSampleDoc("doc.qel", "original text");
        setFileTime(path("doc.qel"), 2020, 1, 1);
        resetFileHistory();
        ASSERT_TRUE(openDocCmd(path("doc.qel").c_str()));
        m_original = readBytes(path("doc.qel"));
        setDocText({"edited text", "more"});
        setDocModified(kDocModified);
        g_config.set(cfg::kAutoSaveIdleSeconds, 30);
        installAutoSaveHooks();

        const pid_t child = fork();
        if (child == 0) {
            keys().pause(32'000);
            type("x");
            const KeyCode key = getKey(0, 0, kCaretText);
            const bool copied = std::filesystem::exists(path("doc.asv"));
            _exit(key == 'x' && copied && curDocSlot().modified == kDocAutoSaved ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_TRUE(std::filesystem::exists(path("doc.asv")));
        EXPECT_EQ(readBytes(path("doc.qel")), m_original);

        // The next run.
        resetFileHistory();
        resetDocWindows();
        ASSERT_TRUE(newEmptyDoc());
        ASSERT_TRUE(loadFileHistory());
        ASSERT_TRUE(hasAutosavedFiles());
    }

    bool offeredAgain() {
        resetFileHistory();
        loadFileHistory();
        return hasAutosavedFiles();
    }

    // Files in the scratch directory besides the document, its copy and the two directories.
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> stray;
        for (const auto& entry : std::filesystem::directory_iterator(m_root)) {
            const std::string name = entry.path().filename().string();
            if (name != "doc.qel" && name != "doc.asv" && name != "user" && name != "inst")
                stray.push_back(name);
        }
        return stray;
    }

    Bytes m_original;
};

TEST_F(RecoveryTest, TheAnswerDecidesWhatTheNextRunFinds) {
    struct Case {
        const char* what;
        const char* answer;
        bool restored;
        bool offeredAgain;
    };
    const Case cases[] = {
        {"yes restores the changes, on offer until they are saved", "y", true, true},
        {"no keeps the file and drops the offer", "n", false, false},
        {"Esc asks again next time", "\x1b", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        crashAfterAutoSave();
        const Bytes copy = readBytes(path("doc.asv"));
        type(c.answer);
        EXPECT_EQ(offerAutosaveRecovery(), c.restored);
        EXPECT_TRUE(keys().empty());
        if (c.restored) {
            EXPECT_EQ(ringTexts(curDocSlot().paraList), (std::vector<std::string>{"edited text", "more"}));
            EXPECT_EQ(curDocSlot().modified, kDocModified);
            EXPECT_EQ(winName(), path("doc.qel"));
        }
        EXPECT_EQ(readBytes(path("doc.qel")), m_original) << "the file was written before the user saved";
        EXPECT_EQ(readBytes(path("doc.asv")), copy);
        EXPECT_EQ(strayFiles(), std::vector<std::string>{});
        EXPECT_EQ(offeredAgain(), c.offeredAgain);
        setDocModified(kDocSaved);
        std::filesystem::remove(path("doc.asv"));
    }
}

// Taking a copy back writes nothing in the document's place: a copy that cannot be read is refused
// with a message and stays on offer, and a full disk does not stand in the way.
TEST_F(RecoveryTest, TakingACopyBackLeavesTheDocumentByteForByte) {
    struct Case {
        const char* what;
        bool truncate;
        long diskBudget; // bytes the disk takes before it is full; -1 no limit
        bool restored;
    };
    const Case cases[] = {
        {"a truncated copy", true, -1, false},
        {"a full disk", false, 100, true},
    };
    static std::vector<std::string> shown;
    setMsgBoxHook([](const char* text, int, int, int) {
        shown.push_back(johabToUtf8(text));
        return 27;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        crashAfterAutoSave();
        shown.clear();
        if (c.truncate)
            std::filesystem::resize_file(path("doc.asv"), std::filesystem::file_size(path("doc.asv")) / 2);
        if (c.diskBudget >= 0) {
            FailingDisk::install();
            FailingDisk::writeBudget = c.diskBudget;
        }
        type("y");
        EXPECT_EQ(offerAutosaveRecovery(), c.restored);
        FailingDisk::remove();
        EXPECT_EQ(shown.size(), c.restored ? 0u : 1u);
        if (!c.restored && !shown.empty()) {
            EXPECT_TRUE(shown[0].ends_with("doc.asv 는 손상된 파일입니다.")) << shown[0];
        }
        EXPECT_EQ(readBytes(path("doc.qel")), m_original);
        EXPECT_EQ(strayFiles(), std::vector<std::string>{});
        EXPECT_TRUE(offeredAgain());
        setError(kErrNone);
        setDocModified(kDocSaved);
        std::filesystem::remove(path("doc.asv"));
    }
    setMsgBoxHook(nullptr);
}

// An untitled document has nothing but its auto-saved copy: the copy is offered at the next start
// and read back without a file being made in the document's place, and it stays on offer until
// the document is saved or closed; answered no, the offer goes and the copy stays for the user.
TEST_F(FileCommandTest, AnUntitledDocumentComesBackFromItsCopyAlone) {
    const struct {
        const char* what;
        const char* answer;
        bool restored;
    } cases[] = {
        {"yes reads the copy", "y", true},
        {"no leaves it", "n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetFileHistory();
        resetDocWindows();
        ASSERT_TRUE(newEmptyDoc());
        setDocText({"draft", "more"});
        setWinName(path("noname01.qel"));
        setDocModified(kDocModified);
        autoSaveDoc();
        const std::string copy = path("noname01.asv");
        ASSERT_TRUE(std::filesystem::exists(copy));
        ASSERT_TRUE(hasAutosavedFiles());

        resetDocWindows();
        ASSERT_TRUE(newEmptyDoc());
        type(c.answer);
        EXPECT_EQ(offerAutosaveRecovery(), c.restored);
        EXPECT_FALSE(std::filesystem::exists(path("noname01.qel"))) << "a file was made for the document";
        EXPECT_TRUE(std::filesystem::exists(copy));
        EXPECT_EQ(hasAutosavedFiles(), c.restored);
        if (c.restored) {
            EXPECT_EQ(winName(), path("noname01.qel"));
            EXPECT_EQ(ringTexts(curDocSlot().paraList), (std::vector<std::string>{"draft", "more"}));
            EXPECT_EQ(curDocSlot().modified, kDocModified);
            // Closed without saving: its copy and its entry go.
            type("n");
            EXPECT_TRUE(closeDocCmd());
            EXPECT_FALSE(std::filesystem::exists(copy));
            EXPECT_FALSE(hasAutosavedFiles());
        }
        EXPECT_EQ(historyFileCount(), 0) << "an untitled document stays in the recent-files list";
        std::filesystem::remove(copy);
    }
}

} // namespace
} // namespace qel::test
