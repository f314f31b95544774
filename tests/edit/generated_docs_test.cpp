// Documents generated from marks, through the editing loop: contents marks set with Ctrl+K T and
// the tools menu, index marks with Ctrl+K I, the contents, table and picture lists, the index and
// the note list made through the menus, the destination list and the file-name form. Each
// generated file is read back as a document.
#include "core/bridge/editor_modes.h"
#include "core/code_pass.h"
#include "core/outline_num.h"
#include "core/page_table.h"
#include "core/para_list.h"
#include "core/payload_registry.h"
#include "edit/sub_text.h"
#include "objects/table_cells.h"
#include "storage/doc_load.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/picture_doc_support.h"
#include "tests/support/repaint_check.h"
#include "tools/doc_index_sort.h"
#include "tools/generated_docs_hooks.h"
#include "tools/generated_docs_output.h"
#include "tools/generated_docs_passes.h"
#include "ui/menus/menu_bar.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {
namespace {

namespace fs = std::filesystem;

// A paragraph as the user reads it: characters in UTF-8, a tab as '\t', other codes left out.
std::string readablePara(const ParaNode* para) {
    std::string text;
    const TextCode* units = paraText(para);
    for (int i = 0; i + 1 < para->length; i += getCodeLength(units[i])) {
        if (units[i] == kCodeTab)
            text += '\t';
        else if (!isCtrlCode(units[i]))
            text += textToUtf8(units + i, 1);
    }
    return text;
}

// The printed page number of the page holding the paragraph's first line, from the page table.
int pageOf(ParaNode* para) {
    LinePos pos = makeTextPos(para, 0);
    searchPageTable(pos);
    return getPageTable()[pos.page].pageNumber;
}

ParaNode* paraAt(int n) {
    ParaNode* para = g_editState.curText;
    for (int i = 0; i < n; ++i)
        para = para->next;
    return para;
}

class GeneratedDocsTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        m_temp = makePrivateDir("gen-temp");
        ASSERT_FALSE(m_temp.empty());
        g_dirTable.dirs[kDirTemp] = m_temp + "/";
        g_editorModes.settings.shortMenus = false;
        showMenuBar();
        setCurrentKeyboard(kKbdEnglish);
    }

    void TearDown() override {
        EXPECT_TRUE(fs::is_empty(m_temp)) << "a temporary file was left behind";
        removePrivateDir(m_temp);
        MainLoopTest::TearDown();
    }

    std::string userPath(const std::string& name) const { return (m_user / name).string(); }

    // F10, the menu's digit, Down to the item and Enter; then Down to the sub-item and Enter.
    void choose(int menu, int item, int sub = -1) {
        updateMenuStates(true);
        int downs = 0;
        for (int i = 0; i < item; ++i)
            if (isMenuItemVisible(menu, i) && isMenuItemEnabled(menu, i) &&
                std::string(g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(menu, i))].data()) != "-")
                ++downs;
        keys().key(XK_F10).text(std::to_string((menu + 1) % 10)).key(XK_Home);
        for (int d = 0; d < downs; ++d)
            keys().key(XK_Down);
        keys().key(XK_Return);
        if (sub >= 0) {
            keys().key(XK_Home);
            for (int d = 0; d < sub; ++d)
                keys().key(XK_Down);
            keys().key(XK_Return);
        }
    }

    // The destination list's item, then for a file the name and the title fields of the form.
    void answerDestination(int destination, const std::string& file = {}) {
        keys().pause(kSettleMs).key(XK_Home);
        for (int d = 0; d < destination; ++d)
            keys().key(XK_Down);
        keys().key(XK_Return);
        if (destination != kGenToCursor)
            keys().pause(kSettleMs).text(file + "\r").text("\r");
    }

    void runScript(int saveQuestions) {
        keys().pause(kSettleMs);
        quitAnswering(saveQuestions);
        g_mainLoop.quit = false;
        runLoop();
    }

    // The paragraphs of a generated document, read into a new empty document.
    std::vector<std::string> readGenerated(const std::string& file) {
        installDoc({""});
        EXPECT_EQ(loadDocFile(file.c_str(), kLoadInsert), 1) << file;
        std::vector<std::string> lines;
        for (const ParaNode* para = g_editState.curText->next; para != g_editState.curText; para = para->next)
            lines.push_back(readablePara(para));
        return lines;
    }

    // A column narrow enough for the screen to show it whole, leaders and page numbers too.
    static void narrowColumn() {
        PageSetup& setup = curDocSlot().pageSetup;
        setup.margins[kMarginRight] = static_cast<int16_t>(setup.paperWidth - setup.margins[kMarginLeft] - 7200);
        ASSERT_TRUE(loadPageSetup());
    }

    std::string m_temp;
};

