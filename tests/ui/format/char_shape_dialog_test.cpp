// The character shape dialog and its commands driven by scripted keys on the memory screen: the
// Format menu's hot key with and without a block, the attribute states of the three modes, the
// group sub-dialogs and lists, the normal and reverse shapes, the condition over a block, the
// colour list, and golden images of the dialog and of a scrolling font list.
#include "base/johab_literal.h"
#include "core/font_name_lists.h"
#include "edit/command_dispatch.h"
#include "edit/typing.h"
#include "gfx/key_code.h"
#include "tests/support/golden_image.h"
#include "tests/support/layout_test_support.h"
#include "tests/support/toolkit_fixture.h"
#include "ui/format/char_shape_dialog.h"
#include "ui/format/colour_picker.h"
#include "ui/menus/menu_bar.h"

#include <memory>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace qel::literals;

// Drives the dialog with keys queued beforehand on a headless screen. Tests either call it
// directly on a record, through runDialog, or go through the command key, where the result lands
// in the typing shape or the marked block.
class CharShapeDialogTest : public LayoutTest {
protected:
    // Order matters: the screen and keyboard exist before anything is drawn, and the fonts are
    // registered before setRepFonts builds the lists of their names. The test font is number 0, so
    // Serif and Sans become 1 and 2 in every group.
    void SetUp() override {
        LayoutTest::SetUp();
        m_ui = std::make_unique<HeadlessUi>(kTestScreenWidth, kTestScreenHeight, 4);
        g_graphics.defaultState.fg = 15;
        g_graphics.defaultState.bg = kDesktopColour;
        resetScreen(true);
        setUpTestFont();
        // Fonts 1 and 2 of every group beside the test font "ui", and representative fonts.
        for (int group = 0; group < kLanguageCount; ++group) {
            registerMenuFont(group, "Serif", 'S');
            registerMenuFont(group, "Sans", 'A');
        }
        setRepFonts();
        initMenus();
    }
    // The interface goes first, while the state set up by the base fixture still stands.
    void TearDown() override {
        m_ui.reset();
        LayoutTest::TearDown();
    }

    // Gives the entry the same font number in every group, so a choice is easy to recognise in the
    // shape; a hot key of 0 stands for none.
    static void addRepFont(const char* utf8Name, int font, char hotKey) {
        RepFontEntry entry;
        entry.name = makeFontName(johabFromUtf8(utf8Name).c_str());
        entry.fonts.fill(static_cast<uint8_t>(font));
        entry.hotKey = static_cast<uint8_t>(hotKey);
        g_fontMgr.repFonts.push_back(entry);
    }
    // The representative fonts of the tests in place of any read with the fonts, and the lists.
    static void setRepFonts() {
        g_fontMgr.repFonts.clear();
        addRepFont("바탕", 0, 'B');
        addRepFont("명조", 1, 'M');
        addRepFont("고딕", 2, 'G');
        buildLists();
    }
    // The dialog as the user sees it: the installed fonts (whose first three of every group stand
    // where "ui", "Serif" and "Sans" stand otherwise) with the tests' representative fonts.
    static void useInstalledFontsForDialog() {
        // Loading the installed fonts can bring their own representative fonts, so the tests'
        // entries are put back and all lists rebuilt afterwards.
        useInstalledFonts();
        setRepFonts();
    }
    // The lists are built from the font tables and do not follow later changes; call this again
    // after touching repFonts.
    static void buildLists() {
        initFontNameLists();
        for (int group = 0; group < kLanguageCount; ++group)
            buildFontNameList(group);
        buildRepFontList();
    }

    ScriptedKeyboard& keys() { return m_ui->keys; }
    // Letters and digits as typed; '\n' is Enter.
    void type(const char* text) { keys().text(text); }
    void press(uint32_t keysym, int times = 1) {
        for (int i = 0; i < times; ++i)
            keys().key(keysym);
    }

