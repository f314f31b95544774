// Hypertext buttons made with ^KH and the link dialog, saved with their documents and followed with
// Enter from one document to the next and back with ^KB, as a user does it; the macro a link names
// plays only when the user says yes.
#include "core/bridge/error_report.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/payload_registry.h"
#include "objects/frame_obj.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/stalling_fifo.h"
#include "tests/support/subprocess.h"
#include "tools/hyperlinks.h"
#include "ui/files/doc_commands.h"
#include "ui/input/input_method.h"

#include <filesystem>
#include <functional>
#include <string>

namespace qel::test {
namespace {

ParaNode* paraAt(int n) {
    ParaNode* para = g_editState.curText;
    for (int i = 0; i < n; ++i)
        para = para->next;
    return para;
}

// The index of the first code of that kind in paragraph n, or -1.
int codeIndex(int n, int code) {
    const ParaNode* para = paraAt(n);
    const TextCode* text = paraText(para);
    for (int i = 0; i + 1 < para->length; i += getCodeLength(text[i]))
        if (text[i] == code)
            return i;
    return -1;
}

class LinksTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        setCurrentKeyboard(kKbdEnglish);
    }

    std::string path(const std::string& name) const { return (m_user / name).string(); }

    void runStep(int questions = 1) {
        quitAnswering(questions);
        g_mainLoop.quit = false;
        runLoop();
    }

    // ^QB, Ins, the name, Esc: a bookmark at paragraph n, index `at`.
    void addBookmark(int n, int at, const std::string& name) {
        setCursor(paraAt(n), at);
        keys().pause(kSettleMs).key(XK_q, kModCtrl).key(XK_b).pause(kSettleMs).key(XK_Insert);
        keys().pause(kSettleMs).text(name).key(XK_Return).pause(kSettleMs).key(XK_Escape);
        runStep();
    }

    // ^KH at paragraph n, index `at`: the link dialog's rows chosen by the keys in `rows`, then
    // "- 완 료 -"; the button's text typed and the button left.
    void makeButton(int n, int at, const std::function<void()>& rows, int downsToDone) {
        setCursor(paraAt(n), at);
        keys().pause(kSettleMs).key(XK_k, kModCtrl).key(XK_h).pause(kSettleMs);
        rows();
        for (int i = 0; i < downsToDone; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return).pause(kSettleMs).text("go").key(XK_Escape);
        runStep();
        if (g_docWindows.editCtx != kEditMainText)
            leaveSubText(true);
    }

    // A link to the one bookmark of the document file.
    void linkToFile(int n, int at, const std::string& file) {
        makeButton(
            n, at,
            [&] {
                keys().key(XK_Down).key(XK_Return).pause(kSettleMs).key(XK_o, kModAlt).pause(kSettleMs);
                keys().text(file).key(XK_Return).pause(kSettleMs).key(XK_Up).key(XK_Return).pause(kSettleMs);
            },
            4);
    }