// Headings marked with Ctrl+K T and the tools menu across several pages, a mark in a table cell,
// in a table caption and in a picture caption: each list holds a line per mark of its kind, with
// the page the page table gives the mark's paragraph (or the frame's).
TEST_F(GeneratedDocsTest, ContentsAndListsHoldEachMarkWithItsPage) {
    std::vector<std::string> texts;
    for (int i = 0; i < 150; ++i)
        texts.push_back("filler " + std::to_string(i));
    texts[1] = "Introduction";
    texts[70] = "Methods";
    texts[140] = "Results";
    texts[100] = "";
    installDoc(texts);
    ASSERT_TRUE(insertPictureFirst(newPictureFrame(userPath("absent.pcx"), 100, 100, 1500, 1500)));
    // The table goes into the empty paragraph 100 (101 after the picture's paragraph).
    setCursor(paraAt(101), 0);
    BoxObj* table = insTableByWidths(1, 2, std::array<int32_t, 2>{3000, 3000});
    ASSERT_NE(table, nullptr);
    renumberDoc();
    layoutWholeDoc();
    setCursor(g_editState.curText, 0);
    scrollToCursor();
    resetErrorState();

    // Ctrl+K T on the introduction and the methods; the outline item before the results is
    // inserted with Ctrl+Ins and the mark set through the menu.
    for (int n : {2, 71, 141}) {
        setCursor(paraAt(n), 0);
        scrollToCursor();
        if (n == 141) {
            keys().key(XK_Insert, kModCtrl);
            choose(8, 6, kContentsHeadings);
        } else {
            keys().key(XK_k, kModCtrl).key(XK_t);
        }
        runScript(1);
        ASSERT_EQ(g_errorState.code, kErrNone);
    }

    // The first cell, entered from the paragraph above the table.
    setCursor(paraAt(100), 0);
    keys().key(XK_Down).text("Cell heading");
    choose(8, 6, kContentsHeadings);
    keys().key(XK_Escape);
    runScript(1);
    if (g_docWindows.editCtx != kEditMainText)
        leaveSubText(true);
    // The captions, entered as the frame dialogs enter them, typed and marked through the menu.
    auto* picture = getCodePayload<PictureObj>(paraText(g_editState.curText));
    ASSERT_NE(picture, nullptr);
    struct Caption {
        FrameObj* frame;
        int kind;
        int subtype;
        const char* words;
    };
    for (const auto& [frame, kind, subtype, words] :
         {Caption{table, kSubTableCaption, kContentsTables, " prices"},
          Caption{picture, kSubPictureCaption, kContentsPictures, " a map"}}) {
        ASSERT_TRUE(enterSubText(frame, kind, kEnterNew, false));
        frame->hasCaption = 1;
        keys().key(XK_End).text(words);
        choose(8, 6, subtype);
        runScript(1);
        if (g_docWindows.editCtx != kEditMainText)
            leaveSubText(true);
    }
    layoutWholeDoc();
    resetErrorState();

    const std::string contents = userPath("contents.qel");
    const std::string tables = userPath("tables.qel");
    const std::string pictures = userPath("pictures.qel");
    setCursor(g_editState.curText, 0);
    scrollToCursor();
    for (const auto& [kind, file] : {std::pair<int, std::string>{kContentsHeadings, contents},
                                     {kContentsTables, tables},
                                     {kContentsPictures, pictures}}) {
        choose(8, 7, kind);
        answerDestination(kGenToFile, file);
        runScript(1);
        ASSERT_EQ(g_errorState.code, kErrNone) << g_errorState.customText.data();
    }

    paginateUpTo(-1, false);
    ParaNode* results = paraAt(141);
    OutlineLabel label{};
    ASSERT_EQ(paraText(results)[0], kCodeOutline);
    const int labelLength = fmtOutlineNum(readOutlineCode(paraText(results)), label);
    const std::string outline = textToUtf8(label.data(), static_cast<std::size_t>(labelLength));
    const int tablePage = pageOf(paraAt(101));
    const std::vector<std::string> expectedContents = {
        "Introduction\t" + std::to_string(pageOf(paraAt(2))),
        "Methods\t" + std::to_string(pageOf(paraAt(71))),
        "Cell heading\t" + std::to_string(tablePage),
        outline + "Results\t" + std::to_string(pageOf(results)),
    };
    EXPECT_GT(pageOf(results), pageOf(paraAt(71)));
    EXPECT_GT(pageOf(paraAt(71)), pageOf(paraAt(2)));
    const std::vector<std::string> expectedTables = {"표 1 prices\t" + std::to_string(tablePage)};
    const std::vector<std::string> expectedPictures = {"그림 1 a map\t1"};
    EXPECT_EQ(readGenerated(contents), expectedContents);
    EXPECT_EQ(readGenerated(tables), expectedTables);
    EXPECT_EQ(readGenerated(pictures), expectedPictures);
}

