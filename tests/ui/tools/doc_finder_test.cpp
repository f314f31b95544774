// The document finder as a user reaches it: the Document menu's item, the dialog's options chosen
// with the keys, the search walking a tree of documents (checked against find), the found list
// and its '+', the list shown again by the next run, and the word index built from the dialog.
#include "core/para_edit.h"
#include "core/search.h"
#include "storage/doc_summary.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"
#include "tests/support/private_dir.h"
#include "tests/support/repaint_check.h"
#include "tests/support/subprocess.h"
#include "tests/ui/tools/office_tools_fixture.h"
#include "tools/doc_finder.h"
#include "tools/quick_finder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/time.h>

namespace qel::test {
namespace {

using namespace literals;

constexpr const char* kFinderGoldens = "tests/ui/tools/golden";

PixelImage boxFromTop(std::size_t fromTop) {
    EXPECT_TRUE(LoopShot::image.has_value());
    EXPECT_GT(LoopShot::popups.size(), fromTop);
    if (!LoopShot::image || LoopShot::popups.size() <= fromTop)
        return {};
    const PopupEntry& box = LoopShot::popups[LoopShot::popups.size() - 1 - fromTop];
    return LoopShot::image->crop(box.x, box.y, box.width, box.height);
}

class DocFinderTest : public OfficeToolsTest {
protected:
    void SetUp() override {
        OfficeToolsTest::SetUp();
        ASSERT_TRUE(m_treeDir.made());
        m_tree = m_treeDir.path();
    }

    // A document of these UTF-8 paragraphs saved at `path` with the modification time `when`; the
    // window gets an empty document again.
    void writeDoc(const std::string& path, const std::vector<std::string>& paras, time_t when = 1623758400) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ParaNode* head = nullptr;
        for (const std::string& utf8 : paras) {
            const std::vector<TextCode> codes = utf8ToText(utf8);
            ParaNode* para = makePara(Units(codes.begin(), codes.end()));
            if (!head)
                initParaRing(head = para);
            else
                linkParaAfter(head->prev, para);
        }
        installAndLayoutDoc(head);
        setCursor(head, 0);
        ASSERT_EQ(saveDocFile(path.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1) << path;
        timeval times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimes(path.c_str(), times), 0);
        installDoc({""});
    }

    // The tree: documents in and below it with the word "needle" (one without), a link loop, a
    // FIFO, a hidden directory, an unreadable document and files that are not documents.
    void makeTree() {
        const time_t inRange = 1623758400; // 2021-06-15 12:00 UTC
        const time_t before = 1551441600;  // 2019-03-01 12:00 UTC
        const time_t after = 1672574400;   // 2023-01-01 12:00 UTC
        writeDoc(m_tree + "/top.qel", {"first needle here"}, inRange);
        writeDoc(m_tree + "/old.qel", {"an old needle"}, before);
        writeDoc(m_tree + "/new.qel", {"a new needle"}, after);
        writeDoc(m_tree + "/other.qel", {"nothing to see"}, inRange);
        writeDoc(m_tree + "/a/mid.qel", {"x", "the needle is in the second paragraph"}, inRange);
        writeDoc(m_tree + "/a/b/deep.qel", {"needle deep down"}, inRange);
        writeDoc(m_tree + "/a/b/report1.qel", {"needle report"}, inRange);
        writeDoc(m_tree + "/.hidden/h.qel", {"hidden needle"}, inRange);
        writeDoc(m_tree + "/a/locked.qel", {"locked needle"}, inRange);
        chmod((m_tree + "/a/locked.qel").c_str(), 0);
        std::filesystem::create_directory_symlink("..", m_tree + "/a/b/loop");
        std::filesystem::create_symlink(m_tree + "/top.qel", m_tree + "/a/link.qel");
        ASSERT_EQ(mkfifo((m_tree + "/a/pipe.qel").c_str(), 0600), 0);
        ASSERT_TRUE(writeBytes(m_tree + "/a/report.txt", std::string("report").data(), 6));
        ASSERT_TRUE(writeBytes(m_tree + "/a/b/notes.qel", std::string("not a document").data(), 14));
    }

