// Auto-saved copies taken back at the start of a run, as a user answers the question and then
// works in the editing loop: whatever the answer and whatever stands in the copy's place, the
// document's file stays byte for byte as it was until the user saves; a save then writes the
// copy's text in the document's own kind. The question names a long document in full view.
#include "base/code_conv.h"
#include "core/bridge/error_report.h"
#include "storage/doc_load.h"
#include "storage/doc_writer.h"
#include "storage/file_history.h"
#include "storage/typed_file.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/iconv_oracle.h"
#include "tests/support/main_loop_fixture.h"
#include "ui/files/doc_commands.h"

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <random>

namespace qel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGoldenFolder = "tests/edit/golden";

// The messages the engines showed, in UTF-8.
std::vector<std::string> g_shown;

int recordAndShow(const char* text, int firstKey, int secondKey, int helpTopic) {
    g_shown.push_back(johabToUtf8(text));
    return msgBox(text, firstKey, secondKey, helpTopic);
}

// What stands in a file's place: its bytes, or that it is a FIFO.
std::string contentsOf(const std::string& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0)
        return "<missing>";
    return S_ISFIFO(info.st_mode) ? "<fifo>" : readFile(file);
}

class AutoSaveRecoveryTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        m_docs = makePrivateDir("recovery");
        ASSERT_FALSE(m_docs.empty());
        g_shown.clear();
        setMsgBoxHook(recordAndShow);
    }
    void TearDown() override {
        setMsgBoxHook(nullptr);
        removePrivateDir(m_docs);
        MainLoopTest::TearDown();
    }

    std::string path(const std::string& name) const { return m_docs + "/" + name; }

    // A document of these paragraphs saved under `doc`, or auto-saved as its copy.
    static void saveLines(const std::string& doc, const std::vector<std::string>& lines, bool autoSave) {
        std::vector<ParaNode*> paras;
        for (const std::string& line : lines)
            paras.push_back(buildPara(unitsFromUtf8(line), ParaLook{}));
        ParaNode* head = ringOf(paras);
        installAndLayoutDoc(head);
        setCursor(head, 0);
        curDocSlot().fileName = doc;
        ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc | (autoSave ? kSaveAutoFlag : 0), kFileKindDocV300, false, false),
                  1);
    }

    // What a run that ended after auto-saving `doc` leaves for the next one, which then starts with
    // an empty window: the copy newer than the file (unless the file was changed since), and the
    // history saying that there may be one.
    static void startAfterAutoSave(const std::string& doc, bool fileNewer = false) {
        const std::string asv = getAsvName(doc);
        fs::last_write_time(doc, fs::last_write_time(asv) + std::chrono::hours(fileNewer ? 1 : -1));
        resetFileHistory();
        addToHistory(doc, kHistoryAutoSaved);
        ASSERT_TRUE(saveFileHistory());
        resetFileHistory();
        ASSERT_TRUE(newEmptyDoc());
        curDocFileKind() = DocFileKind{};
        ASSERT_TRUE(loadFileHistory());
        ASSERT_TRUE(hasAutosavedFiles());
    }

    // The documents the next start offers back, read from the user's history file.
    static std::vector<std::string> onOffer() {
        loadFileHistory();
        std::vector<std::string> names;
        for (int i = 0; i < historyFileCount(); ++i)
            if (g_fileHistory.marks[static_cast<std::size_t>(i)] == kHistoryAutoSaved)
                names.push_back(g_fileHistory.names[static_cast<std::size_t>(i)]);
        return names;
    }

    std::string m_docs;
};