    void saveAs(const std::string& file) {
        ASSERT_EQ(saveDocFile(file.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
        curDocSlot().fileName = file;
        curDocSlot().modified = kDocSaved;
    }

    // Enter on the button of paragraph n.
    void followButtonAt(int n) {
        const int at = codeIndex(n, kCodeBox);
        ASSERT_GE(at, 0) << "paragraph " << n << " holds a button";
        setCursor(paraAt(n), at);
        keys().pause(kSettleMs).key(XK_Return);
    }

    // A press of the mouse on the middle of the button of paragraph n, the cursor left elsewhere.
    void clickButtonAt(int n) {
        const int at = codeIndex(n, kCodeBox);
        ASSERT_GE(at, 0) << "paragraph " << n << " holds a button";
        auto caretX = [&](int index) {
            setCursor(paraAt(n), index);
            scrollToCursor();
            return g_docView.x + g_editState.caretScreenX / kUnitsPerPixel;
        };
        const int left = caretX(at);
        const int right = caretX(at + CtrlCodeLengths[kCodeBox]);
        ASSERT_GT(right, left + 2) << "the button is drawn in the line";
        const int y = g_docView.y + g_editState.caretScreenY / kUnitsPerPixel + 3;
        setCursor(paraAt(0), 0);
        redrawCurWin();
        keys().pause(kSettleMs).click((left + right) / 2, y);
    }

    static std::string shownDoc() { return std::filesystem::path(curDocSlot().fileName).filename().string(); }
    static int cursorParaNumber() { return getCursorPara()->number; }
};

// a.qel's button goes to the bookmark of b.qel, just before b.qel's own button, which goes on to
// c.qel: two presses of Enter. ^KB twice returns to each button's place in turn; a third ^KB has
// nothing to go back to.
TEST_F(LinksTest, FollowingAcrossThreeDocumentsAndBack) {
    installLines({"c zero", "c one", "c two"});
    addBookmark(2, 1, "cb");
    saveAs(path("c.qel"));

    installLines({"b zero", "b one"});
    addBookmark(1, 0, "bb");
    const int bookmarkAt = codeIndex(1, kCodeBookmark);
    ASSERT_EQ(bookmarkAt, 0);
    linkToFile(1, CtrlCodeLengths[kCodeBookmark], path("c.qel"));
    saveAs(path("b.qel"));

    installLines({"a zero", "a one"});
    linkToFile(1, 2, path("b.qel"));
    saveAs(path("a.qel"));
    ASSERT_EQ(codeIndex(1, kCodeBox), 2);

    followButtonAt(1);
    keys().pause(kSettleMs).key(XK_Return); // b's button stands just past the bookmark
    runStep(0);
    EXPECT_EQ(shownDoc(), "c.qel");
    EXPECT_EQ(cursorParaNumber(), 2);
    EXPECT_EQ(getCursorIndex(), 1 + CtrlCodeLengths[kCodeBookmark]) << "past the bookmark's code";
    EXPECT_EQ(g_links.backStack.size(), 2u);

    keys().pause(kSettleMs).key(XK_k, kModCtrl).key(XK_b);
    runStep(0);
    EXPECT_EQ(shownDoc(), "b.qel");
    EXPECT_EQ(cursorParaNumber(), 1);
    EXPECT_EQ(getCursorIndex(), CtrlCodeLengths[kCodeBookmark]);

    keys().pause(kSettleMs).key(XK_k, kModCtrl).key(XK_b);
    runStep(0);
    EXPECT_EQ(shownDoc(), "a.qel");
    EXPECT_EQ(cursorParaNumber(), 1);
    EXPECT_EQ(getCursorIndex(), 2);

    keys().pause(kSettleMs).key(XK_k, kModCtrl).key(XK_b);
    runStep(0);
    EXPECT_EQ(shownDoc(), "a.qel");
    EXPECT_TRUE(g_links.backStack.empty());
}

// The same chain followed with the mouse: a press on a button goes where its link leads, from
// a.qel to b.qel and on to c.qel; ^KB returns to each button's place.
TEST_F(LinksTest, ClickingButtonsFollowsTheirLinksAndBackReturns) {
    installLines({"c zero", "c one"});
    addBookmark(1, 1, "cb");
    saveAs(path("c.qel"));
    installLines({"b zero", "b one"});
    addBookmark(0, 0, "bb");
    linkToFile(1, 2, path("c.qel"));
    saveAs(path("b.qel"));
    installLines({"a zero", "a one"});
    linkToFile(1, 3, path("b.qel"));
    saveAs(path("a.qel"));

    struct Step {
        const char* what;
        bool click; // a press on the button of paragraph 1, else ^KB
        const char* doc;
        int para;
        int index;
        std::size_t back;
    };
    const int mark = CtrlCodeLengths[kCodeBookmark];
    const Step steps[] = {
        {"a's button leads to b's bookmark", true, "b.qel", 0, mark, 1},
        {"b's button leads to c's bookmark", true, "c.qel", 1, 1 + mark, 2},
        {"back to b's button", false, "b.qel", 1, 2, 1},
        {"back to a's button", false, "a.qel", 1, 3, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.click)
            clickButtonAt(1);
        else
            keys().pause(kSettleMs).key(XK_k, kModCtrl).key(XK_b);
        runStep(0);
        EXPECT_EQ(shownDoc(), step.doc);
        EXPECT_EQ(cursorParaNumber(), step.para);
        EXPECT_EQ(getCursorIndex(), step.index);
        EXPECT_EQ(g_links.backStack.size(), step.back);
    }
}

// Documents moved together to another directory still find each other: the targets are stored
// relative to the document.
TEST_F(LinksTest, LinkedDocumentsMovedTogetherStillResolve) {
    std::filesystem::create_directory(m_user / "one");
    installLines({"b zero"});
    addBookmark(0, 0, "bb");
    saveAs(path("one/b.qel"));
    installLines({"a zero"});
    linkToFile(0, 0, path("one/b.qel"));
    saveAs(path("one/a.qel"));

    std::filesystem::rename(m_user / "one", m_user / "two");
    ASSERT_TRUE(openDocNamed(path("two/a.qel").c_str()));
    followButtonAt(0);
    runStep(0);
    EXPECT_EQ(curDocSlot().fileName, path("two/b.qel"));
}

// A link whose target document has become a FIFO nobody writes to: following it says at once
// that the target is no regular file, where the open waited for a writer for ever, and the window
// stays on the button with nothing to go back to.
TEST_F(LinksTest, ALinkToAFifoIsRefusedAtOnce) {
    installLines({"b zero"});
    addBookmark(0, 0, "bb");
    saveAs(path("b.qel"));
    installLines({"a zero", "a one"});
    linkToFile(1, 2, path("b.qel"));
    saveAs(path("a.qel"));
    std::filesystem::remove(path("b.qel"));
    StallingFifo target(path("b.qel"));
    ASSERT_TRUE(target.made());
    std::vector<std::string>& notices = watchNotices();
    followButtonAt(1);
    keys().pause(kSettleMs).key(XK_Escape);
    runStep(0);
    EXPECT_FALSE(target.released()) << "following the link waited on the FIFO";
    const std::string shown = path("b.qel").size() <= kMaxWholeFileNamePrefix ? path("b.qel") : "b.qel";
    EXPECT_EQ(notices, std::vector<std::string>{shown + " 는 일반 파일이 아닙니다."});
    EXPECT_EQ(shownDoc(), "a.qel");
    EXPECT_EQ(cursorParaNumber(), 1);
    EXPECT_TRUE(g_links.backStack.empty());
}

// The link block of a saved document, read with python's struct alone: the head (type 3, 617 bytes
// a button), then each record's target, bookmark and macro key count.
constexpr const char* kLinkBlockReader = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
n = int(sys.argv[2])
at = data.find(struct.pack('<II', 3, 617 * n))
assert at >= 0, 'no link block'
at += 8
for r in range(n):
    rec = data[at + 617 * r: at + 617 * (r + 1)]
    target = rec[:256].split(b'\0')[0].decode()
    mark = ''.join(chr(c) for c in struct.unpack_from('<16H', rec, 256)).split('\0')[0]
    print(target, mark, rec[612])
)";

// The records name the target relative to the saved document, whichever directory it was made in.
TEST_F(LinksTest, TheLinkBlockHoldsTargetsRelativeToTheDocument) {
    std::filesystem::create_directory(m_user / "sub");
    installLines({"b zero"});
    addBookmark(0, 0, "bb");
    saveAs(path("sub/b.qel"));
    installLines({"a zero", "a one"});
    linkToFile(0, 0, path("sub/b.qel"));
    linkToFile(1, 0, path("sub/b.qel"));
    saveAs(path("a.qel"));
    const ProgramResult result = runProgram({"python3", "-c", kLinkBlockReader, path("a.qel"), "2"});
    ASSERT_TRUE(result.started && result.exitCode == 0) << result.output;
    EXPECT_EQ(result.output, "sub/b.qel bb 0\nsub/b.qel bb 0\n");
}

// The link dialog as the user sees it after choosing a bookmark of this document: the bookmark's
// name on its row and the look of the new button.
TEST_F(LinksTest, LinkSettingsOnTheScreen) {
    installLines({"zero", "one"});
    addBookmark(1, 1, "here");
    curDocSlot().modified = kDocSaved;
    redrawScreen();
    keys().pause(kSettleMs).key(XK_k, kModCtrl).key(XK_h).pause(kSettleMs);
    keys().key(XK_Return).pause(kSettleMs).key(XK_Up).key(XK_Return).pause(kSettleMs);
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    keys().key(XK_Escape);
    runStep(0);
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "link_settings", "tests/edit/golden"));
}