    // Returns the index of the shape in the shared table, which is what paragraphs store for their
    // characters; getCharShape turns it back into the shape.
    int shapeWith(uint8_t attributes) {
        CharShape shape = makeDefaultCharShape();
        shape.attributes = attributes;
        return internShape(shape);
    }
    // Resolves each index to its attributes. The length counts the paragraph end, so a text of 8
    // characters yields 9 values.
    static std::vector<uint8_t> attributesOf(const ParaNode* para) {
        std::vector<uint8_t> attributes;
        for (int i = 0; i < para->length; ++i)
            attributes.push_back(getCharShape(getCharShapeAt(para, i)).attributes);
        return attributes;
    }

    // Runs the dialog on a record; returns its answer and checks that every key was read.
    int runDialog(CharShapeCond& record, int mode) {
        // The answer is 0 for Esc, 1 for done and 2 for find.
        const int answer = charShapeDlg("글자 모양"_jh, record, mode);
        EXPECT_TRUE(keys().empty()) << keys().pending() << " keys left";
        EXPECT_EQ(openPopupCount(), 0);
        return answer;
    }
    // For mode 0, where every field has a definite value. Just the shape is filled in; the on and
    // off bits keep what a new record holds.
    static CharShapeCond fullShape(const CharShape& shape) {
        CharShapeCond record;
        record.shape = shape;
        return record;
    }
    // For modes 1 and 2, where a field may also be "any": a condition then ignores it and a change
    // leaves it alone.
    static CharShapeCond freshRecord() {
        CharShapeCond record;
        resetShapeCond(record);
        return record;
    }

    std::unique_ptr<HeadlessUi> m_ui;
};

TEST_F(CharShapeDialogTest, BoldAndTwelvePointsThroughTheMenuBecomeTheTypingShape) {
    setDocParas({"abc"});
    g_editState.cursorIndex = 1;
    // B is bold, Z asks for the size, "12p" and Enter give 12 points and D is done. Sizes are kept
    // at 25 to the point, so 12 points is 300.
    type("bz12p\nd");
    ASSERT_TRUE(runCmdKey(kKeyAltL));
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(g_editState.pendingCharShape.attributes, kAttrBold);
    EXPECT_EQ(g_editState.pendingCharShape.size, 300);

    // The next typed character takes it; the text already there keeps its shape.
    insCharAtCursor('x', kCompFinished);
    ParaNode* para = paraAt(0);
    EXPECT_EQ(getCharShape(getCharShapeAt(para, 1)).attributes, kAttrBold);
    EXPECT_EQ(getCharShape(getCharShapeAt(para, 1)).size, 300);
    // Index 0 is the default shape. The x went in at 1, so these are the old a and the old b, now
    // at 2.
    EXPECT_EQ(getCharShapeAt(para, 0), 0);
    EXPECT_EQ(getCharShapeAt(para, 2), 0);
}

TEST_F(CharShapeDialogTest, BoldAndTwelvePointsThroughTheMenuChangeTheBlock) {
    setDocParas({"abcd"});
    markOrdinaryBlock(paraAt(0), 1, paraAt(0), 3);
    type("bz12p\nd");
    ASSERT_TRUE(runCmdKey(kKeyAltL));
    EXPECT_TRUE(keys().empty());
    ParaNode* para = paraAt(0);
    for (int i = 0; i < para->length; ++i) {
        const CharShape& shape = getCharShape(getCharShapeAt(para, i));
        // The block end is exclusive: 1 to 3 covers b and c. The loop also visits the paragraph
        // end, which must keep the default 250, or 10 points.
        const bool inBlock = i == 1 || i == 2;
        EXPECT_EQ(shape.attributes, inBlock ? kAttrBold : 0) << i;
        EXPECT_EQ(shape.size, inBlock ? 300 : 250) << i;
    }
}

