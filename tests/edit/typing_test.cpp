#include "base/johab_literal.h"
#include "core/font_name_lists.h"
#include "render/dev_scale.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "tests/support/editing_test_support.h"
#include "tests/support/procedural_font.h"

namespace qel::test {
namespace {

int g_correctionRequests = 0;
void countCorrection() {
    ++g_correctionRequests;
}

class TypingTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        g_correctionRequests = 0;
        setQuickCorrectObserver(countCorrection);
        setDocParas({""});
        placeAt(docHead(), 0);
    }
};

// Keys typed on a US keyboard through the current keyboard, then the whole text and the cursor.
struct TypingStep {
    int keyboard; // -1 keeps the current one
    const char* keys;
    unsigned keysym; // a key without a character, 0 none
    const char* text;
    int cursor;
    int corrections; // quick-correction requests so far
};

TEST_F(TypingTest, TwoSetHangulAndEnglishInInsertAndOverwriteMode) {
    const TypingStep steps[] = {
        // A syllable is inserted with its first letter and replaced while it grows; the cursor
        // stays on it until it is finished.
        {kKbdHangul2, "dk", 0, "아", 0, 0},
        {-1, "s", 0, "안", 0, 0},
        // A final that cannot join starts the next syllable: 안 is finished and the cursor moves on.
        {-1, "s", 0, "안ㄴ", 1, 0},
        {-1, "ud", 0, "안녕", 1, 0},
        // A blank finishes the syllable and is typed as a finished character: quick correction.
        {-1, " ", 0, "안녕 ", 3, 1},
        {kKbdEnglish, "abc", 0, "안녕 abc", 6, 1},
        {kKbdHangul2, "gks", 0, "안녕 abc한", 6, 1},
        // Backspace inside the syllable takes back one keystroke at a time.
        {-1, "\b", 0, "안녕 abc하", 6, 1},
        {-1, "\b", 0, "안녕 abcㅎ", 6, 1},
        // The last keystroke comes back as Del, which removes the lone letter.
        {-1, "\b", 0, "안녕 abc", 6, 1},
        {-1, "rmf ", 0, "안녕 abc글 ", 8, 2},
        // Overwrite mode from here.
        {-1, "", XK_Insert, "안녕 abc글 ", 8, 2},
        {-1, "", XK_Home, "안녕 abc글 ", 0, 2},
        // Full width over full width: the syllable replaces 안 in place.
        {-1, "gks", 0, "한녕 abc글 ", 0, 2},
        // Right leaves the syllable without finishing it.
        {-1, "", XK_Right, "한녕 abc글 ", 1, 2},
        // A half-width letter over a full-width one keeps the column two cells wide.
        {kKbdEnglish, "x", 0, "한x  abc글 ", 2, 2},
        {-1, "y", 0, "한xy abc글 ", 3, 2},
        // A full-width letter over two half-width ones takes both.
        {kKbdHangul2, "r", 0, "한xyㄱbc글 ", 3, 2},
        {-1, "k", 0, "한xy가bc글 ", 3, 2},
        {-1, "k", 0, "한xy가ㅏ글 ", 4, 2},
    };
    for (const TypingStep& step : steps) {
        if (step.keyboard >= 0)
            setCurrentKeyboard(step.keyboard);
        if (*step.keys)
            type(step.keys);
        if (step.keysym)
            press(step.keysym);
        SCOPED_TRACE(std::string("after ") + step.keys);
        ASSERT_EQ(docTexts(), std::vector<std::string>{step.text});
        ASSERT_EQ(g_editState.cursorIndex, step.cursor);
        ASSERT_EQ(g_correctionRequests, step.corrections);
    }
}

TEST_F(TypingTest, BlankFromACompositionDoesNotAskForCorrection) {
    setCurrentKeyboard(kKbdHangul2);
    // On the romaja keyboard f is no jamo and types a blank, but as part of the keystrokes.
    insCharAtCursor(' ', kCompStarted);
    EXPECT_EQ(g_correctionRequests, 0);
    insCharAtCursor(' ', kCompFinished);
    EXPECT_EQ(g_correctionRequests, 1);
}