    std::set<std::string> findLists(const std::vector<std::string>& tests) {
        std::vector<std::string> argv = {"find", m_tree, "-type", "f", "-readable", "-not", "-path", "*/.*"};
        argv.insert(argv.end(), tests.begin(), tests.end());
        const ProgramResult result = runProgram(argv);
        EXPECT_EQ(result.exitCode, 0);
        std::set<std::string> paths;
        std::istringstream in(result.output);
        for (std::string line; std::getline(in, line);)
            paths.insert(line);
        return paths;
    }

    static std::set<std::string> foundPaths() {
        std::set<std::string> paths;
        for (const FoundDoc& doc : docFinder().found())
            paths.insert(doc.path);
        return paths;
    }

    // The keys from the closed dialog's item `from` to item `to` and Enter.
    void toItem(int from, int to) {
        keys().pause(kSettleMs);
        for (; from < to; ++from)
            keys().key(XK_Down);
        for (; from > to; --from)
            keys().key(XK_Up);
        keys().key(XK_Return);
    }
    // In a pick list beside the dialog, the entry `index` from the first.
    void pick(int index) {
        keys().pause(kSettleMs).key(XK_Home);
        for (int i = 0; i < index; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return);
    }
    void type(const std::string& text) { keys().pause(kSettleMs).text(text).key(XK_Return); }
    // Location "이하 디렉토리" with the tree as the directory: the dialog is left on item 1.
    void chooseTree() {
        toItem(0, 1);
        pick(1);
        type(m_tree);
    }
    // The command, the tree as its location and a search of the text.
    void searchTree(const std::string& text) {
        chooseMenu(1, 7);
        chooseTree();
        toItem(1, 0);
        type(text);
    }
    void runScript() { runThenQuit(); }

    // The program's window as it first opens (900 by 636 pixels) with the installation's settings,
    // the full menus, no clock (its time is no part of what is compared) and the English keyboard.
    void useProgramWindow() {
        ui.reset();
        ui = std::make_unique<HeadlessUi>(900, 636);
        ASSERT_TRUE(startHeadlessEditor(kUnitsPerPixel));
        keys().setExhaustedWord(kAltXWord);
        useInstalledSettings();
        g_config.set(cfg::kShortcutMenu, 0);
        g_config.set(cfg::kClock, 0);
        applyScreenOptions();
        initMenus();
        setCurrentKeyboard(kKbdEnglish);
        redrawScreen();
    }