// Each copy with each answer. Taken back (yes), the copy's text is in the window, changed, under
// the document's name and kind, and stays on offer until the user saves it with Alt+S, which
// writes it in that kind. A copy that is no document is refused with a message; no and Esc take
// nothing. No answer and no refusal writes a byte of the document or its copy.
TEST_F(AutoSaveRecoveryTest, TheFileStaysAsItWasUntilTheUserSavesTheCopyTakenBack) {
    IconvOracle toKs("EUC-KR", "UTF-8");
    IconvOracle fromKs("UTF-8", "EUC-KR");
    const std::string ksNotes = toKs.convert("한글로 적은 메모입니다\n").value_or("");
    ASSERT_FALSE(ksNotes.empty());
    const auto nativeDoc = [](const std::string& doc) { saveLines(doc, {"original text"}, false); };
    const auto nativeText = [](const std::string& doc) {
        EXPECT_EQ(loadDocFile(doc.c_str(), kLoadOpen), 1);
        return docUtf8();
    };
    const struct {
        const char* what;
        const char* name;
        std::function<void(const std::string& doc, const std::string& asv)> plant;
        bool fileNewer;                        // the file was changed after its copy: the file is read instead
        std::vector<uint32_t> answersAfterYes; // the questions reading the file asks
        std::string refusal;                   // the message after the copy's name; empty when the copy is taken back
        std::string recovered;
        DocFileKind kind;
        std::function<std::string(const std::string& doc)> savedText;
    } copies[] = {
        {"a document's copy",
         "doc.qel",
         [&](const std::string& doc, const std::string&) {
             nativeDoc(doc);
             saveLines(doc, {"recovered text", "more"}, true);
         },
         false,
         {},
         "",
         "recovered text\nmore",
         DocFileKind{},
         nativeText},
        {"a plain text opened as KS text",
         "notes.txt",
         [&](const std::string& doc, const std::string&) {
             writeFile(doc, ksNotes);
             saveLines(doc, {"한글로 적은 메모입니다 edited"}, true);
         },
         false,
         {},
         "",
         "한글로 적은 메모입니다 edited",
         DocFileKind{kDocKindText, kExtCodeKs, false},
         [&](const std::string& doc) { return fromKs.convert(readFile(doc)).value_or("<not KS text>"); }},
        // The text is read as opening it reads it, by lines in the code found, and stays text.
        {"a plain text changed after its copy",
         "notes.txt",
         [&](const std::string& doc, const std::string&) {
             writeFile(doc, ksNotes);
             saveLines(doc, {"an older copy"}, true);
         },
         true,
         {XK_Return, XK_Return},
         "",
         "한글로 적은 메모입니다",
         DocFileKind{kDocKindText, kExtCodeKs, false},
         [&](const std::string& doc) { return fromKs.convert(readFile(doc)).value_or("<not KS text>"); }},
        {"a text in the copy's place",
         "doc.qel",
         [&](const std::string& doc, const std::string& asv) {
             nativeDoc(doc);
             writeFile(asv, "plain text where the copy should be\n");
         },
         false,
         {},
         " 는 손상된 파일입니다.",
         "",
         DocFileKind{},
         nullptr},
        {"random bytes in the copy's place",
         "doc.qel",
         [&](const std::string& doc, const std::string& asv) {
             nativeDoc(doc);
             std::mt19937 random(94);
             std::string bytes(300, '\0');
             for (char& byte : bytes)
                 byte = static_cast<char>(random() & 0xFF);
             writeFile(asv, bytes);
         },
         false,
         {},
         " 는 손상된 파일입니다.",
         "",
         DocFileKind{},
         nullptr},
        {"an empty copy",
         "doc.qel",
         [&](const std::string& doc, const std::string& asv) {
             nativeDoc(doc);
             writeFile(asv, "");
         },
         false,
         {},
         " 는 손상된 파일입니다.",
         "",
         DocFileKind{},
         nullptr},
        {"a FIFO in the copy's place",
         "doc.qel",
         [&](const std::string& doc, const std::string& asv) {
             nativeDoc(doc);
             ASSERT_EQ(mkfifo(asv.c_str(), 0600), 0);
         },
         false,
         {},
         " 는 일반 파일이 아닙니다.",
         "",
         DocFileKind{},
         nullptr},
    };
    const struct {
        const char* what;
        uint32_t key;
    } answers[] = {{"yes", XK_Return}, {"no", XK_n}, {"Esc", XK_Escape}};

    for (const auto& c : copies) {
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(c.what) + ", answered " + a.what);
            const std::string doc = path(c.name);
            const std::string asv = getAsvName(doc);
            c.plant(doc, asv);
            startAfterAutoSave(doc, c.fileNewer);
            const std::string docBefore = contentsOf(doc);
            const std::string copyBefore = contentsOf(asv);
            g_shown.clear();

            const bool yes = a.key == XK_Return;
            const bool takenBack = yes && c.refusal.empty();
            keys().key(a.key);
            if (yes) {
                for (const uint32_t key : c.answersAfterYes)
                    keys().key(key);
            }
            if (yes && !c.refusal.empty())
                keys().pause(kSettleMs).key(XK_Escape); // the message
            EXPECT_EQ(offerAutosaveRecovery(), takenBack);
            EXPECT_EQ(contentsOf(doc), docBefore) << "the document was written before the user saved";
            EXPECT_EQ(contentsOf(asv), copyBefore);
            // A message names a file by its path when that is short, else by its name.
            const std::string named = asv.size() <= kMaxWholeFileNamePrefix ? asv : "doc.asv";
            EXPECT_EQ(g_shown, yes && !c.refusal.empty() ? std::vector<std::string>{named + c.refusal}
                                                         : std::vector<std::string>{});
            // Declined, the copy is not offered again, nor once the newer file was read; taken back,
            // refused or left, it is.
            EXPECT_EQ(onOffer(), a.key == XK_n || (takenBack && c.fileNewer) ? std::vector<std::string>{}
                                                                             : std::vector<std::string>{doc});
            if (takenBack) {
                EXPECT_EQ(docUtf8(), c.recovered);
                EXPECT_EQ(curDocSlot().fileName, doc);
                EXPECT_EQ(curDocSlot().modified, kDocModified);
                EXPECT_EQ(curDocFileKind().kind, c.kind.kind);
                EXPECT_EQ(curDocFileKind().codeSet, c.kind.codeSet);
                keys().pause(kSettleMs).key(XK_s, kModAlt);
            } else {
                EXPECT_NE(curDocSlot().fileName, doc);
                EXPECT_EQ(curDocSlot().modified, kDocSaved);
            }
            // A text saved as text still counts as changed: the quit asks again, answered no.
            quitAnswering(takenBack && c.kind.kind == kDocKindText ? 1 : 0);
            g_mainLoop.quit = false;
            runLoop();
            if (takenBack) {
                EXPECT_EQ(c.savedText(doc), c.recovered + (c.kind.kind == kDocKindText ? "\n" : ""));
                EXPECT_EQ(contentsOf(asv), "<missing>") << "the saved document's copy is left";
                EXPECT_EQ(onOffer(), std::vector<std::string>{});
            } else {
                EXPECT_EQ(contentsOf(doc), docBefore);
                EXPECT_EQ(contentsOf(asv), copyBefore);
            }
            fs::remove(doc);
            fs::remove(asv);
            fs::remove(path("doc.bak"));
            fs::remove(path("notes.bak"));
        }
    }
}

