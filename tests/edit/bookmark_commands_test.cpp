// Bookmarks set, gone to and deleted through the bookmark list (^QB) as a user does it.
#include "core/ctrl_codes.h"
#include "core/office_services.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "core/scrap.h"
#include "objects/table_cells.h"
#include "storage/nested_texts.h"
#include "tests/support/main_loop_fixture.h"
#include "tools/bookmarks.h"
#include "tools/ref_targets.h"
#include "ui/input/input_method.h"

namespace qel::test {
namespace {

std::string entryName(const BookmarkEntry& entry) {
    std::string out;
    for (TextCode unit : entry.name) {
        if (!unit)
            break;
        out += static_cast<char>(unit);
    }
    return out;
}

// A bookmark code of that name and kind put into the current paragraph at index `at`, entered in
// the table as a code read from a file is.
void placeBookmarkCode(int at, const std::string& name, uint16_t kind) {
    BookmarkPayload& pending = g_editState.pendingBookmark;
    pending = BookmarkPayload{};
    for (std::size_t i = 0; i < name.size(); ++i)
        pending.name[i] = static_cast<TextCode>(name[i]);
    pending.kind = kind;
    setCursor(getCursorPara(), at);
    ASSERT_TRUE(insCodeAtCursor(kCodeBookmark));
    auto* payload = getCodePayload<BookmarkPayload>(paraText(getCursorPara()) + at);
    ASSERT_NE(payload, nullptr);
    ASSERT_TRUE(addBookmark(*payload));
    g_editState.pendingBookmark = BookmarkPayload{};
}

class BookmarkCommandsTest : public MainLoopTest {
protected:
    void openBookmarkList() { keys().pause(kSettleMs).key(XK_q, kModCtrl).key(XK_b); }
    void twoKeys(uint32_t first, uint32_t second) { keys().pause(kSettleMs).key(first, kModCtrl).key(second); }
};

// The list stays open after Ins added a bookmark: Esc closes it. Digits type the same in either
// keyboard mode.
TEST_F(BookmarkCommandsTest, SetGoToAndDeleteThroughTheList) {
    installLines({"hello world"});
    keys().key(XK_End);
    openBookmarkList();
    keys().pause(kSettleMs).key(XK_Insert);
    keys().pause(kSettleMs).text("12").key(XK_Return);
    keys().pause(kSettleMs).key(XK_Escape);
    keys().pause(kSettleMs).key(XK_Home);
    openBookmarkList();
    keys().pause(kSettleMs).key(XK_Up).key(XK_Return);
    quitAnswering(1);
    runLoop();
    ASSERT_EQ(bookmarkTable(0).size(), 1u);
    EXPECT_EQ(entryName(bookmarkTable(0)[0]), "12");
    const TextCode* text = paraText(getCursorPara());
    EXPECT_EQ(text[11], kCodeBookmark) << "the code stands where the cursor was";
    EXPECT_EQ(getCursorIndex(), 11 + CtrlCodeLengths[kCodeBookmark]) << "going to it puts the cursor past it";
    EXPECT_EQ(docText(0), "hello world<6>");
}

TEST_F(BookmarkCommandsTest, DelInTheListRemovesTheCodeAndKeepsTheCursor) {
    installLines({"hello world"});
    keys().key(XK_Right).key(XK_Right);
    openBookmarkList();
    keys().pause(kSettleMs).key(XK_Insert);
    keys().pause(kSettleMs).text("7").key(XK_Return);
    keys().pause(kSettleMs).key(XK_Escape);
    keys().pause(kSettleMs).key(XK_End);
    openBookmarkList();
    keys().pause(kSettleMs).key(XK_Up).key(XK_Delete);
    keys().pause(kSettleMs).key(XK_Escape);
    quitAnswering(1);
    runLoop();
    EXPECT_TRUE(bookmarkTable(0).empty());
    EXPECT_EQ(paraText(getCursorPara())[2], 'l') << "the code is gone";
    EXPECT_EQ(getCursorIndex(), 11);
}

// ^K1 sets the first quick mark at the cursor, ^Q1 goes back to it from anywhere, ^QP returns to
// where the cursor was before that jump, and setting the mark again moves it.
struct QuickMarkCase {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> twoKeyCommands; // after ^K1 at 3 and Down End
    int cursorPara, cursorIndex;                               // code: the mark's length
    int markPara, markIndex;
};
const int kMarkLength = CtrlCodeLengths[kCodeBookmark];

class QuickMarkTest : public BookmarkCommandsTest, public ::testing::WithParamInterface<QuickMarkCase> {};

TEST_P(QuickMarkTest, SetGoneToAndBack) {
    const QuickMarkCase& c = GetParam();
    installLines({"hello world", "second line"});
    keys().key(XK_Right).key(XK_Right).key(XK_Right);
    twoKeys(XK_k, '1');
    keys().pause(kSettleMs).key(XK_Down).key(XK_End);
    for (const auto& [first, second] : c.twoKeyCommands)
        twoKeys(first, second);
    quitAnswering(1);
    runLoop();
    ParaNode* first = g_editState.curText;
    ParaNode* paras[] = {first, first->next};
    EXPECT_EQ(getCursorPara(), paras[c.cursorPara]);
    EXPECT_EQ(getCursorIndex(), c.cursorIndex);
    ASSERT_EQ(bookmarkTable(0).size(), 1u);
    const BookmarkEntry& mark = bookmarkTable(0)[0];
    EXPECT_EQ(textToUtf8(mark.name.data(), std::char_traits<TextCode>::length(mark.name.data())), "[첫번째 위치]");
    EXPECT_EQ(paraText(paras[c.markPara])[c.markIndex], kCodeBookmark);
}

INSTANTIATE_TEST_SUITE_P(Keys, QuickMarkTest,
                         ::testing::Values(QuickMarkCase{"GoTo", {{XK_q, '1'}}, 0, 3 + kMarkLength, 0, 3},
                                           QuickMarkCase{"BackFromTheJump", {{XK_q, '1'}, {XK_q, 'p'}}, 1, 11, 0, 3},
                                           QuickMarkCase{"SetAgainMoves", {{XK_k, '1'}}, 1, 11 + kMarkLength, 1, 11}),
                         [](const ::testing::TestParamInfo<QuickMarkCase>& info) {
                             return std::string(info.param.what);
                         });

// Del on the end code of a block bookmark deletes its start code as well, and the cursor stays
// between the same characters; Del on a plain bookmark takes only that code.
TEST_F(BookmarkCommandsTest, DeletingABlockEndDeletesItsStart) {
    installLines({"hello world"});
    const int code = CtrlCodeLengths[kCodeBookmark];
    placeBookmarkCode(5, "{b}", kBookmarkBlockEnd);
    placeBookmarkCode(0, "{b}", kBookmarkBlockStart);
    placeBookmarkCode(code + 7 + code, "p", kBookmarkPosition);
    ASSERT_EQ(bookmarkTable(0).size(), 2u);
    setCursor(getCursorPara(), code + 5);
    keys().key(XK_Delete);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docText(0), "hello w<6>orld");
    const TextCode* text = paraText(getCursorPara());
    EXPECT_EQ(text[0], 'h') << "the start code went with the end";
    EXPECT_EQ(getCursorIndex(), 5) << "the cursor stays after \"hello\"";
    EXPECT_EQ(text[7], kCodeBookmark) << "the plain bookmark is untouched";
    ASSERT_EQ(bookmarkTable(0).size(), 1u);
    EXPECT_EQ(entryName(bookmarkTable(0)[0]), "p");
}

// ^X on a marked block: a block bookmark with only one code inside keeps that code in the document,
// at the place of the cut; one with both codes inside leaves with the text.
TEST_F(BookmarkCommandsTest, CutKeepsAHalfCutBlockBookmark) {
    struct Case {
        const char* what;
        int blockEnd; // after the start code: 2 takes "he", 5 + the end code takes "hello" and the end
        const char* text;
        std::size_t entries;
        int codesLeft;
    };
    const int code = CtrlCodeLengths[kCodeBookmark];
    const Case cases[] = {
        {"only the start code", 2, "<6>llo<6> world", 1, 2},
        {"both codes", 5 + code, " world", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installLines({"hello world"});
        placeBookmarkCode(5, "{b}", kBookmarkBlockEnd);
        placeBookmarkCode(0, "{b}", kBookmarkBlockStart);
        EditState& state = g_editState;
        state.blockMode = kBlockOrdinary;
        state.blockStartPara = state.blockEndPara = state.curText;
        state.blockStartIndex = 0;
        state.blockEndIndex = code + c.blockEnd;
        setCursor(state.curText, state.blockEndIndex);
        keys().clear();
        keys().key(XK_x, kModCtrl);
        quitAnswering(1);
        g_mainLoop.quit = false;
        runLoop();
        EXPECT_EQ(docText(0), c.text);
        EXPECT_EQ(bookmarkTable(0).size(), c.entries);
        const ParaNode* para = state.curText;
        int codes = 0;
        for (int i = 0; i < para->length - 1; i += getCodeLength(paraText(para)[i]))
            codes += paraText(para)[i] == kCodeBookmark;
        EXPECT_EQ(codes, c.codesLeft);
        if (c.codesLeft > 0) {
            EXPECT_EQ(paraText(para)[0], kCodeBookmark) << "the start code stays where the cut was";
            EXPECT_EQ(getCodePayload<BookmarkPayload>(paraText(para))->kind, kBookmarkBlockStart);
        }
    }
}

// The list as the user sees it over the text: the title, a row for each bookmark, the empty row
// for adding one highlighted, the key line.
TEST_F(BookmarkCommandsTest, ListOnTheScreen) {
    installLines({"hello world"});
    placeBookmarkCode(5, "first", kBookmarkPosition);
    placeBookmarkCode(0, "second", kBookmarkPosition);
    setCursor(g_editState.curText, 0);
    curDocSlot().modified = kDocSaved;
    redrawScreen();
    openBookmarkList();
    shotOfOpenBox();
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "bookmark_list", "tests/edit/golden"));
}