    // The documents' paths fit the index's records and the dialog's directory field.
    PrivateDir m_treeDir{"finder", 40};
    std::string m_tree;
};

TEST_F(DocFinderTest, TextSearchOfATreeListsWhatFindLists) {
    makeTree();
    // A range from 2020-01-01 to 2021-12-31, as the date form leaves it.
    docFinder().options().dateOn = true;
    docFinder().options().dateFrom = (2020 - 1980) << 9 | 1 << 5 | 1;
    docFinder().options().dateTo = (2021 - 1980) << 9 | 12 << 5 | 31;
    searchTree("needle");
    keys().pause(kSettleMs).key(XK_Escape);
    runScript();
    EXPECT_EQ(foundPaths(), findLists({"-name", "*.qel", "!", "-name", "other.qel", "!", "-name", "notes.qel",
                                       "-newermt", "2020-01-01 00:00", "!", "-newermt", "2022-01-01 00:00"}));
    EXPECT_TRUE(docFinder().options().dateOn);
    // The hit's place is kept: the second paragraph of mid.qel.
    const auto mid = std::find_if(docFinder().found().begin(), docFinder().found().end(),
                                  [&](const FoundDoc& doc) { return doc.path == m_tree + "/a/mid.qel"; });
    ASSERT_NE(mid, docFinder().found().end());
    EXPECT_EQ(mid->para, 1);
    EXPECT_EQ(std::filesystem::file_size(m_user / "finddocd.lst"), 10900u);
}

TEST_F(DocFinderTest, NameSearchFindsTheDocumentsOfThePattern) {
    makeTree();
    chooseMenu(1, 7);
    chooseTree();
    toItem(1, 2); // 종류: 파일이름
    pick(2);
    toItem(2, 0);
    type("rep*");
    keys().pause(kSettleMs).key(XK_Escape);
    runScript();
    std::set<std::string> expected = findLists({"-name", "rep*"});
    expected.erase(m_tree + "/a/report.txt"); // not a document
    EXPECT_EQ(foundPaths(), expected);
}

// The unsaved untitled document stays as it was through a text search, and Esc in the list leaves
// the cursor where it was.
TEST_F(DocFinderTest, EscLeavesTheUnsavedDocumentAndTheCursor) {
    makeTree();
    installDoc({"my unsaved words", "second line"});
    curDocSlot().fileName.clear();
    curDocSlot().modified = kDocModified;
    setCursor(g_editState.curText->next, 3);
    searchTree("needle");
    keys().pause(kSettleMs).key(XK_Escape);
    runScript();
    EXPECT_FALSE(docFinder().found().empty());
    EXPECT_EQ(docText(0), "my unsaved words\nsecond line");
    EXPECT_EQ(curDocSlot().modified, kDocModified);
    EXPECT_TRUE(curDocSlot().fileName.empty());
    EXPECT_EQ(g_editState.cursorPara, g_editState.curText->next);
    EXPECT_EQ(g_editState.cursorIndex, 3);
}

TEST_F(DocFinderTest, AChosenDocumentOpensWithTheCursorOnTheText) {
    writeDoc(m_tree + "/only.qel", {"x", "find the needle here"});
    searchTree("needle");
    keys().pause(kSettleMs).key(XK_Down).key(XK_Return);
    runScript();
    EXPECT_EQ(curDocSlot().fileName, m_tree + "/only.qel");
    EXPECT_EQ(g_editState.cursorPara, g_editState.curText->next);
    EXPECT_EQ(g_editState.cursorIndex, 9);
}

// On a fresh start no search has set the search state up yet (it is as the program holds it before
// the editor's first find): the finder without an index still finds the word in each of the three
// documents that hold it, and the chosen one opens with the cursor on the word.
TEST_F(DocFinderTest, WithoutAnIndexAFreshStartFindsTheWord) {
    writeDoc(m_tree + "/one.qel", {"a needle"});
    writeDoc(m_tree + "/two.qel", {"x", "two needle"});
    writeDoc(m_tree + "/three.qel", {"needle three"});
    writeDoc(m_tree + "/none.qel", {"nothing"});
    g_searchState = SearchState{};
    ASSERT_EQ(docFinder().options().method, kFindNoIndex);
    searchTree("needle");
    keys().pause(kSettleMs).key(XK_Down).key(XK_Return);
    runScript();
    EXPECT_EQ(foundPaths(), (std::set<std::string>{m_tree + "/one.qel", m_tree + "/two.qel", m_tree + "/three.qel"}));
    const std::map<std::string, std::pair<int, int>> places = {
        {m_tree + "/one.qel", {0, 2}}, {m_tree + "/two.qel", {1, 4}}, {m_tree + "/three.qel", {0, 0}}};
    const auto place = places.find(curDocSlot().fileName);
    ASSERT_NE(place, places.end()) << curDocSlot().fileName;
    const ParaNode* para = g_editState.curText;
    for (int i = 0; i < place->second.first; ++i)
        para = para->next;
    EXPECT_EQ(g_editState.cursorPara, para);
    EXPECT_EQ(g_editState.cursorIndex, place->second.second);
}

// The found line on the second page, whose lines stand at no whole pixel, comes into the view as its
// last line: below its text down to the status line nothing of the document is drawn, not even the
// top row of the next line's glyphs (the strokes of 한 and 춤), and the screen is what a full repaint
// draws.
TEST_F(DocFinderTest, TheFoundLineAtTheViewsBottomLeavesNothingBelowIt) {
    useProgramWindow();
    std::vector<std::string> paras;
    for (int i = 0; i < 60; ++i)
        paras.push_back("줄 " + std::to_string(i) + " 한글 문서의 흐름 춤");
    paras[45] = "the needle here";
    writeDoc(m_tree + "/long.qel", paras);
    searchTree("needle");
    keys().pause(kSettleMs).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs);
    RepaintCheck check;
    check.arm(ui->screen, keys(), "finder-found-line");
    runScript();
    check.disarm();
    for (const std::string& failure : check.failures())
        ADD_FAILURE() << failure;
    ASSERT_EQ(curDocSlot().fileName, m_tree + "/long.qel");
    const EditState& edit = g_editState;
    ASSERT_EQ(edit.cursorPara->number, 45);
    const int lineHeight = getLineHeight(edit.cursorPara, edit.cursorLine);
    const int lineBottom = edit.caretScreenY + lineHeight + getLineGap(edit.cursorPara, edit.cursorLine);
    ASSERT_GE(lineBottom, edit.viewHeight - kUnitsPerPixel) << "the found line is not the view's last";
    const PixelImage& screen = check.lastIncremental();
    const int below = g_docView.y + (edit.caretScreenY + lineHeight) / kUnitsPerPixel + 1;
    EXPECT_EQ(inkIn(screen, 0, below, screen.width, g_graphics.statusLineTop - below), 0);
}