// Two documents taken back at one start each get a window of their own, the screen split as the
// window menu splits it (left and right), the second current. The copy of the first one's file
// under another name (a link to it) is not asked about, nor a third copy once both windows are
// taken: they wait for the next start.
TEST_F(AutoSaveRecoveryTest, TwoDocumentsTakenBackSplitTheScreenAndTheRestWait) {
    for (const char* name : {"one.qel", "two.qel", "three.qel"}) {
        saveLines(path(name), {name}, false);
        saveLines(path(name), {std::string(name) + " changed"}, true);
    }
    fs::create_symlink(path("one.qel"), path("link.qel"));
    saveLines(path("link.qel"), {"one.qel changed through its link"}, true);
    resetFileHistory();
    // Most recent first: one.qel, its link, two.qel, three.qel.
    for (const char* name : {"three.qel", "two.qel", "link.qel", "one.qel"}) {
        const std::string doc = path(name);
        fs::last_write_time(doc, fs::last_write_time(getAsvName(doc)) - std::chrono::hours(1));
        addToHistory(doc, kHistoryAutoSaved);
    }
    ASSERT_TRUE(saveFileHistory());
    resetFileHistory();
    ASSERT_TRUE(newEmptyDoc());
    ASSERT_TRUE(loadFileHistory());
    keys().key(XK_Return).key(XK_Return);
    EXPECT_TRUE(offerAutosaveRecovery());
    EXPECT_EQ(keys().pending(), 0u) << "a question too many, or too few";
    const DocWindows& windows = g_docWindows;
    ASSERT_EQ(windows.winCount, 2);
    EXPECT_EQ(windows.curWin, 1);
    EXPECT_EQ(windows.slots[0].splitKind, kSplitLeft);
    EXPECT_EQ(windows.slots[1].splitKind, kSplitRight);
    EXPECT_EQ(docWinFileName(0), path("one.qel"));
    EXPECT_EQ(docWinFileName(1), path("two.qel"));
    EXPECT_EQ(ringTexts(windows.slots[0].paraList), std::vector<std::string>{"one.qel changed"});
    EXPECT_EQ(ringTexts(windows.slots[1].paraList), std::vector<std::string>{"two.qel changed"});
    EXPECT_EQ(onOffer(),
              (std::vector<std::string>{path("one.qel"), path("link.qel"), path("two.qel"), path("three.qel")}));
}