// A contents list inserted at the cursor only: the lines show under the cursor with their dotted
// leaders up to the page numbers at the right edge, the document counts as modified, and the
// temporary file is gone.
TEST_F(GeneratedDocsTest, ContentsAtTheCursorShowDottedLeadersToTheirPages) {
    installDoc({"", "Introduction", "Methods", "Results"});
    narrowColumn();
    paraAt(1)->flags |= kParaPageBreak;
    paraAt(2)->flags |= kParaPageBreak;
    layoutWholeDoc();
    setCursor(g_editState.curText, 0);
    for (int i = 0; i < 3; ++i)
        keys().key(XK_Down).key(XK_Home).key(XK_k, kModCtrl).key(XK_t).pause(kSettleMs);
    runScript(1);
    setCursor(g_editState.curText, 0);
    scrollToCursor();
    choose(8, 7, kContentsHeadings);
    answerDestination(kGenToCursor);
    runScript(1);
    EXPECT_EQ(g_errorState.code, kErrNone);
    EXPECT_EQ(curDocSlot().modified, kDocModified);
    std::vector<std::string> lines;
    for (const ParaNode* para = g_editState.curText; lines.size() < 4; para = para->next)
        lines.push_back(readablePara(para));
    EXPECT_EQ(lines, (std::vector<std::string>{"", "Introduction\t1", "Methods\t2", "Results\t3"}));
    const TabStop stop = getTabSet(getParaShapeOf(paraAt(1)).tabSet).stops[0];
    EXPECT_EQ(stop.kind, kTabRight);
    EXPECT_EQ(stop.leader, 1);
    EXPECT_EQ(getParaShapeOf(paraAt(1)).lineSpacing, 150);
    redrawScreen();
    EXPECT_TRUE(matchesGolden(ui->screen.image(), "contents_at_cursor", "tests/edit/golden"));
}

// Contents made at the cursor on the view's last line go in below it: the cursor goes past them to
// the text that follows and the view follows the cursor, so the whole list shows, and the screen is
// what a full repaint draws.
TEST_F(GeneratedDocsTest, ContentsInsertedBelowTheViewComeIntoView) {
    std::vector<std::string> texts = {"Introduction", "Methods", "Results"};
    for (int i = 0; i < 40; ++i)
        texts.push_back("filler paragraph " + std::to_string(i));
    installDoc(texts);
    narrowColumn();
    for (int i = 0; i < 3; ++i)
        keys().key(XK_k, kModCtrl).key(XK_t).pause(kSettleMs).key(XK_Down).key(XK_Home);
    // Ctrl+PgUp to the document's top, Ctrl+End to the view's last line.
    keys().key(XK_Prior, kModCtrl).pause(kSettleMs).key(XK_End, kModCtrl);
    runScript(1);
    const int viewTop = getViewTop();
    ParaNode* const cursorPara = g_editState.cursorPara;
    ASSERT_GT(cursorPara->number, 3);

    choose(8, 7, kContentsHeadings);
    answerDestination(kGenToCursor);
    RepaintCheck check;
    check.arm(ui->screen, keys(), "contents-below-view");
    runScript(1);
    check.disarm();
    EXPECT_GT(check.comparisons(), 0);
    for (const std::string& failure : check.failures())
        ADD_FAILURE() << failure;
    std::vector<std::string> inserted;
    for (const ParaNode* para = cursorPara->next; inserted.size() < 3; para = para->next)
        inserted.push_back(readablePara(para));
    EXPECT_EQ(inserted, (std::vector<std::string>{"Introduction\t1", "Methods\t1", "Results\t1"}));
    EXPECT_EQ(g_editState.cursorPara->number, cursorPara->number + 4);
    EXPECT_EQ(g_editState.cursorIndex, 0);
    EXPECT_GT(getViewTop(), viewTop) << "the view stayed where it was";
    EXPECT_TRUE(matchesGolden(check.lastIncremental(), "contents_below_view", "tests/edit/golden"));
}

// An index document made with the index command into a file: its paragraphs without the empty
// ones.
std::vector<std::string> nonEmpty(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (!line.empty())
            out.push_back(line);
    return out;
}