// Rewrites the link block of a document with one button: "extra" appends a record of hostile
// bytes the document has no button for; "hostile" fills the one record with them (no terminator
// in any string, a key count of 255).
constexpr const char* kLinkBlockSpoiler = R"(
import struct, sys
path, how = sys.argv[1], sys.argv[2]
data = bytearray(open(path, 'rb').read())
at = data.find(struct.pack('<II', 3, 617))
assert at >= 0
if how == 'extra':
    data[at + 4:at + 8] = struct.pack('<I', 2 * 617)
    data[at + 8 + 617:at + 8 + 617] = b'\xff' * 617
else:
    data[at + 8:at + 8 + 617] = b'\xff' * 617
open(path, 'wb').write(data)
)";

// Hostile link blocks never read past a record: more records than buttons make the document a
// damaged one that does not open (the window keeps what it had); a record of hostile bytes gives
// its button a terminated record with at most 100 keys.
TEST_F(LinksTest, HostileLinkBlocksStayWithinTheRecord) {
    for (const char* how : {"extra", "hostile"}) {
        SCOPED_TRACE(how);
        const bool extra = std::string(how) == "extra";
        installLines({"b zero"});
        addBookmark(0, 0, "bb");
        saveAs(path("b.qel"));
        installLines({"a zero"});
        linkToFile(0, 0, path("b.qel"));
        saveAs(path("a.qel"));
        const ProgramResult result = runProgram({"python3", "-c", kLinkBlockSpoiler, path("a.qel"), how});
        ASSERT_TRUE(result.started && result.exitCode == 0) << result.output;
        installLines({"x"});
        curDocSlot().fileName.clear();
        EXPECT_EQ(openDocNamed(path("a.qel").c_str()), !extra);
        EXPECT_EQ(g_errorState.code, extra ? kErrDamagedFile : kErrNone);
        resetErrorState();
        if (extra) {
            EXPECT_EQ(docText(0), "x");
            continue;
        }
        const int at = codeIndex(0, kCodeBox);
        ASSERT_GE(at, 0) << docText(0);
        const BoxObj* box = getCodePayload<BoxObj>(paraText(paraAt(0)) + at);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->link, nullptr);
        EXPECT_EQ(box->link->target.back(), 0);
        EXPECT_EQ(box->link->bookmark.back(), 0);
        EXPECT_EQ(box->link->macro.name.back(), 0);
        EXPECT_EQ(box->link->macro.count, kMacroMaxKeys);
    }
}