// The next run shows the list at once; '+' edits a document's summary and the list shows the new
// title; "- 새로 찾기 -" runs the dialog again.
TEST_F(DocFinderTest, TheListComesBackAndPlusEditsTheSummary) {
    writeDoc(m_tree + "/one.qel", {"needle one"});
    writeDoc(m_tree + "/two.qel", {"needle two"});
    searchTree("needle");
    keys().pause(kSettleMs).key(XK_Escape);
    runScript();
    ASSERT_EQ(docFinder().found().size(), 2u);
    const std::string first = docFinder().found()[0].path;

    docFinder().reset();
    chooseMenu(1, 7);
    keys().pause(kSettleMs).key(XK_Down).text("+");
    // The title, then Enter through the summary's lines to the end of the form.
    keys().pause(kSettleMs).text("NEWTITLE");
    for (int line = 0; line < 9; ++line)
        keys().key(XK_Return);
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    keys().pause(kSettleMs).key(XK_Home).key(XK_Return); // a new search: the dialog
    keys().pause(kSettleMs).key(XK_Escape);
    runScript();
    DocSummary summary;
    std::string title;
    ASSERT_TRUE(readDocSummary(first, summary, title));
    EXPECT_EQ(title, "NEWTITLE");
    ASSERT_EQ(docFinder().found().size(), 2u);
    EXPECT_EQ(docFinder().found()[0].title, "NEWTITLE");
    EXPECT_TRUE(matchesGolden(boxFromTop(0), "finder_dialog", kFinderGoldens));
    // The list file holds the new title for the next run.
    docFinder().reset();
    ASSERT_TRUE(docFinder().loadFoundList());
    EXPECT_EQ(docFinder().found()[0].title, "NEWTITLE");
}

// The list of the last search comes back from "finddocd.lst" on the next run, before any search.
TEST_F(DocFinderTest, FoundListGolden) {
    docFinder().found() = {{"/home/kim/docs/report-2021.qel", "보고서"_jh, 3, 7},
                           {"/home/kim/docs/meetings/minutes.qel", "회의록"_jh, 0, 0},
                           {"/home/kim/a/very/long/path/that/the/list/shortens/to/forty/notes.qel", "", 1, 2}};
    ASSERT_TRUE(docFinder().saveFoundList());
    docFinder().reset();
    chooseMenu(1, 7);
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    keys().pause(kSettleMs).key(XK_Escape);
    runScript();
    EXPECT_TRUE(matchesGolden(boxFromTop(0), "finder_found_list", kFinderGoldens));
    ASSERT_EQ(docFinder().found().size(), 3u);
    EXPECT_EQ(docFinder().found()[0].para, 3);
    EXPECT_EQ(docFinder().found()[0].index, 7);
}

// The kind and the method exclude each other; Esc in the date form turns the range off.
TEST_F(DocFinderTest, OptionsFollowEachOther) {
    docFinder().options().dateOn = true;
    chooseMenu(1, 7);
    toItem(0, 3); // 방법: 낱말색인
    pick(1);
    toItem(3, 2); // 종류: 문서요약
    pick(1);
    toItem(2, 4); // 날짜: 기간 지정, then Esc in the form
    pick(1);
    keys().pause(kSettleMs).key(XK_Escape);
    keys().pause(kSettleMs).key(XK_Escape);
    runScript();
    EXPECT_EQ(docFinder().options().kind, kFindBySummary);
    EXPECT_EQ(docFinder().options().method, kFindNoIndex);
    EXPECT_FALSE(docFinder().options().dateOn);
}