TEST_F(CharShapeDialogTest, AttributeItemsToggleInModeZeroAndCycleInTheOthers) {
    struct Case {
        int mode, presses;
        uint8_t on, off;
    };
    // In mode 0 a bit is either on or off, so the two masks together make 0x7F. In the other modes
    // a press leads from "any" to on, to off and back, and "any" is a bit set in neither mask.
    const Case cases[] = {
        {0, 1, kAttrItalic, 0x7F & ~kAttrItalic},
        {0, 2, 0, 0x7F},
        {1, 1, kAttrItalic, 0},
        {1, 2, 0, kAttrItalic},
        {1, 3, 0, 0},
        {2, 1, kAttrItalic, 0},
        {2, 2, 0, kAttrItalic},
        {2, 3, 0, 0},
    };
    for (const Case& c : cases) {
        CharShapeCond record = c.mode == 0 ? fullShape(makeDefaultCharShape()) : freshRecord();
        for (int i = 0; i < c.presses; ++i)
            type("i");
        type("d");
        ASSERT_EQ(runDialog(record, c.mode), 1);
        EXPECT_EQ(record.onBits, c.on) << "mode " << c.mode << ", " << c.presses << " presses";
        EXPECT_EQ(record.offBits, c.off) << "mode " << c.mode << ", " << c.presses << " presses";
        EXPECT_EQ(record.shape.attributes, c.on);
    }
}

TEST_F(CharShapeDialogTest, SuperscriptThenSubscriptLeavesSubscript) {
    // Superscript is item 10 and subscript item 12 of the left column: no hot keys, Enter on them.
    // Superscript on turns subscript off; in a change the cycle then takes subscript from off
    // through "any" to on.
    for (int mode : {0, 2}) {
        CharShapeCond record = mode == 0 ? fullShape(makeDefaultCharShape()) : freshRecord();
        // The columns lie side by side, so Down moves by two items: five presses reach item 10 and
        // one more reaches item 12.
        press(XK_Down, 5);
        press(XK_Return);
        press(XK_Down);
        press(XK_Return, mode == 0 ? 1 : 2);
        type("d");
        ASSERT_EQ(runDialog(record, mode), 1);
        // Compared as a whole, so superscript must have left the on bits. Turning subscript on
        // also puts superscript among the off bits, which the next check asks for.
        EXPECT_EQ(record.onBits, kAttrSubscript) << mode;
        EXPECT_TRUE(record.offBits & kAttrSuperscript) << mode;
    }
}

TEST_F(CharShapeDialogTest, EscChangesNothingAndFindIsOfferedOnlyWithAChange) {
    CharShape shape = makeDefaultCharShape();
    CharShapeCond record = fullShape(shape);
    // Both edits are complete when Esc arrives, the size even confirmed with Enter, and still none
    // may reach the caller's record.
    type("bz20\n\x1b");
    EXPECT_EQ(runDialog(record, 0), 0);
    EXPECT_EQ(record.shape, shape);

    record = freshRecord();
    // F ends the dialog with 2, and the record already carries the underline, so the caller can go
    // on to ask for the condition.
    type("uf");
    EXPECT_EQ(runDialog(record, 2), 2);
    EXPECT_EQ(record.onBits, kAttrUnderline);

    // Without the find item F finds no item: the dialog goes on until done.
    record = freshRecord();
    type("fd");
    EXPECT_EQ(runDialog(record, 1), 1);
}