TEST_F(TypingTest, OverwritingNextToTheParagraphEndKeepsTheEndCode) {
    setDocParas({"ab"});
    placeAt(docHead(), 1);
    g_typing.mode = 0;
    ASSERT_EQ(insCharAtCursor(johabOfCodePoint(U'가'), kCompFinished), 1);
    EXPECT_EQ(docTexts(), std::vector<std::string>{"a가"});
    EXPECT_EQ(docHead()->length, 3);
    EXPECT_EQ(paraText(docHead())[2], kParaEndCode);
}

// Ctrl+A steps the typing shape: superscript, subscript, plain; each step starts from the shape
// typing would use, the one of the character before the cursor.
TEST_F(TypingTest, CtrlACyclesSuperscriptSubscriptAndPlain) {
    setCurrentKeyboard(kKbdEnglish);
    setDocParas({"ab"});
    CharShape bold = getCharShape(docHead()->charShape);
    bold.attributes = kAttrBold;
    ASSERT_TRUE(setCharShapeAt(docHead(), 1, internShape(bold)));
    placeAt(docHead(), 2);
    EXPECT_EQ(g_editState.pendingCharShape.attributes, kAttrBold);
    g_editState.pendingCharShape.attributes = kAttrItalic; // stale: the index rules
    press(XK_a, kModCtrl);
    type("w");
    press(XK_a, kModCtrl);
    type("x");
    press(XK_a, kModCtrl);
    type("y");
    press(XK_a, kModCtrl);
    type("z");
    EXPECT_EQ(docTexts(), std::vector<std::string>{"abwxyz"});
    const uint8_t expected[] = {kAttrBold | kAttrSuperscript, kAttrBold | kAttrSubscript, kAttrBold,
                                kAttrBold | kAttrSuperscript};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(getCharShape(getCharShapeAt(docHead(), 2 + i)).attributes, expected[i]) << i;
}

TEST_F(TypingTest, ControlCodesBelowTheBlankAreRefused) {
    EXPECT_EQ(insCharAtCursor(9, kCompFinished), 0);
    EXPECT_EQ(docTexts(), std::vector<std::string>{""});
}

TEST_F(TypingTest, EnterSplitsInInsertModeAndOnlyMovesInOverwriteMode) {
    setDocParas({"abc", "def"});
    placeAt(docHead(), 1);
    g_typing.mode = 0;
    enterKey();
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"abc", "def"}));
    EXPECT_EQ(g_editState.cursorPara, paraAt(1));
    EXPECT_EQ(g_editState.cursorIndex, 0);
    // On the text's last paragraph overwrite mode splits too.
    placeAt(paraAt(1), 2);
    enterKey();
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"abc", "de", "f"}));
    g_typing.mode = kTypingInsert;
    placeAt(docHead(), 1);
    enterKey();
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"a", "bc", "de", "f"}));
    EXPECT_EQ(g_editState.cursorPara, paraAt(1));
    EXPECT_EQ(g_editState.cursorIndex, 0);
}

TEST_F(TypingTest, TabInsertsACodeOrJumpsToTheNextStop) {
    setDocParas({"abcdefgh"});
    placeAt(docHead(), 2);
    tabKey();
    EXPECT_EQ(docTexts(), std::vector<std::string>{"ab<t>cdefgh"});
    EXPECT_EQ(g_editState.cursorIndex, 2 + CtrlCodeLengths[kCodeTab]);

    TabSet tabs;
    tabs.stops[0].position = 1000;
    ParaShape shape = baseParaShape();
    shape.tabSet = static_cast<int16_t>(internShape(tabs));
    setDocParas({"abcdefghijkl"});
    setParaShape(docHead(), internParaShape(shape));
    relayoutAll();
    placeAt(docHead(), 2);
    g_typing.mode = 0;
    tabKey();
    // The stop at 1000 + 1 falls in the ninth letter (125 units each).
    EXPECT_EQ(g_editState.cursorIndex, 8);
    // No stop ahead: one character right.
    tabKey();
    EXPECT_EQ(g_editState.cursorIndex, 9);
    EXPECT_EQ(docTexts(), std::vector<std::string>{"abcdefghijkl"});
}

