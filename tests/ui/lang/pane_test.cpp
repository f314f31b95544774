// The dictionary window's panes on the memory screen with the test font: counted arrays, markup
// codes and accents, word wrap into the line table, the recent-words list, the caret's moves and
// the search of a text browser, and the one-line edit field.
#include "gfx/key_code.h"
#include "lang/dict/compressed_dict_format.h"
#include "tests/support/toolkit_fixture.h"
#include "ui/lang/dict_edit_field.h"
#include "ui/lang/text_view.h"

#include <climits>

namespace qel::test {
namespace {

using namespace qel::pane;

// Widens the text to TextCode and adds the closing 0. Line entries point into the laid-out text,
// so a test that calls layoutText keeps the returned vector in a variable for as long as it reads
// the view's lines.
std::vector<TextCode> codes(std::u16string_view text) {
    std::vector<TextCode> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

// The dictionary mode and the pane state are globals, so they are reset on both sides of each
// test. This lets a test switch to monochrome or change the key mode without putting it back.
class PaneTest : public ToolkitTest {
protected:
    // The order matters: the toolkit comes up first, then both states are cleared, and the fonts
    // are made last so that the reset cannot undo them.
    void SetUp() override {
        ToolkitTest::SetUp();
        resetDictModeState();
        resetPaneState();
        initPaneFonts();
    }
    void TearDown() override {
        resetPaneState();
        resetDictModeState();
        ToolkitTest::TearDown();
    }
    // The text of line k of a view.
    static std::u16string lineText(const TextView& view, int k) {
        // The entry is a pointer and a length into the caller's text, with no bounds check on k.
        // Callers compare lineCount first.
        const LineEntry& e = view.lines[k];
        return std::u16string(e.start, e.start + e.length);
    }
};

TEST_F(PaneTest, CountedArraysRoundTheirCapacityUpWithBitFour) {
    // The expected capacity is the count with bit four (16) switched on, not the next multiple of
    // 16. So 10 becomes 26 and 99 (64+32+3) becomes 115, while 50 (32+16+2) already has the bit
    // and stays as it is. An empty array still gets 16 places.
    for (const auto& [count, capacity] : {std::pair{10, 26}, {50, 50}, {16, 16}, {0, 16}, {99, 115}}) {
        void* p = newCountedArray(count, 2);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(countedArrayCapacity(p), capacity) << count;
        freeCountedArray(p);
    }
    // Null must be accepted, as with free; there is nothing to check beyond returning normally.
    freeCountedArray(nullptr);
}

TEST_F(PaneTest, MarkupCodesAdvanceByHalfACellWithBitThree) {
    struct Case {
        TextCode code;
        bool advances;
        int colour;
        int gothic;
    };
    // Codes 24 and 31 give the same colour and attribute bit as 16 and 23, which are 8 lower, and
    // differ in moving on by half a cell. 29 also has bit three set but does not advance, because
    // it stands for a style.
    const Case cases[] = {
        {16, false, 0, 0}, {17, false, 9, 0x80}, {22, false, 9, 0x80}, {23, false, 7, 0x80},
        {24, true, 0, 0},  {28, true, 8, 0x80},  {29, false, 8, 0},    {31, true, 7, 0x80},
    };
    for (const Case& c : cases) {
        const int advance = applyMarkupCode(c.code);
        EXPECT_EQ(advance, c.advances ? g_paneState.halfCell : 0) << c.code;
        EXPECT_EQ(g_paneState.textColour, c.colour) << c.code;
        EXPECT_EQ(g_paneState.attribute & 0x80, c.gothic) << c.code;
    }
    // Applied again because the loop ended on code 31, and the style must be the one 29 leaves.
    // The next check compares the whole style, so superscript has to replace the subscript bit,
    // not join it.
    EXPECT_EQ(applyMarkupCode(29), 0);
    EXPECT_EQ(g_paneState.key.style, 0x40) << "29 is subscript";
    EXPECT_EQ(applyMarkupCode(21), 0);
    EXPECT_EQ(g_paneState.key.style, 0x20) << "superscript";
    // Monochrome: black text, the first four attributes as italic and bold.
    g_paneState.colourScreen = false;
    for (TextCode code : {TextCode(17), TextCode(18), TextCode(19), TextCode(22)}) {
        applyMarkupCode(code);
        EXPECT_EQ(g_paneState.textColour, 0) << code;
        // For 17, 18 and 19 the low three bits are the style itself: 1, 2 and 3. For 22 those bits
        // would give 6, yet the style must be 2, hence the separate case.
        EXPECT_EQ(g_paneState.key.style, code == 22 ? 0x02 : (code & 7)) << code;
    }
}

TEST_F(PaneTest, HighAccentsRiseOverCapitalsOnly) {
    // The rise is an eighth of the line height in whole pixels, taken from the live font so that
    // the test does not depend on one font size.
    const int raise = g_paneState.lineHeight / 8;
    struct Case {
        TextCode accent;
        TextCode previous;
        int raised;
    };
    // The accents sit on the edges of the ranges: 0x4A0 and 0x4BF rise over a capital, 0x4C0 and
    // 0x4DF stay down even over one, and 0x4E0 rises again. A small letter before the accent gives
    // no rise in either raised range.
    for (const Case& c : {Case{0x4A0, 'A', raise}, Case{0x4A0, 'a', 0}, Case{0x4BF, 'Z', raise}, Case{0x4C0, 'A', 0},
                          Case{0x4DF, 'A', 0}, Case{0x4E0, 'E', raise}, Case{0x4FF, 'e', 0}})
        EXPECT_EQ(accentRaise(c.accent, c.previous), c.raised) << std::hex << c.accent << " over " << c.previous;
    // An accent has no width because it is drawn over the code before it. Markup codes must
    // measure the same as applyMarkupCode advances, nothing for 20 and half a cell for 24, or
    // wrapping and drawing would disagree.
    EXPECT_EQ(paneCharWidth(0x4A0), 0);
    EXPECT_EQ(paneCharWidth(20), 0);
    EXPECT_EQ(paneCharWidth(24), g_paneState.halfCell);
}

TEST_F(PaneTest, ScrollingAPaneRecordsTheUncoveredBand) {
    TextView view({10, 10}, {200, 100}, 15, nullptr, 20);
    struct Case {
        int delta;
        int top;
        int bottom;
    };
    // The pane is 100 high and the band is counted from its own top, not the screen's. Moving by
    // 20 uncovers the last 20 rows (80 to 100), and by -30 the first 30. With 0, or a distance of
    // at least the height, nothing can be reused and the band is the whole pane.
    for (const Case& c :
         {Case{20, 80, 100}, Case{-30, 0, 30}, Case{0, 0, 100}, Case{100, 0, 100}, Case{-150, 0, 100}}) {
        EXPECT_EQ(scrollPane(view, c.delta), 1);
        EXPECT_EQ(g_paneState.lastScrolled, &view);
        EXPECT_EQ(g_paneState.band.top, c.top) << c.delta;
        EXPECT_EQ(g_paneState.band.bottom, c.bottom) << c.delta;
    }
    view.drawContents(g_paneState.band);
    EXPECT_EQ(g_paneState.lastScrolled, nullptr) << "drawing the band forgets the scroll";
}

TEST_F(PaneTest, WordWrapBreaksAtCandidatesAndIndentsContinuations) {
    const int lh = g_paneState.lineHeight;
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string reach; // the room is this text's width: its last code reaches it
        std::vector<std::u16string> lines;
        std::vector<int> indents;
    };
    // The end code closes the current line and then takes an empty line of its own, which is why
    // the finished texts below expect a last empty entry.
    const std::u16string end(1, char16_t(kLatinEndCode));
    const std::u16string more(1, char16_t(kMoreTextCode));
    // A line made by wrapping starts half a line height further in than the first. A line after a
    // hard break goes back to 10.
    const int cont = 10 + lh / 2;
    // In the first case the first c reaches the room, so the line goes back to the blank, which
    // then belongs to neither line. In the third the only blank is the second code, too early to
    // count, so the word is cut before its fifth a: six codes stay and five move on. A comma stays
    // on the line it ends, while an opening bracket moves down with its word.
    const Case cases[] = {
        {"breaks at the blank",
         u"aaaa bbbb cccc" + end,
         u"aaaa bbbb c",
         {u"aaaa bbbb", u"cccc", u""},
         {10, cont, cont}},
        {"a hard break starts at the first indent",
         u"aaaa\rbbbb" + end,
         u"aaaaaaaaaaaa",
         {u"aaaa", u"bbbb", u""},
         {10, 10, cont}},
        {"a candidate within two codes does not count",
         u"a aaaaaaaaa" + end,
         u"a aaaaa",
         {u"a aaaa", u"aaaaa", u""},
         {10, cont, cont}},
        {"after a comma", u"aaa,bbbb" + end, u"aaa,bb", {u"aaa,", u"bbbb", u""}, {10, cont, cont}},
        {"before an opening bracket", u"aaaa<b>" + end, u"aaaa<b", {u"aaaa", u"<b>", u""}, {10, cont, cont}},
        {"more text not loaded leaves its line uncounted",
         u"aaaa bbbb cc" + more,
         u"aaaa bbbb c",
         {u"aaaa bbbb"},
         {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TextCode> reach = codes(c.reach);
        const int room = paneTextWidth(reach.data(), static_cast<int>(c.reach.size()));
        // layoutText leaves the width of a blank free; the first line starts 10 pixels in.
        TextView view({0, 0}, {10 + room + paneCharWidth(' '), 200}, 15, nullptr, 20);
        std::vector<TextCode> text = codes(c.text);
        layoutText(view, text.data(), 0);
        // This has to stop the test on a mismatch, since the loop uses the view's count to index
        // the expected lines.
        ASSERT_EQ(view.lineCount, static_cast<int>(c.lines.size()));
        for (int k = 0; k < view.lineCount; ++k) {
            EXPECT_EQ(lineText(view, k), c.lines[static_cast<std::size_t>(k)]) << "line " << k;
            EXPECT_EQ(view.lines[k].indent, c.indents[static_cast<std::size_t>(k)]) << "line " << k;
        }
    }
}

TEST_F(PaneTest, AWordWiderThanThePaneIsCutWhereItReachesTheRoom) {
    const int a = paneCharWidth('a');
    const int lh = g_paneState.lineHeight;
    TextView view({0, 0}, {10 + 8 * a + paneCharWidth(' '), 200}, 15, nullptr, 20);
    // There is no blank to break at. The first line has room for 8 letters and the code that
    // reaches the edge is left out, so it takes 7. Later lines lose half a line height to the
    // indent.
    std::vector<TextCode> text = codes(std::u16string(40, u'a') + char16_t(kLatinEndCode));
    layoutText(view, text.data(), 0);
    ASSERT_GE(view.lineCount, 3);
    int total = 0;
    // The final entry is the empty one of the end code and is skipped. The last line with text is
    // exempt from the lower bound below, as it holds whatever is left.
    for (int k = 0; k + 1 < view.lineCount; ++k) {
        const LineEntry& e = view.lines[k];
        const int room = 8 * a + 10 - e.indent;
        EXPECT_EQ(e.indent, k == 0 ? 10 : 10 + lh / 2);
        EXPECT_LT(e.length * a, room) << "line " << k << " stays inside the pane";
        if (k + 2 < view.lineCount) {
            EXPECT_GE((e.length + 1) * a, room) << "line " << k << " is cut at the code that reaches the room";
        }
        total += e.length;
    }
    EXPECT_EQ(total, 40) << "no code is lost";
}

TEST_F(PaneTest, WrapStopsAtAFullTableAndCarriesMarkup) {
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += u"word\r";
    text += char16_t(kLatinEndCode);
    TextView view({0, 0}, {300, 200}, 15, nullptr, 10); // 26 lines
    std::vector<TextCode> codesOf = codes(text);
    layoutText(view, codesOf.data(), 0);
    // Forty words would need 41 lines with the end code. The table asked for 10 entries and got 26
    // (10 with bit four), and layout stops at 25 without writing past it.
    EXPECT_EQ(view.lineCount, 25) << "the last entry is never filled";

    // Markup in force at a break is carried into the next line.
    std::vector<TextCode> marked = codes(std::u16string(u"\x11"
                                                        u"aaaa\r\x14"
                                                        u"bbbb\rcccc") +
                                         char16_t(kLatinEndCode));
    layoutText(view, marked.data(), 0);
    ASSERT_EQ(view.lineCount, 4);
    EXPECT_EQ(view.lines[0].startAttr, 17);
    EXPECT_EQ(view.lines[1].startAttr, 20);
    EXPECT_EQ(view.lines[2].startAttr, 20);
}

TEST_F(PaneTest, RecentWordsMoveToTheEndAndTheOldestDrops) {
    ListView list({0, 0}, {300, 100}, 7, nullptr, 10);
    auto words = [&] {
        std::vector<std::u16string> out;
        for (int k = 0; k < list.lineCount; ++k) {
            const LineEntry& e = list.lines[k];
            // An item's length counts one code more than the word, so it is taken off here.
            out.emplace_back(e.start, e.start + e.length - 1);
            EXPECT_EQ(e.indent, kItemIndent);
        }
        return out;
    };
    auto add = [&](std::u16string_view w) {
        // This vector is gone when add returns, while words() reads the entries later, so the list
        // must keep its own copy in its item storage.
        std::vector<TextCode> c = codes(w);
        addListItem(list, c.data());
    };
    add(u"apple");
    add(u"b"); // one code: ignored
    add(u"pear");
    add(u"plum");
    add(u"apple");
    // Adding apple again moves it to the end instead of listing it twice.
    EXPECT_EQ(words(), (std::vector<std::u16string>{u"pear", u"plum", u"apple"}));
    add(u"abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(words().back(), u"abcdefghijklmnopqrstu") << "cut to 21 codes";
    // Fill up: the list keeps as many as its slots hold and drops the oldest.
    for (int i = 0; i < 40; ++i)
        add(u"w" + std::u16string(1, char16_t('a' + i % 26)) + std::u16string(1, char16_t('a' + i / 26)));
    const std::vector<std::u16string> all = words();
    // Two limits apply, the line table and the number of fixed-size slots in the item storage, and
    // the smaller one decides. The last word added has i = 39, which gives n (13) and b (1), hence
    // wnb.
    const int room = std::min(list.capacity(), list.itemCapacity / kItemSlot);
    ASSERT_EQ(static_cast<int>(all.size()), room);
    EXPECT_EQ(all.back(), u"wnb");
    for (int k = 0; k < list.lineCount; ++k)
        EXPECT_LE(list.lines[k].start + kItemSlot, list.items + list.itemCapacity) << "slot within the storage";
}

TEST_F(PaneTest, BrowserMovesByWordsAndFindsFoldedText) {
    TextBrowser view({0, 0}, {400, 200}, 15, nullptr, 50);
    std::vector<TextCode> text = codes(std::u16string(u"Hello, big \x11World\x10 again.") + char16_t(kLatinEndCode));
    layoutText(view, text.data(), 0);
    view.activate();
    ASSERT_EQ(view.lineCount, 2);
    const TextCode* base = text.data();
    // The caret as an offset into the whole text, markup codes included. The W of World is
    // therefore 12, because code 11 is the markup before it.
    auto at = [&] { return static_cast<int>(view.lines[view.caretLine].start + view.caretColumn - base); };
    EXPECT_EQ(at(), 0);
    view.onKey(kKeyCtrlRight);
    EXPECT_EQ(at(), 7) << "to big";
    view.onKey(kKeyCtrlRight);
    EXPECT_EQ(at(), 12) << "over the markup code to World";
    view.onKey(kKeyCtrlLeft);
    EXPECT_EQ(at(), 7);
    view.onKey(kKeyRight);
    EXPECT_EQ(at(), 8);
    // The caret stands on the i of big, and the word is still reported from its first letter.
    EXPECT_EQ(wordAtCaret(view), base + 7);
    view.onKey(kKeyEnd);
    // End stops on the full stop at 24, not on the end code behind it.
    EXPECT_EQ(at(), 24);
    view.onKey(kKeyHome);
    std::vector<TextCode> pattern = codes(u"world");
    EXPECT_EQ(findText(view, pattern.data()), 1);
    EXPECT_EQ(at(), 12);
    std::vector<TextCode> missing = codes(u"worlds");
    EXPECT_EQ(findText(view, missing.data()), 0);

    struct Folded {
        std::u16string text;
        std::u16string pattern;
        int result;
    };
    // The fold ignores case, markup and zero-width accents, and reads 0xEC as a plain i. Otherwise
    // the sign tells the order, and a text that ends before the pattern comes first. The literal
    // with 0x4A0 is split because b and c would be read as more hex digits.
    for (const Folded& f :
         {Folded{u"WoRLD", u"world", 0}, Folded{u"W\x11orld", u"world", 0}, Folded{u"na\x00ECve", u"naive", 0},
          Folded{u"a\x04A0"
                 u"bc",
                 u"abc", 0},
          Folded{u"abc", u"abd", -1}, Folded{u"abe", u"abd", 1}, Folded{u"ab", u"abc", -1}}) {
        std::vector<TextCode> t = codes(f.text), p = codes(f.pattern);
        EXPECT_EQ(foldedPrefix(t.data(), p.data()), f.result);
    }
}

TEST_F(PaneTest, BreakCodesFollowTheKeyMode) {
    struct Case {
        TextCode code;
        bool latin;
        bool hangul;
    };
    for (const Case& c : {Case{' ', true, true}, Case{'a', false, false}, Case{18, false, true}, Case{26, true, true},
                          Case{1140, true, false}, Case{0x8861, false, false}, Case{'-', true, true},
                          Case{236, false, false}, Case{0x4A5, false, false}}) {
        // isBreakCode takes the mode from the global state, so it is set before each call. Code 18
        // breaks only in Hangul mode and 1140 only in Latin mode.
        g_dictModeState.mode = DictMode::Latin;
        EXPECT_EQ(isBreakCode(c.code), c.latin) << c.code;
        g_dictModeState.mode = DictMode::Hangul;
        EXPECT_EQ(isBreakCode(c.code), c.hangul) << c.code;
    }
}

class EditFieldTest : public PaneTest {
protected:
    // The field's length also counts one code after the text, so an empty field has length 1.
    std::u16string text() const { return std::u16string(field.buffer, field.buffer + field.length - 1); }
    // The limit of 100 is above the longest text given here, 60 codes, so the cut to 48 is the
    // field's own.
    void set(std::u16string_view t) {
        std::vector<TextCode> c = codes(t);
        setFieldText(field, c.data(), 100);
    }
    void type(std::u16string_view t) {
        for (char16_t c : t)
            field.onChar(c);
    }
    // Built with the fixture object, before SetUp resets the pane state and makes the fonts.
    pane::EditField field{{120, 6}, {300, 16}, 15, nullptr};
};

TEST_F(EditFieldTest, SetTextCollapsesBlanksAndDropsControlCodes) {
    struct Case {
        std::u16string given;
        std::u16string kept;
    };
    // A run of blanks shrinks to one even at the ends of the text, so three on each side leave one
    // on each side. A tab is dropped like other control codes and does not become a blank.
    for (const Case& c : {Case{u"a  b", u"a b"},
                          Case{u"a\tb\x01"
                               u"c",
                               u"abc"},
                          Case{u"   x   ", u" x "}, Case{std::u16string(60, u'q'), std::u16string(48, u'q')}}) {
        set(c.given);
        EXPECT_EQ(text(), c.kept);
        EXPECT_TRUE(field.selected());
    }
}

TEST_F(EditFieldTest, TypingReplacesASetTextAndKeysDeselectFirst) {
    field.activate();
    set(u"house");
    type(u"t");
    EXPECT_EQ(text(), u"t") << "the first character replaces the selected text";
    set(u"house");
    field.onKey(kKeyLeft);
    EXPECT_FALSE(field.selected());
    EXPECT_EQ(field.cursor, 5) << "Left first only deselects";
    // The caret is at 5, behind the last letter, so Backspace takes the e.
    field.onKey(kKeyBackspace);
    EXPECT_EQ(text(), u"hous");
    field.onKey(kKeyHome);
    type(u"m");
    EXPECT_EQ(text(), u"mous") << "overwrite mode at construction";
    EXPECT_EQ(g_paneState.caretWidth, g_paneState.fontSize / 2);
    field.onKey(kKeyIns);
    EXPECT_EQ(g_paneState.caretWidth, 1) << "insert mode shows a thin caret";
    type(u"y");
    EXPECT_EQ(text(), u"myous");
    // After m and y the caret is at 2, so Del removes the o under it.
    field.onKey(kKeyDel);
    EXPECT_EQ(text(), u"myus");
    EXPECT_EQ(field.onKey(kKeyF5), kNotHandled);
}

TEST_F(EditFieldTest, AFullBufferDropsItsLastCodeOrOverwritesAtTheEnd) {
    field.activate();
    set(std::u16string(48, u'a'));
    field.onKey(kKeyEnd);
    field.onKey(kKeyIns);
    type(u"b");
    // Setting a text stops at 48 codes but typing allows one more: 49 codes and the extra one in
    // the length make the capacity of 50.
    ASSERT_EQ(field.length, kFieldCapacity);
    field.onKey(kKeyHome);
    type(u"x");
    // The x pushes the 48 letters along and the b typed before falls off the end.
    EXPECT_EQ(text(), u"x" + std::u16string(48, u'a')) << "the last code goes";
    field.onKey(kKeyEnd);
    type(u"y");
    EXPECT_EQ(field.length, kFieldCapacity);
    EXPECT_EQ(text(), u"x" + std::u16string(47, u'a') + u"y") << "at the end the code overwrites";
}

} // namespace
} // namespace qel::test