TEST_F(CharShapeDialogTest, NumbersOutsideTheirRangesAreRefused) {
    CharShapeCond record = fullShape(makeDefaultCharShape());
    // 300 % is refused (the refusal closed with Esc) and asked again, then 150 % is taken for
    // every group.
    const auto refused = [this](const char* entry) {
        type(entry);
        keys().pause(10).key(XK_Escape);
    };
    refused("w300\n");
    type("150\n");
    refused("p-60\n");
    type("-5\n");
    refused("a101\n");
    type("40\nd");
    ASSERT_EQ(runDialog(record, 0), 1);
    // Set from the main dialog, width and spacing go to all groups at once; the group sub-dialogs
    // change a single one.
    for (int group = 0; group < kScriptGroups; ++group) {
        EXPECT_EQ(record.shape.widthRatios[static_cast<std::size_t>(group)], 150);
        EXPECT_EQ(record.shape.letterSpacings[static_cast<std::size_t>(group)], -5);
    }
    EXPECT_EQ(record.shape.shadeRatio, 40);
}

TEST_F(CharShapeDialogTest, GroupSubDialogsSetOneGroup) {
    // Hangul: its width ratio closes the sub-dialog. Others, symbols: the letter spacing. Hanja:
    // the font list, where the chosen font stays until Esc leaves the sub-dialog.
    CharShapeCond record = fullShape(makeDefaultCharShape());
    type("kw150\n");
    type("lsp10\n");
    type("ht");
    // Home gives a fixed starting point whatever font is current. Entry 0 is "any", entry 1 font 0
    // and entry 2 font 1, so two Downs choose font 1.
    press(XK_Home);
    press(XK_Down, 2);
    press(XK_Return);
    // Leaves the sub-dialog but keeps the font chosen in it.
    press(XK_Escape);
    type("d");
    ASSERT_EQ(runDialog(record, 0), 1);
    const CharShape& s = record.shape;
    EXPECT_EQ(s.widthRatios[kGroupHangul], 150);
    EXPECT_EQ(s.widthRatios[kGroupEnglish], 100);
    EXPECT_EQ(s.letterSpacings[kGroupSymbols], 10);
    EXPECT_EQ(s.letterSpacings[kGroupUser], 0);
    EXPECT_EQ(s.fonts[kGroupHanja], 1) << "the list's third entry is font 1 after the \"any\" entry";
    EXPECT_EQ(s.fonts[kGroupHangul], 0);

    // The first entry of a group's list means "any" font of the group in a condition, and changes
    // nothing in mode 0.
    for (int mode : {1, 0}) {
        record = mode == 0 ? fullShape(makeDefaultCharShape()) : freshRecord();
        // Neither 0 nor "any", so the result shows whether the first entry overwrote it.
        record.shape.fonts[kGroupEnglish] = 2;
        type("et");
        press(XK_Home);
        press(XK_Return);
        press(XK_Escape);
        type("d");
        ASSERT_EQ(runDialog(record, mode), 1);
        EXPECT_EQ(record.shape.fonts[kGroupEnglish], mode == 0 ? 2 : kAnyByte) << mode;
    }
}

TEST_F(CharShapeDialogTest, ARepresentativeFontSetsAllSevenFonts) {
    CharShapeCond record = fullShape(makeDefaultCharShape());
    // The name is looked up from the fonts: all seven are 0, as in the first entry.
    EXPECT_STREQ(getRepFontName(record.shape), johabFromUtf8("바탕").c_str());
    type("tgd"); // 고딕 by its hot key
    ASSERT_EQ(runDialog(record, 0), 1);
    for (uint8_t font : record.shape.fonts)
        EXPECT_EQ(font, 2);
    EXPECT_STREQ(getRepFontName(record.shape), johabFromUtf8("고딕").c_str());
    // One differing font is enough for no entry to match, and the name becomes " ?".
    record.shape.fonts[kGroupUser] = 0;
    EXPECT_STREQ(getRepFontName(record.shape), " ?");
}