TEST_F(TypingTest, OpenQuoteIsFoundBackwardsInTheParagraph) {
    const TextCode open = 129;
    const TextCode close = 130;
    setDocParas({"a"});
    placeAt(docHead(), 1);
    EXPECT_FALSE(openQuoteBeforeCursor(open, close));
    insCharAtCursor(open, kCompFinished);
    insCharAtCursor('b', kCompFinished);
    EXPECT_TRUE(openQuoteBeforeCursor(open, close));
    insCharAtCursor(close, kCompFinished);
    EXPECT_FALSE(openQuoteBeforeCursor(open, close));
}

// Repaint requests as the renderer would receive them.
struct RepaintRequest {
    int kind;
    ParaNode* para;
    int line;
    bool operator==(const RepaintRequest&) const = default;
};
std::vector<RepaintRequest> g_requests;
void recordRequest(int kind, ParaNode* para, int line) {
    g_requests.push_back({kind, para, line});
}

class FastPathTest : public TypingTest {
protected:
    void SetUp() override {
        TypingTest::SetUp();
        test::registerProceduralDriver();
        initFontMgr(false);
        ASSERT_EQ(addFontDriver("proc", test::kProceduralDriverFile, "/fonts"), 1);
        test::proceduralFont().files["base.fnt"].outlineSizes = {8, 64};
        for (int language = 0; language < kLanguageCount; ++language) {
            ASSERT_TRUE(addFontFamily(language, "base", {"base.fnt", "", "", ""}, "", "proc"));
            ASSERT_EQ(registerMenuFont(language, "base", 0), 0);
            OpenFont0(0, language);
        }
        ASSERT_TRUE(startGlyphCache());
        // The view the window frame would give for the cursor's view size.
        g_docView.shown = true;
        g_docView.width = g_editState.viewWidth / kDefaultUnitsPerPixel;
        g_docView.height = g_editState.viewHeight / kDefaultUnitsPerPixel;
        g_config.set(cfg::kTextColour, 0);
        g_config.set(cfg::kBackgroundColour, 15);
        g_requests.clear();
    }

    struct Box {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    };
    // The box of the pixels that differ from the background colour.
    Box paintedBox(int background) {
        Box box;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (m_ui->screen.colourAt(x, y) != background) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }
    std::vector<int> screenColours() {
        std::vector<int> colours;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                colours.push_back(m_ui->screen.colourAt(x, y));
        return colours;
    }
};

TEST_F(FastPathTest, TypingAtTheParagraphEndRepaintsOneLineAndDrawsOneGlyph) {
    setDocParas({"abc", "def"});
    placeAt(docHead(), 3);
    repaintView(false); // key input brings the view up to date before the next key
    m_ui->screen.clear(7);
    int caretX = g_editState.caretScreenX / kDefaultUnitsPerPixel;
    setViewInvalidateObserver(recordRequest);
    ASSERT_EQ(insCharAtCursor('E', kCompFinished), 1);
    setViewInvalidateObserver(nullptr);
    EXPECT_EQ(g_requests, (std::vector<RepaintRequest>{{kRepaintFromPara, docHead(), 0}}));
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"abcE", "def"}));
    EXPECT_EQ(g_editState.cursorIndex, 4);
    // The glyph the cache gives for the letter, at the caret, and nothing else (where its rows lie
    // on the view is checked against a full repaint below).
    GlyphShape shape = glyphShapeOf(getCharShape(getCharShapeAt(docHead(), 3)));
    GlyphImage glyph = *getShapeGlyph('E', &shape);
    Box box = paintedBox(7);
    ASSERT_GE(box.right, 0) << "no glyph was drawn";
    EXPECT_GE(box.left, caretX + glyph.xOffset);
    EXPECT_LT(box.right, caretX + glyph.xOffset + glyph.width);
    EXPECT_LT(box.bottom - box.top, glyph.height);
}