// The index is built from the dialog with its status box, then searched by word.
TEST_F(DocFinderTest, IndexBuiltFromTheDialogIsSearched) {
    writeDoc(m_tree + "/w1.qel", {"학교에서 공부"});
    writeDoc(m_tree + "/w2.qel", {"공부 Apple"});
    writeDoc(m_tree + "/a/w3.qel", {"학교가 크다"});
    chooseMenu(1, 7);
    chooseTree();
    toItem(1, 3); // 방법: 낱말색인
    pick(1);
    // The screen while the notice that the build is done stands over the status box.
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
        if (g_popups.depth >= 2) {
            LoopShot::image = LoopShot::screen->image();
            LoopShot::popups.assign(g_popups.entries.begin(), g_popups.entries.begin() + g_popups.depth + 1);
        }
        return LoopShot::keys->wait(timeoutMs);
    };
    toItem(3, 6);                           // build
    keys().pause(kSettleMs).key(XK_Return); // the notice that it is done
    keys().pause(kSettleMs).key(XK_Escape); // the dialog came back
    runScript();
    EXPECT_TRUE(matchesGolden(boxFromTop(1), "finder_index_status", kFinderGoldens));
    EXPECT_TRUE(std::filesystem::exists(m_user / "qel.qqf"));

    chooseMenu(1, 7);
    toItem(0, 0);
    type("apple");
    keys().pause(kSettleMs).key(XK_Escape);
    runScript();
    EXPECT_EQ(foundPaths(), std::set<std::string>{m_tree + "/w2.qel"});
}

// Documents whose full paths do not fit the index's records are left out, never stored under a cut
// path: the build over the tree and the tidy run over the queue of saved documents each say how
// many, once, after the notice that they are done.
TEST_F(DocFinderTest, DocumentsWhosePathsAreTooLongAreLeftOutAndCounted) {
    struct Case {
        int item; // of the dialog
        const char* done;
    };
    const std::string longDir = m_tree + "/" + std::string(90, 'd');
    const std::string index = (m_user / "qel.qqf").string();
    ASSERT_EQ(quickFinder().findLists(), 0); // saving queues the documents for the tidy run
    for (const Case& c : {Case{6, "빠른 찾기 색인 만들기가 끝났습니다"}, Case{7, "빠른 찾기 색인 정리가 끝났습니다"}}) {
        SCOPED_TRACE(c.done);
        std::filesystem::remove(index);
        writeDoc(m_tree + "/short.qel", {"짧은 경로"});
        writeDoc(longDir + "/long1.qel", {"긴 경로"});
        writeDoc(longDir + "/long2.qel", {"긴 경로"});
        std::vector<std::string>& notices = watchNotices();
        chooseMenu(1, 7);
        chooseTree();
        toItem(1, c.item);
        keys().pause(kSettleMs).key(XK_Return); // the notice that it is done
        keys().pause(kSettleMs).key(XK_Return); // the count of the documents left out
        keys().pause(kSettleMs).key(XK_Escape); // the dialog came back
        runScript();
        EXPECT_EQ(notices, (std::vector<std::string>{c.done, "경로가 너무 길어 색인하지 못한 파일: 2개"}));

        QuickFinder& finder = quickFinder();
        ASSERT_EQ(finder.open(index), 0);
        ASSERT_EQ(finder.readHeader(), 0);
        std::vector<std::string> records;
        for (int n = 1; n <= finder.fileCount(); ++n) {
            IndexFileRec record;
            ASSERT_EQ(finder.readFileRecord(n, record), 0);
            if (!record.path.empty())
                records.push_back(record.path);
        }
        finder.close();
        EXPECT_EQ(records, std::vector<std::string>{m_tree + "/short.qel"});
    }
    quickFinder().reset();
}

} // namespace
} // namespace qel::test