// The question about a document of a long name names it shortened before "...", so that the whole
// question, "까요?" at its end, lies in a box on the screen.
TEST_F(AutoSaveRecoveryTest, TheQuestionAboutALongNameFitsOnTheScreen) {
    const std::string name = "the-quarterly-report-of-the-planning-office-written-in-spring.qel";
    const std::string doc = path(name);
    saveLines(doc, {"original text"}, false);
    saveLines(doc, {"recovered text"}, true);
    startAfterAutoSave(doc);
    redrawScreen();
    static std::string askedBytes;
    g_fileUiHooks.askYesNo = [](const std::string& question, int defaultItem) {
        askedBytes = question;
        return askYesNo(question.c_str(), defaultItem);
    };
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    keys().pause(kSettleMs).key(XK_Escape);
    EXPECT_FALSE(offerAutosaveRecovery());

    const std::string asked = johabToUtf8(askedBytes.c_str());
    EXPECT_EQ(asked.rfind("자동저장된 the-quarterly-report", 0), 0u) << asked;
    EXPECT_TRUE(asked.ends_with("...를 읽을까요?")) << asked;
    ASSERT_TRUE(LoopShot::image.has_value());
    ASSERT_EQ(LoopShot::popups.size(), 1u);
    const PopupEntry& box = LoopShot::popups[0];
    EXPECT_GE(box.x, 0);
    EXPECT_LE(box.x + box.width, kScreenWidth);
    // The title is drawn 8 pixels a byte inside the box's frame.
    const int questionWidth = 8 * static_cast<int>(askedBytes.size());
    EXPECT_LE(questionWidth, box.width - 8) << "the question runs past its box";
    EXPECT_TRUE(matchesGolden(*LoopShot::image, "autosave_offer_long_name", kGoldenFolder));
}

// The refusal of a copy that is no document, as the user sees it after answering yes: the message
// names the copy (a path this long by its name alone).
TEST_F(AutoSaveRecoveryTest, ARefusedCopyIsNamedOnTheScreen) {
    const std::string dir = path("a-folder-whose-long-name-makes-every-path-in-it-too-long-to-show");
    fs::create_directory(dir);
    const std::string doc = dir + "/letter.qel";
    saveLines(doc, {"original text"}, false);
    writeFile(getAsvName(doc), "plain text where the copy should be\n");
    startAfterAutoSave(doc);
    redrawScreen();
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    keys().key(XK_Return).pause(kSettleMs).key(XK_Escape);
    EXPECT_FALSE(offerAutosaveRecovery());
    EXPECT_EQ(g_shown, std::vector<std::string>{"letter.asv 는 손상된 파일입니다."});
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(matchesGolden(*LoopShot::image, "autosave_copy_refused", kGoldenFolder));
}

} // namespace
} // namespace qel::test