TEST_F(CharShapeDialogTest, ColoursComeFromTheColourListAndEscMeansAnyInACondition) {
    CharShapeCond record = fullShape(makeDefaultCharShape());
    type("c");
    press(XK_Down, 4); // 빨강
    press(XK_Return);
    type("g");
    press(XK_Escape);
    type("d");
    ASSERT_EQ(runDialog(record, 0), 1);
    EXPECT_EQ(record.shape.charColour, kColourRed);
    EXPECT_EQ(record.shape.shadeColour, makeDefaultCharShape().shadeColour) << "Esc keeps it in mode 0";

    record = freshRecord();
    // A definite colour beforehand, so that "any" after Esc must come from the dialog.
    record.shape.charColour = kColourBlue;
    type("c");
    press(XK_Escape);
    type("d");
    ASSERT_EQ(runDialog(record, 1), 1);
    EXPECT_EQ(record.shape.charColour, kAnyByte);
}

TEST_F(CharShapeDialogTest, NormalAndReverseShapes) {
    struct Colours {
        uint8_t character, shade, ratio;
        bool operator==(const Colours&) const = default;
    };
    struct Case {
        const char* what;
        Colours before, normal, reverse;
    };
    // Without a shade, reverse puts white text on a full shade of the old text colour: red becomes
    // white on red at 100. With a shade, the text takes the shade's colour and the ratio drops to
    // 0. Normal keeps an unshaded text colour, except that white becomes black, and makes shaded
    // text black.
    const Case cases[] = {
        {"black text",
         {kColourBlack, kColourBlack, 0},
         {kColourBlack, kColourBlack, 0},
         {kColourWhite, kColourBlack, 100}},
        {"red text", {kColourRed, kColourBlack, 0}, {kColourRed, kColourBlack, 0}, {kColourWhite, kColourRed, 100}},
        {"white text",
         {kColourWhite, kColourBlue, 0},
         {kColourBlack, kColourBlue, 0},
         {kColourWhite, kColourWhite, 100}},
        {"white on a shade",
         {kColourWhite, kColourBlue, 100},
         {kColourBlack, kColourBlack, 0},
         {kColourBlue, kColourBlack, 0}},
        {"red on a shade",
         {kColourRed, kColourGreen, 30},
         {kColourBlack, kColourWhite, 0},
         {kColourGreen, kColourBlack, 0}},
    };
    for (const Case& c : cases) {
        for (char key : {'n', 'r'}) {
            CharShape shape = makeDefaultCharShape();
            shape.attributes = kAttrBold | kAttrShadow;
            shape.charColour = c.before.character;
            shape.shadeColour = c.before.shade;
            shape.shadeRatio = c.before.ratio;
            CharShapeCond record = fullShape(shape);
            // The braces build a string of two characters. With parentheses the key would be taken
            // as a count, 110 copies of 'd' for 'n'.
            type(std::string{key, 'd'}.c_str());
            ASSERT_EQ(runDialog(record, 0), 1);
            const Colours after{record.shape.charColour, record.shape.shadeColour, record.shape.shadeRatio};
            const Colours& expected = key == 'n' ? c.normal : c.reverse;
            EXPECT_EQ(after, expected) << c.what << " " << key;
            // Normal clears the attributes as well; reverse touches the colours and the ratio
            // alone.
            EXPECT_EQ(record.shape.attributes, key == 'n' ? 0 : kAttrBold | kAttrShadow) << c.what << " " << key;
        }
    }

    // In a change the fields left "any" are read from the text at the cursor.
    setDocParas({"ab"});
    CharShape red = makeDefaultCharShape();
    red.charColour = kColourRed;
    // Sets the one shape shared by the whole paragraph, with no array of shapes per character.
    paraAt(0)->charShape = static_cast<int16_t>(internShape(red));
    CharShapeCond record = freshRecord();
    type("rd");
    ASSERT_EQ(runDialog(record, 2), 1);
    EXPECT_EQ(record.shape.charColour, kColourWhite);
    EXPECT_EQ(record.shape.shadeColour, kColourRed);
    EXPECT_EQ(record.shape.shadeRatio, 100);
}