// Whatever state the screen's last drawing left (here an opaque mode on a black background), the
// glyphs the fast path draws while a word is typed or a syllable grows equal a full repaint of
// the line, with no ink of a replaced syllable left behind.
TEST_F(FastPathTest, GlyphsDrawnWhileTypingEqualAFullRepaint) {
    struct Case {
        int keyboard;
        const char* keys;
    };
    const Case cases[] = {{kKbdEnglish, "Ex"}, {kKbdHangul2, "gks"}, {kKbdHangul2, "dkssud"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        setDocParas({"abc"});
        placeAt(docHead(), 3);
        setCurrentKeyboard(c.keyboard);
        invalidateView(kRepaintView, nullptr, 0);
        repaintView(false);
        for (const char key : std::string_view(c.keys)) {
            g_graphics.current.mode = kDrawCopy;
            g_graphics.current.bg = 0;
            type(std::string(1, key));
        }
        std::vector<int> typed = screenColours();
        invalidateView(kRepaintView, nullptr, 0);
        repaintView(false);
        const std::vector<int> repainted = screenColours();
        int differing = 0, first = -1;
        for (std::size_t i = 0; i < typed.size(); ++i)
            if (typed[i] != repainted[i] && differing++ == 0)
                first = static_cast<int>(i);
        EXPECT_EQ(differing, 0) << "first at x " << first % 800 << " y " << first / 800;
    }
}

TEST_F(FastPathTest, TypingInsideALineLaysOutAgainWithoutTheGlyph) {
    setDocParas({"abc"});
    placeAt(docHead(), 1);
    m_ui->screen.clear(7);
    setViewInvalidateObserver(recordRequest);
    ASSERT_EQ(insCharAtCursor('E', kCompFinished), 1);
    setViewInvalidateObserver(nullptr);
    EXPECT_EQ(docTexts(), std::vector<std::string>{"aEbc"});
    EXPECT_EQ(g_requests.size(), 1u);
    EXPECT_LT(paintedBox(7).right, 0) << "the line is repainted whole, not by the fast path";
}

TEST_F(FastPathTest, UnderlinedTextIsNotDrawnByTheFastPath) {
    setDocParas({"abc"});
    placeAt(docHead(), 3);
    g_editState.pendingCharShape.attributes = kAttrUnderline;
    g_editState.pendingCharShapeIdx = -1;
    m_ui->screen.clear(7);
    ASSERT_EQ(insCharAtCursor('E', kCompFinished), 1);
    EXPECT_LT(paintedBox(7).right, 0);
    EXPECT_EQ(getCharShape(getCharShapeAt(docHead(), 3)).attributes, kAttrUnderline);
}

} // namespace
} // namespace qel::test

namespace qel::test {
namespace {

// A row of a table ruled with the thin own pieces: <x301D> is │, <x301C> ─, <x3019> └, <x301B> ┘.
constexpr const char* kV = "<x301D>";
constexpr const char* kBottom = "<x3019><x301C><x301C><x301B>";

std::string row(const char* inside) {
    return std::string(kV) + inside + kV;
}

// Typing over a cell's right border under ruled-line protection goes on at the start of the cell
// in the next row; where the next row has less room (the bottom border), a row is opened first.
TEST_F(TypingTest, ProtectedTypingGoesOnInTheNextRuledRow) {
    struct Case {
        const char* what;
        std::vector<std::string> paras;
        const char* typed;
        std::vector<std::string> expected;
        int cursorPara;
        int cursorIndex;
    };
    const Case cases[] = {
        {"the next row has room", {row("ab"), row("  "), kBottom}, "x", {row("ab"), row("x "), kBottom}, 1, 2},
        {"a row is opened above the bottom border", {row("ab"), kBottom}, "xy", {row("ab"), row("xy"), kBottom}, 1, 3},
        {"no next paragraph: refused", {row("ab")}, "x", {row("ab")}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setDocParas(c.paras);
        g_typing.mode = kTypingProtected;
        setCurrentKeyboard(kKbdEnglish);
        placeAt(docHead(), 3);
        type(c.typed);
        std::vector<std::string> expected;
        for (const std::string& text : c.expected)
            expected.push_back(textOf(unitsOf(text).data(), static_cast<int>(unitsOf(text).size())));
        EXPECT_EQ(docTexts(), expected);
        int paraNumber = 0;
        for (const ParaNode* p = docHead(); p != g_editState.cursorPara; p = p->next)
            ++paraNumber;
        EXPECT_EQ(paraNumber, c.cursorPara);
        EXPECT_EQ(g_editState.cursorIndex, c.cursorIndex);
    }
}

} // namespace
} // namespace qel::test