// Index marks set with Ctrl+K I on the words at the cursor (the prompts keep the word as the first
// key and no second key); the index made through the tools menu lists each word once with its
// pages, a repeated page once, under the heading of its initial.
TEST_F(GeneratedDocsTest, IndexMarksSetByKeysListTheirPages) {
    std::vector<Units> texts = {utf8ToText("사과 one"), utf8ToText("사과 two"), utf8ToText("배 three"),
                                utf8ToText("사과 four"), utf8ToText("apple")};
    ParaNode* head = makePara(texts[0]);
    initParaRing(head);
    for (std::size_t i = 1; i < texts.size(); ++i)
        linkParaAfter(head->prev, makePara(texts[i]));
    installAndLayoutDoc(head);
    // Pages 1, 1, 2, 3 and 3.
    paraAt(1)->flags |= kParaPageBreak;
    paraAt(2)->flags |= kParaPageBreak;
    layoutWholeDoc();
    setCursor(head, 0);
    scrollToCursor();
    curDocSlot().modified = kDocSaved;
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            keys().key(XK_Down);
        keys()
            .key(XK_Home)
            .key(XK_k, kModCtrl)
            .key(XK_i)
            .pause(kSettleMs)
            .key(XK_Return)
            .pause(kSettleMs)
            .key(XK_Return);
    }
    const std::string index = userPath("index.qel");
    choose(8, 8, 1);
    answerDestination(kGenToFile, index);
    runScript(1);
    EXPECT_EQ(g_errorState.code, kErrNone);
    EXPECT_EQ(nonEmpty(readGenerated(index)),
              (std::vector<std::string>{"(a)", "apple  3", "(ㅂ)", "배  2", "(ㅅ)", "사과  1, 3"}));
}

// The index command on a document without index marks says so and leaves the file the user
// may have meant untouched: no question is asked and nothing is written.
TEST_F(GeneratedDocsTest, AnIndexWithoutMarksSaysSoAndKeepsTheOldFile) {
    installDoc({"no marks here"});
    const std::string index = userPath("index.qel");
    std::ofstream(index, std::ios::binary) << "an older index";
    const std::vector<std::string>& notices = watchNotices();
    choose(8, 8, 1);
    keys().pause(kSettleMs).key(XK_Return);
    runScript(0);
    std::ifstream in(index, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an older index");
    EXPECT_FALSE(fs::exists(userPath("index.BAK")));
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "찾아보기 표시가 없습니다.");
}

// The note list through the layout menu: every footnote and endnote paragraph in text order.
TEST_F(GeneratedDocsTest, TheNoteListHoldsEveryNoteParagraphInTextOrder) {
    installDoc({"first", "second"});
    for (const auto& [para, kind, text] :
         {std::tuple<int, int, const char*>{0, 1, "end note"}, std::tuple<int, int, const char*>{1, 0, "note one"}}) {
        setCursor(paraAt(para), 0);
        scrollToCursor();
        choose(5, 2, kind);
        keys().pause(kSettleMs).text(text).key(XK_Escape);
        runScript(1);
        if (g_docWindows.editCtx != kEditMainText)
            leaveSubText(true);
    }
    const std::string notes = userPath("notes.qel");
    std::ofstream(notes, std::ios::binary) << "older notes";
    choose(5, 2, 4);
    keys().pause(kSettleMs).text(notes + "\r").text("\r").pause(kSettleMs).key(XK_y);
    runScript(1);
    EXPECT_EQ(g_errorState.code, kErrNone);
    // The endnote comes first: it stands before the footnote in the text.
    EXPECT_EQ(readGenerated(notes), (std::vector<std::string>{"end note", "note one"}));
    std::ifstream backup(userPath("notes.BAK"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(backup), {}), "older notes");
}

// An index mark of the keys (UTF-8).
Units indexMark(const std::string& main, const std::string& sub = {}) {
    Units mark(kIndexMarkUnits, 0);
    mark.front() = mark.back() = kCodeIndexMark;
    const Units mainCodes = utf8ToText(main);
    const Units subCodes = utf8ToText(sub);
    std::copy(mainCodes.begin(), mainCodes.end(), mark.begin() + kIndexMainKey);
    std::copy(subCodes.begin(), subCodes.end(), mark.begin() + kIndexSubKey);
    return mark;
}