// A link to a bookmark of its own document that was deleted since stays where it is and keeps the
// back stack as it was.
TEST_F(LinksTest, AMissingBookmarkInTheSameDocumentLeavesTheBackStack) {
    installLines({"zero", "one"});
    addBookmark(1, 1, "here");
    makeButton(
        0, 0, [&] { keys().key(XK_Return).pause(kSettleMs).key(XK_Up).key(XK_Return).pause(kSettleMs); }, 5);
    followButtonAt(0);
    runStep();
    EXPECT_EQ(cursorParaNumber(), 1) << "the link went to its bookmark";
    ASSERT_EQ(g_links.backStack.size(), 1u);

    g_links.backStack.clear();
    const int mark = codeIndex(1, kCodeBookmark);
    setCursor(paraAt(1), mark);
    keys().pause(kSettleMs).key(XK_Delete);
    runStep();
    ASSERT_EQ(codeIndex(1, kCodeBookmark), -1);
    followButtonAt(0);
    keys().pause(kSettleMs).key(XK_Escape); // the message that the bookmark is missing
    runStep();
    EXPECT_EQ(cursorParaNumber(), 0);
    EXPECT_EQ(docText(0), "<10>zero\none") << "Enter on a button breaks no line";
    EXPECT_TRUE(g_links.backStack.empty());
}

// A link with only a macro goes to the document's start and asks before it plays the macro; "no"
// (preselected) plays nothing, "yes" plays it once.
TEST_F(LinksTest, TheLinksMacroPlaysOnlyWhenTheUserSaysYes) {
    MacroRec& slot = g_macros.slots[0];
    setMacroName(slot, "typeX");
    slot.keys[0] = 'X';
    slot.count = 1;
    struct Case {
        const char* what;
        uint32_t answer;
        std::string firstPara;
    };
    const Case cases[] = {
        {"Enter takes the preselected no", XK_Return, "zero"},
        {"n", XK_n, "zero"},
        {"y", XK_y, "Xzero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installLines({"zero", "one"});
        makeButton(
            1, 1, [&] { keys().key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Return).pause(kSettleMs).key(XK_Return); },
            2);
        followButtonAt(1);
        keys().pause(kSettleMs).key(c.answer);
        runStep();
        EXPECT_EQ(docText(0).substr(0, docText(0).find('\n')), c.firstPara);
    }
}

// A changed document kept as text is asked about once when a link leaves it: "예" saves it as text
// (which leaves it marked changed, the text format holding less than the document) and the link is
// followed; the open that follows does not ask again.
TEST_F(LinksTest, LeavingAChangedTextDocumentByALinkAsksOnce) {
    installLines({"b zero", "b one"});
    saveAs(path("b.qel"));

    installLines({"a zero", "a one"});
    linkToFile(1, 2, path("b.qel"));
    curDocSlot().fileName = path("a.txt");
    curDocSlot().modified = kDocModified;
    curDocFileKind() = DocFileKind{kDocKindText, 0, false};

    followButtonAt(1);
    keys().pause(kSettleMs).key(XK_Return);
    runStep(0);
    EXPECT_EQ(shownDoc(), "b.qel");
    EXPECT_TRUE(std::filesystem::exists(path("a.txt"))) << "the text was saved";
    EXPECT_EQ(g_links.backStack.size(), 1u);
}

} // namespace
} // namespace qel::test