// The two paragraphs store their shapes differently: the first gets an array per character, the
// second has one shape for all. The condition must work on both.
TEST_F(CharShapeDialogTest, ABoldConditionUnderlinesExactlyTheBoldRuns) {
    const int plain = shapeWith(0);
    const int bold = shapeWith(kAttrBold);
    setDocParas({"aaBBccBB", "BBB"});
    ParaNode* first = paraAt(0);
    first->charShape = static_cast<int16_t>(plain);
    for (int i : {2, 3, 6, 7})
        setCharShapeAt(first, i, bold);
    paraAt(1)->charShape = static_cast<int16_t>(bold);
    markOrdinaryBlock(first, 0, paraAt(1), 3);
    // The change: underline on, then find; the condition: bold on.
    type("uf");
    type("bd");
    ASSERT_TRUE(runCmdKey(kKeyAltL));
    EXPECT_TRUE(keys().empty());
    const uint8_t bu = kAttrBold | kAttrUnderline;
    EXPECT_EQ(attributesOf(first), (std::vector<uint8_t>{0, 0, bu, bu, 0, 0, bu, bu, 0}));
    // The fourth value is the paragraph end, which changes with the rest although the block stops
    // before it. The paragraph still has no array afterwards: its single shape was replaced.
    EXPECT_EQ(attributesOf(paraAt(1)), (std::vector<uint8_t>{bu, bu, bu, bu}));
    EXPECT_EQ(paraShapes(paraAt(1)), nullptr);
}

TEST_F(CharShapeDialogTest, AChangeThatAsksNothingLeavesTheBlockAlone) {
    const int bold = shapeWith(kAttrBold);
    setDocParas({"abcd", "efgh"});
    setCharShapeAt(paraAt(0), 1, bold);
    markOrdinaryBlock(paraAt(0), 0, paraAt(1), 2);
    const std::vector<int> before = {getCharShapeAt(paraAt(0), 0), getCharShapeAt(paraAt(0), 1),
                                     getCharShapeAt(paraAt(1), 0)};
    // The pointer is kept, not the contents, so an array newly created with equal shapes would
    // also be noticed.
    const int16_t* shapesBefore = paraShapes(paraAt(1));
    // Set after the text is prepared, since the check below must see just what the command does.
    curDocSlot().modified = kDocSaved;
    type("d");
    ASSERT_TRUE(runCmdKey(kKeyAltL));
    EXPECT_EQ(getCharShapeAt(paraAt(0), 0), before[0]);
    EXPECT_EQ(getCharShapeAt(paraAt(0), 1), before[1]);
    EXPECT_EQ(getCharShapeAt(paraAt(1), 0), before[2]);
    EXPECT_EQ(paraShapes(paraAt(1)), shapesBefore);
    EXPECT_EQ(curDocSlot().modified, kDocSaved);
}

TEST_F(CharShapeDialogTest, ThePendingShapeReachesTheParagraphEndUnderTheCursor) {
    setDocParas({"ab", "cd"});
    g_editState.cursorPara = paraAt(0);
    // Index 2 is the end of "ab", behind its last character.
    g_editState.cursorIndex = 2;
    type("id");
    setCursorCharShape();
    EXPECT_EQ(getCharShape(getCharShapeAt(paraAt(0), 2)).attributes, kAttrItalic);
    EXPECT_EQ(getCharShapeAt(paraAt(0), 0), 0);
    // At the paragraph end the pending shape is entered in the shared table, and both places hold
    // the same index.
    EXPECT_EQ(g_editState.pendingCharShapeIdx, getCharShapeAt(paraAt(0), 2));

    // Inside the text the characters keep their shapes.
    g_editState.cursorPara = paraAt(1);
    g_editState.cursorIndex = 1;
    type("bd");
    setCursorCharShape();
    EXPECT_EQ(paraShapes(paraAt(1)), nullptr);
    // The italic from the first dialog is still pending, so bold is added to it. The index is -1
    // because this shape has not been given a place in the table.
    EXPECT_EQ(g_editState.pendingCharShape.attributes, kAttrItalic | kAttrBold);
    EXPECT_EQ(g_editState.pendingCharShapeIdx, -1);
}