// A document of a page per paragraph, each paragraph holding the marks and a word.
void installMarkedPages(const std::vector<std::vector<Units>>& pages) {
    std::vector<ParaNode*> paras;
    for (const std::vector<Units>& marks : pages) {
        Units units;
        for (const Units& mark : marks)
            units.insert(units.end(), mark.begin(), mark.end());
        units.push_back('x');
        paras.push_back(makePara(units));
    }
    initParaRing(paras.front());
    for (std::size_t i = 1; i < paras.size(); ++i)
        linkParaAfter(paras[i - 1], paras[i]);
    for (ParaNode* para : paras) {
        updateCodeMask(para);
        para->flags |= kParaPageBreak;
    }
    installAndLayoutDoc(paras.front());
    setCursor(paras.front(), 0);
    curDocSlot().modified = kDocSaved;
}

std::string g_indexFile; // the name the form is answered with

void answerIndexQuestions(const std::string& file) {
    g_indexFile = file;
    g_genUiHooks.chooseDestination = [](int) { return int{kGenToFile}; };
    g_genUiHooks.askFileName = [](const char*, std::string& name) {
        name = g_indexFile;
        return true;
    };
}

// The cases of the index as one table: pages of one key collected once each, sub-keys under their
// main key, keys equal but for hyphens and blanks merged, and a heading of the lone initial before
// each initial's entries, a double initial included.
TEST_F(GeneratedDocsTest, IndexEntriesGroupPagesUnderTheirHeadings) {
    installMarkedPages({
        {indexMark("가", "나")},                  // page 1
        {indexMark("가", "다")},                  // 2
        {indexMark("사과"), indexMark("사과")},   // 3
        {indexMark("email")},                     // 4
        {indexMark("e-mail"), indexMark("까치")}, // 5
        {indexMark("가", "나")},                  // 6
        {indexMark("사과")},                      // 7
    });
    const std::string index = userPath("cases.qel");
    answerIndexQuestions(index);
    ASSERT_TRUE(makeIndex()) << g_errorState.code;
    EXPECT_EQ(curDocSlot().modified, kDocSaved) << "a file only leaves the document as it was";
    const std::vector<std::string> lines = readGenerated(index);
    EXPECT_EQ(lines, (std::vector<std::string>{"", "(e)", "", "email  4, 5", "", "(ㄱ)", "", "가", "  나  1, 6",
                                               "  다  2", "", "(ㄲ)", "", "까치  5", "", "(ㅅ)", "", "사과  3, 7"}));
}

// 57,360 marks fill the run file's 239 runs while they are still being collected: the index
// fails, the old file stays as it was and no temporary is left (the fixture checks the
// temporary directory).
TEST_F(GeneratedDocsTest, AnIndexOfTooManyMarksFailsAndLeavesNothing) {
    const std::vector<Units> marks(239, indexMark("key"));
    installMarkedPages(std::vector<std::vector<Units>>(240, marks));
    const std::string index = userPath("many.qel");
    std::ofstream(index, std::ios::binary) << "the old index";
    answerIndexQuestions(index);
    g_fileUiHooks.askYesNo = [](const std::string&, int) { return 0; };
    EXPECT_FALSE(makeIndex());
    ASSERT_EQ(g_errorState.code, kErrCustom);
    EXPECT_EQ(johabToUtf8(g_errorState.customText.data()), "찾아보기 표시가 너무 많습니다.");
    std::ifstream in(index, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old index");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_user), fs::directory_iterator()), 1)
        << "no replacement and no backup beside the old file";
}

// A document that names itself as its next file: the index walks it once and stops with the
// message naming it; no index is written and no temporary is left.
TEST_F(GeneratedDocsTest, AnIndexOfADocumentChainedToItselfStopsNamingIt) {
    installMarkedPages({{indexMark("가")}, {indexMark("나")}});
    struct Cwd {
        fs::path old = fs::current_path();
        ~Cwd() { fs::current_path(old); }
    } cwd;
    fs::current_path(m_user);
    PageSetup& setup = curDocSlot().pageSetup;
    setup.nextDoc.fill(0);
    std::snprintf(setup.nextDoc.data(), setup.nextDoc.size(), "self.qel");
    ASSERT_EQ(saveDocFile("self.qel", kSaveDoc, kFileKindDocV300, false, false), 1);
    curDocSlot().fileName = userPath("self.qel");
    curDocSlot().modified = kDocSaved;
    const std::string index = userPath("index.qel");
    answerIndexQuestions(index);
    EXPECT_FALSE(makeIndex());
    ASSERT_EQ(g_errorState.code, kErrCustom);
    EXPECT_EQ(johabToUtf8(g_errorState.customText.data()), "연결된 문서 가운데 같은 문서가 다시 나옵니다.");
    EXPECT_EQ(g_errorState.detail, "(self.qel)");
    EXPECT_FALSE(fs::exists(index));
    EXPECT_EQ(curDocSlot().fileName, userPath("self.qel"));
}

} // namespace
} // namespace qel::test