// ^KS names a cross-reference target at the cursor: the prompt starts from the text there, typing
// replaces it, Esc inserts nothing; a second target of a name counts one more use of its row.
TEST_F(BookmarkCommandsTest, TargetNamedAtTheCursor) {
    struct Case {
        const char* what;
        std::vector<std::string> typed; // one ^KS each; "" takes the text offered, "\x1b" is Esc
        std::vector<std::pair<std::string, uint32_t>> rows;
    };
    const Case cases[] = {
        {"the text offered", {""}, {{"hello world", 1}}},
        {"a typed name", {"12"}, {{"12", 1}}},
        {"Esc", {"\x1b"}, {}},
        {"the same name twice", {"12", "12"}, {{"12", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installLines({"hello world"});
        keys().clear();
        for (const std::string& typed : c.typed) {
            keys().pause(kSettleMs).key(XK_k, kModCtrl).key(XK_s).pause(kSettleMs);
            if (typed == "\x1b")
                keys().key(XK_Escape);
            else
                keys().text(typed).key(XK_Return);
        }
        quitAnswering(c.rows.empty() ? 0 : 1);
        g_mainLoop.quit = false;
        runLoop();
        std::vector<std::pair<std::string, uint32_t>> rows;
        for (const RefTarget& row : refTargetTable(0))
            rows.emplace_back(row.name.data(), row.uses);
        EXPECT_EQ(rows, c.rows);
        const TextCode* text = paraText(g_editState.curText);
        EXPECT_EQ(text[0] == kCodeCrossRef, !c.rows.empty()) << "the code stands at the cursor";
    }
}

// Names already taken are made unique with asterisks, before a block name's closing brace too,
// and a name at its longest turns its last codes into asterisks.
TEST_F(BookmarkCommandsTest, TakenNamesBecomeUnique) {
    struct Case {
        const char* name;
        uint16_t kind;
        const char* expected;
    };
    const Case cases[] = {
        {"a", kBookmarkPosition, "a"},
        {"a", kBookmarkPosition, "a*"},
        {"a", kBookmarkPosition, "a**"},
        {"abcdefghijklmno", kBookmarkPosition, "abcdefghijklmno"},
        {"abcdefghijklmno", kBookmarkPosition, "abcdefghijklmn*"},
        {"abcdefghijklmno", kBookmarkPosition, "abcdefghijklm**"},
        {"{b}", kBookmarkBlockStart, "{b}"},
        {"{b}", kBookmarkBlockStart, "{b}"},
        {"{b}", kBookmarkBlockEnd, "{b*}"},
    };
    std::vector<std::unique_ptr<BookmarkPayload>> payloads;
    for (const Case& c : cases) {
        auto payload = std::make_unique<BookmarkPayload>();
        for (int i = 0; c.name[i]; ++i)
            payload->name[static_cast<std::size_t>(i)] = static_cast<TextCode>(c.name[i]);
        payload->kind = c.kind;
        ASSERT_TRUE(addBookmark(*payload)) << c.name;
        std::string got;
        for (TextCode unit : payload->name)
            if (unit)
                got += static_cast<char>(unit);
        EXPECT_EQ(got, c.expected);
        payloads.push_back(std::move(payload));
    }
    EXPECT_EQ(entryName(bookmarkTable(0).back()), "{b*}") << "the pasted pair's start takes the new name";

    // A name that no asterisk can make unique is refused instead of being tried for ever.
    BookmarkPayload stars;
    std::fill_n(stars.name.begin(), kBookmarkNameCodes, TextCode('*'));
    BookmarkPayload again = stars;
    ASSERT_TRUE(addBookmark(stars));
    EXPECT_FALSE(addBookmark(again));
    EXPECT_EQ(entryName(bookmarkTable(0).back()), std::string(kBookmarkNameCodes, '*'));
}

// '+' in the list renames the bookmark under the highlight: both codes of a block bookmark, which
// keeps its braces; a name already taken is refused with a message and asked again.
TEST_F(BookmarkCommandsTest, PlusInTheListRenames) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, uint16_t>> codes; // at 1, 3, 5 of "a b c d"
        std::string typed;                                   // "\x1b" gives up after the message
        std::vector<std::string> names;                      // the table afterwards
        std::vector<std::string> codeNames;                  // the codes' names in text order
    };
    const Case cases[] = {
        {"a plain bookmark", {{"ab", kBookmarkPosition}}, "cd", {"cd"}, {"cd"}},
        {"a block bookmark",
         {{"{ab}", kBookmarkBlockStart}, {"{ab}", kBookmarkBlockEnd}},
         "x",
         {"{x}"},
         {"{x}", "{x}"}},
        {"a taken name", {{"zz", kBookmarkPosition}, {"ab", kBookmarkPosition}}, "zz\x1b", {"zz", "ab"}, {"zz", "ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installLines({"a b c d"});
        setCurrentKeyboard(kKbdEnglish);
        int at = 1;
        for (const auto& [name, kind] : c.codes) {
            placeBookmarkCode(at, name, kind);
            at += 2 + CtrlCodeLengths[kCodeBookmark];
        }
        setCursor(getCursorPara(), 0);
        keys().clear();
        openBookmarkList();
        keys().pause(kSettleMs).key(XK_Up).text("+").pause(kSettleMs);
        const std::size_t esc = c.typed.find('\x1b');
        keys().text(c.typed.substr(0, esc)).key(XK_Return);
        if (esc != std::string::npos)
            keys().pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Escape);
        keys().pause(kSettleMs).key(XK_Escape);
        quitAnswering(1);
        g_mainLoop.quit = false;
        runLoop();
        std::vector<std::string> names;
        for (const BookmarkEntry& entry : bookmarkTable(0))
            names.push_back(entryName(entry));
        EXPECT_EQ(names, c.names);
        std::vector<std::string> codeNames;
        const ParaNode* para = getCursorPara();
        for (int i = 0; i + 1 < para->length; i += getCodeLength(paraText(para)[i]))
            if (paraText(para)[i] == kCodeBookmark)
                codeNames.push_back(
                    entryName(BookmarkEntry{getCodePayload<BookmarkPayload>(paraText(para) + i)->name}));
        EXPECT_EQ(codeNames, c.codeNames);
        EXPECT_EQ(getCursorIndex(), 0) << "the cursor stays where it was";
    }
}

// A line deleted with its bookmark comes back by undelete without the bookmark: a bookmark is
// never brought back.
TEST_F(BookmarkCommandsTest, UndeleteBringsTheTextBackWithoutItsBookmark) {
    installLines({"hello world"});
    placeBookmarkCode(2, "m", kBookmarkPosition);
    setCursor(getCursorPara(), 0);
    keys().pause(kSettleMs).key(XK_y, kModCtrl);
    quitAnswering(1);
    runLoop();
    ASSERT_EQ(docText(0).find("hello"), std::string::npos);
    keys().pause(kSettleMs).key(XK_z, kModCtrl).pause(kSettleMs).key(XK_Return);
    quitAnswering(1);
    g_mainLoop.quit = false;
    runLoop();
    EXPECT_EQ(docText(0), "hello world");
    EXPECT_TRUE(bookmarkTable(0).empty());
}

// Ins in the list while a block is marked makes a block bookmark around it; going to it from the
// list marks the same text again.
TEST_F(BookmarkCommandsTest, ABlockBookmarkFromTheListMarksItsTextAgain) {
    setCurrentKeyboard(kKbdEnglish);
    installLines({"hello big world"});
    setCursor(getCursorPara(), 6);
    keys().pause(kSettleMs).key(XK_F3).key(XK_Right).key(XK_Right).key(XK_Right);
    openBookmarkList();
    keys().pause(kSettleMs).key(XK_Insert).pause(kSettleMs).text("b").key(XK_Return).pause(kSettleMs).key(XK_Escape);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docText(0), "hello <6>big<6> world");
    ASSERT_EQ(bookmarkTable(0).size(), 1u);
    EXPECT_EQ(entryName(bookmarkTable(0)[0]), "{b}");
    EXPECT_EQ(bookmarkTable(0)[0].kind, kBookmarkBlockStart);

    const int code = CtrlCodeLengths[kCodeBookmark];
    setCursor(getCursorPara(), 0);
    g_editState.blockStartPara = g_editState.blockEndPara = nullptr;
    openBookmarkList();
    keys().pause(kSettleMs).key(XK_Up).key(XK_Return);
    // The block loop shows it; ^C copies the block, Esc ends marking.
    keys().pause(kSettleMs).key(XK_c, kModCtrl);
    quitAnswering(1);
    g_mainLoop.quit = false;
    runLoop();
    EXPECT_EQ(g_editState.blockStartIndex, 6 + code);
    EXPECT_EQ(g_editState.blockEndIndex, 9 + code);
    EXPECT_EQ(textOf(paraText(getScrapRing()->next), getScrapRing()->next->length - 1), "big");
}

// Ins in the list offers a name: the text from the cursor (at most 15 codes), or the marked block
// (at most 12 codes, braces around them); Enter takes it as offered.
TEST_F(BookmarkCommandsTest, TheNewBookmarkPromptOffersTheTextAtTheCursorOrTheBlock) {
    struct Case {
        const char* what;
        const char* text;
        int cursor;
        int blockRights; // F3 and that many Rights before the list; 0: no block
        const char* name;
    };
    const Case cases[] = {
        {"the word at the cursor", "hello world", 6, 0, "world"},
        {"a long paragraph", "abcdefghij klmnopqrst", 0, 0, "abcdefghij klmn"},
        {"a marked block", "hello big world", 6, 3, "{big}"},
        {"a long marked block", "hello abcdefghijklmnop", 6, 14, "{abcdefghijkl}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setCurrentKeyboard(kKbdEnglish);
        installLines({c.text});
        setCursor(getCursorPara(), c.cursor);
        keys().clear();
        if (c.blockRights > 0) {
            keys().pause(kSettleMs).key(XK_F3);
            for (int i = 0; i < c.blockRights; ++i)
                keys().key(XK_Right);
        }
        openBookmarkList();
        keys().pause(kSettleMs).key(XK_Insert).pause(kSettleMs).key(XK_Return).pause(kSettleMs).key(XK_Escape);
        quitAnswering(1);
        g_mainLoop.quit = false;
        runLoop();
        ASSERT_EQ(bookmarkTable(0).size(), 1u);
        EXPECT_EQ(entryName(bookmarkTable(0)[0]), c.name);
    }
}

// A table whose cell holds a bookmark, copied as part of a block and pasted: the copy comes without
// the bookmark, which stays once in the table and in the text.
TEST_F(BookmarkCommandsTest, CopyAndPasteOfATableWithABookmarkInACellLeavesOneBookmark) {
    setCurrentKeyboard(kKbdEnglish);
    installLines({"above", "below"});
    setCursor(g_editState.curText->next, 0);
    static constexpr std::array<int32_t, 3> kWidths = {1000, 1000, 1000};
    ASSERT_NE(insTableByWidths(2, 3, kWidths), nullptr);
    relayoutCurText();
    setCursor(g_editState.curText, 0);
    // Into the top-left cell, a bookmark there; out below the table; the whole text copied and
    // pasted at its end.
    keys().pause(kSettleMs).key(XK_Down).text("cell");
    openBookmarkList();
    keys().pause(kSettleMs).key(XK_Insert).pause(kSettleMs).text("m").key(XK_Return).pause(kSettleMs).key(XK_Escape);
    keys().pause(kSettleMs).key(XK_Down).key(XK_Down).key(XK_Down);
    keys().pause(kSettleMs).key(XK_Prior, kModCtrl).key(XK_F3).key(XK_Next, kModCtrl).key(XK_c, kModCtrl);
    keys().pause(kSettleMs).key(XK_Next, kModCtrl).key(XK_v, kModCtrl);
    quitAnswering(1);
    runLoop();
    int tables = 0;
    std::vector<std::string> codeNames;
    walkNestedCodes(g_editState.curText, [&](const TextCode* code) {
        tables += *code == kCodeBox;
        if (*code == kCodeBookmark)
            codeNames.push_back(entryName(BookmarkEntry{getCodePayload<BookmarkPayload>(code)->name}));
    });
    EXPECT_EQ(tables, 2) << "the table was pasted";
    EXPECT_EQ(codeNames, std::vector<std::string>{"m"});
    std::vector<std::string> names;
    for (const BookmarkEntry& entry : bookmarkTable(0))
        names.push_back(entryName(entry));
    EXPECT_EQ(names, std::vector<std::string>{"m"});
}

// Going to a bookmark the view has to scroll to puts its line at the top of the view, forwards and
// backwards; one already in view stays where it is shown.
TEST_F(BookmarkCommandsTest, AJumpToABookmarkPutsItsLineAtTheTopOfTheView) {
    struct Case {
        const char* what;
        int bookmarkPara, startPara; // paragraphs of the long document
        bool scrolls;
    };
    const Case cases[] = {
        {"forwards", 60, 0, true},
        {"backwards", 20, 90, true},
        {"in view", 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeLongDoc(100);
        const auto nth = [](int n) {
            ParaNode* para = g_editState.curText;
            for (int i = 0; i < n; ++i)
                para = para->next;
            return para;
        };
        ParaNode* marked = nth(c.bookmarkPara);
        setCursor(marked, 0);
        placeBookmarkCode(0, "far", kBookmarkPosition);
        scrollToCursor();
        const int shownRow = g_editState.caretScreenY; // where the line stands while it is in view
        setCursor(nth(c.startPara), 0);
        scrollToCursor();
        keys().clear();
        openBookmarkList();
        keys().pause(kSettleMs).key(XK_Up).key(XK_Return);
        quitAnswering(1);
        g_mainLoop.quit = false;
        runLoop();
        ASSERT_EQ(getCursorPara(), marked);
        const int lineHeight = getLineHeight(marked, 0);
        if (c.scrolls)
            EXPECT_LT(g_editState.caretScreenY, lineHeight) << "the line is not at the top of the view";
        else
            EXPECT_EQ(g_editState.caretScreenY, shownRow) << "the line moved on the screen";
        EXPECT_LT(g_editState.caretScreenY + lineHeight, g_editState.viewHeight);
    }
}

// A footnote whose text holds a bookmark, copied with its line and pasted twice: the pasted notes
// come without the bookmark, which stays once in the note it was set in and in the table.
TEST_F(BookmarkCommandsTest, CopyAndPasteOfANoteWithABookmarkInItsTextLeavesOneBookmark) {
    setCurrentKeyboard(kKbdEnglish);
    installLines({"noted", "end"});
    // A new footnote after "noted", a bookmark in its text, back to the main text.
    keys().pause(kSettleMs).key(XK_End).key(XK_n, kModCtrl).key(XK_n).pause(kSettleMs).text("note");
    openBookmarkList();
    keys().pause(kSettleMs).key(XK_Insert).pause(kSettleMs).text("m").key(XK_Return).pause(kSettleMs).key(XK_Escape);
    keys().pause(kSettleMs).key(XK_Escape, kModShift);
    // The first line with its note copied and pasted twice at the end of the text.
    keys().pause(kSettleMs).key(XK_Home).key(XK_F3).key(XK_End).key(XK_c, kModCtrl);
    keys().pause(kSettleMs).key(XK_Next, kModCtrl).key(XK_v, kModCtrl).pause(kSettleMs).key(XK_v, kModCtrl);
    quitAnswering(1);
    runLoop();
    int notes = 0;
    std::vector<std::string> codeNames;
    walkNestedCodes(g_editState.curText, [&](const TextCode* code) {
        notes += *code == kCodeNote;
        if (*code == kCodeBookmark)
            codeNames.push_back(entryName(BookmarkEntry{getCodePayload<BookmarkPayload>(code)->name}));
    });
    EXPECT_EQ(notes, 3) << "the note was pasted twice";
    EXPECT_EQ(codeNames, std::vector<std::string>{"m"});
    std::vector<std::string> names;
    for (const BookmarkEntry& entry : bookmarkTable(0))
        names.push_back(entryName(entry));
    EXPECT_EQ(names, std::vector<std::string>{"m"});
}

} // namespace
} // namespace qel::test