TEST_F(CharShapeDialogTest, TheColourListStartsOnTheCurrentColour) {
    press(XK_Return);
    // Enter without moving returns the colour passed in, which shows where the highlight began.
    EXPECT_EQ(pickColor(10, 100, kColourCyan), kColourCyan);
    press(XK_Down);
    press(XK_Return);
    EXPECT_EQ(pickColor(10, 100, kAnyByte), kColourBlue);
    press(XK_Escape);
    // -1 is no colour; the dialog turns it into "any" in a condition and into no change in mode 0.
    EXPECT_EQ(pickColor(10, 100, kColourRed), -1);
    EXPECT_STREQ(getColourName(kColourWhite), "흰색"_jh);
}

// The result is exactly width bytes, cut or padded with blanks. Each Hangul syllable takes two
// bytes: at width 5 two of them fit, and the odd byte becomes a blank instead of half a third one.
TEST_F(CharShapeDialogTest, NamesAreFittedWithoutSplittingATwoByteCode) {
    const std::string hangul = johabFromUtf8("가나다");
    struct Case {
        std::string name;
        int width;
        std::string fitted;
    };
    const Case cases[] = {
        {"Serif", 8, "Serif   "},
        {"LongerThanTwelve", 12, "LongerThanTw"},
        {hangul, 6, hangul},
        {hangul, 5, hangul.substr(0, 4) + " "},
        {"a" + hangul, 4, "a" + hangul.substr(0, 2) + " "},
        {"", 3, "   "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitNameToWidth(c.name.c_str(), c.width), c.fitted) << c.name << " " << c.width;
}

TEST_F(CharShapeDialogTest, ThirteenRepresentativeFontsShowTwelveRowsAndScroll) {
    useInstalledFontsForDialog();
    // Ten more entries after the three of the fixture make 13, one more than the list shows at a
    // time.
    for (int i = 3; i < 13; ++i)
        addRepFont(("R" + std::to_string(i)).c_str(), i % 3, 0);
    // A mixture that no other entry has, so the fonts in the record prove that the last row was
    // chosen.
    g_fontMgr.repFonts[12].fonts = {2, 1, 0, 2, 1, 0, 2};
    buildLists();
    std::optional<PixelImage> shot;
    IdleSnapshot::arm(m_ui->screen, keys(), shot);
    type("t");
    press(XK_End);
    // The picture is taken while the script pauses, so the pause stands between End and Enter,
    // when the list is open and scrolled.
    keys().pause(10);
    press(XK_Return);
    type("d");
    CharShapeCond record = fullShape(makeDefaultCharShape());
    ASSERT_EQ(runDialog(record, 0), 1);
    EXPECT_EQ(record.shape.fonts, g_fontMgr.repFonts[12].fonts) << "the last entry, scrolled into view";
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(matchesGolden(*shot, "rep_font_list"));
}

TEST_F(CharShapeDialogTest, GoldenDialog) {
    useInstalledFontsForDialog();
    setDocParas({"ab"});
    CharShape shape = makeDefaultCharShape();
    // Values unlike the defaults, so that the picture shows the dialog reading them from the
    // record; 400 is 16 points.
    shape.attributes = kAttrBold | kAttrUnderline;
    shape.size = 400;
    shape.charColour = kColourBlue;
    shape.fonts[kGroupEnglish] = 1;
    CharShapeCond record = fullShape(shape);
    std::optional<PixelImage> shot;
    IdleSnapshot::arm(m_ui->screen, keys(), shot);
    keys().pause(10);
    press(XK_Escape);
    ASSERT_EQ(runDialog(record, 0), 0);
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(matchesGolden(*shot, "char_shape_dialog"));
}

} // namespace
} // namespace qel::test
