// Plain text of blocks for the selections, read back with iconv: indents, tabs and justified
// blanks turned into blanks, the scrap's line breaks, the 10240-byte limit reported, and received
// text pasted at the cursor without touching the user's own scrap.
#include "base/code_conv.h"
#include "base/error_state.h"
#include "core/code_pass.h"
#include "core/cursor.h"
#include "core/outline_num.h"
#include "core/para_edit.h"
#include "core/scrap.h"
#include "core/sel_text.h"
#include "tests/support/window_fixture.h"

namespace qel::test {
namespace {

// Takes the length from the buffer's own count and not from a terminator, so a wrong count shows
// up in the comparison.
std::string selBytes() {
    return std::string(g_selText.bytes.data(), static_cast<std::size_t>(g_selText.length));
}

// What the selection buffer must hold: the UTF-8 text in KS C 5601, by iconv.
std::string ks(const std::string& utf8) {
    // Static, so the converter is set up once for all calls. Text that KS C 5601 lacks gives a
    // marker which no expected result equals.
    static IconvOracle toKs("EUC-KR", "UTF-8");
    return toKs.convert(utf8).value_or("<not KS>");
}

// Syllables KS C 5601 has, long enough to take two lines.
const std::string kLongLine = repeatText("한글바탕", 5);

class SelTextTest : public WindowTest {
protected:
    std::vector<std::string> docTexts() { return curTextParaTexts(); }
    void markBlock(ParaNode* start, int startIndex, ParaNode* end, int endIndex) {
        markOrdinaryBlock(start, startIndex, end, endIndex);
    }
};

TEST_F(SelTextTest, IndentCountsOnlyWhenTheBlockStartsAtTheParagraphStart) {
    ParaShape indented = baseParaShape();
    // Gives two blanks in the expected text, so one blank stands for 125 units.
    indented.leftMargin = 250;
    const int shape = internParaShape(indented);
    setDocParas({"한글 abc", "둘째 줄"});
    setParaShape(paraAt(0), shape);
    setParaShape(paraAt(1), shape);
    relayoutAll();
    // Makes sure the layout has carried the margin into the line record, so a wrong text below
    // cannot be blamed on the layout.
    ASSERT_EQ(getLineRec(paraAt(0), 0)->leftStart, 250);

    markBlock(paraAt(0), 0, paraAt(1), 2);
    convBlockToSelText();
    EXPECT_EQ(selBytes(), ks("  한글 abc\n  둘째"));
    EXPECT_EQ(g_codeConvState.extCodeKind, kExtCodeKs);

    // Starting at 1 drops the first paragraph's indent, while the second keeps its own because the
    // block covers its start. 5 is that paragraph's length, end code included, and still no line
    // break follows the last line.
    markBlock(paraAt(0), 1, paraAt(1), 5);
    convBlockToSelText();
    EXPECT_EQ(selBytes(), ks("글 abc\n  둘째 줄"));
}

TEST_F(SelTextTest, TabsAndJustifiedBlanksBecomeBlanksOfOneCharacterWidth) {
    setDocParas({"a<t>b", "x y z w"});
    // The unit after the tab code holds the tab's width. 500 is one blank of 125 and 375 more,
    // which makes four blanks. Both this and the justified extra are written by hand, so no
    // relayout may come before the conversion.
    paraText(paraAt(0))[2] = 500;
    getLineRec(paraAt(1), 0)->justifyExtra = 250;
    markBlock(paraAt(0), 0, paraAt(1), 7);
    convBlockToSelText();
    // The tab's own blank and 375 units more; two extra blanks per gap after the first word.
    EXPECT_EQ(selBytes(), "a    b\nx   y   z   w");
}

TEST_F(SelTextTest, ScrapLinesOfTheLastParagraphJoinWithoutBreak) {
    setDocParas({kLongLine, "end"});
    // With a single line there would be no inner line break whose absence could be shown.
    ASSERT_GE(paraAt(0)->lineCount, 2);
    // Leaves out the paragraph end, so this paragraph is the last one in the scrap. In the second
    // half "end" is the last, and each line of the long paragraph gets its own break.
    markBlock(paraAt(0), 0, paraAt(0), paraAt(0)->length - 1);
    ASSERT_TRUE(copyCutBlock(kScrapCopy));
    convScrapToSelText();
    EXPECT_EQ(selBytes(), ks(kLongLine));

    markBlock(paraAt(0), 0, paraAt(1), 3);
    ASSERT_TRUE(copyCutBlock(kScrapCopy));
    convScrapToSelText();
    std::string lines;
    for (const std::string& line : lineTexts(paraAt(0)))
        lines += line + "\n";
    EXPECT_EQ(selBytes(), ks(lines + "end"));
}

TEST_F(SelTextTest, OutlineNumbersAndBulletsGiveTheirTexts) {
    setDocParas({"item", "point"});
    // Writes an outline code at the start of a paragraph. Room is made first, so the copy does not
    // run over the text, and the code mask is brought up to date afterwards.
    const auto putOutline = [](ParaNode* para, int style, int level) {
        OutlineCodeRec record;
        record.kind = kOutlineItem;
        record.style = static_cast<uint8_t>(style);
        record.level = static_cast<uint8_t>(level);
        // With all counters at 2, level 1 prints two of them as "2.2.", so levels count from 0.
        record.counters.fill(2);
        std::array<TextCode, kOutlineCodeUnits> units{};
        writeOutlineCode(record, units.data());
        ASSERT_TRUE(insParaBlanks(para, 0, 0, kOutlineCodeUnits, 0));
        std::copy(units.begin(), units.end(), paraText(para));
        updateCodeMask(para);
    };
    putOutline(paraAt(0), kOutlineLegal, 1);
    putOutline(paraAt(1), kOutlineFirstBullets, 1);
    relayoutAll();
    // The length is read after the code went in and so includes it.
    markBlock(paraAt(0), 0, paraAt(1), paraAt(1)->length - 1);
    convBlockToSelText();
    EXPECT_EQ(selBytes(), "2.2.item\n-point");
}

TEST_F(SelTextTest, TextOverTheLimitIsCutBeforeACharacterAndReported) {
    // 60 paragraphs of 100 two-byte syllables make 12,000 bytes before any line break, well over
    // the limit.
    std::vector<std::string> paras(60, repeatText("가나다라마", 20));
    setDocParas(paras);
    markBlock(paraAt(0), 0, paraAt(59), 100);
    resetErrorState();
    convBlockToSelText();
    EXPECT_TRUE(g_selText.truncated);
    EXPECT_LT(g_selText.length, kSelTextBufSize);
    // One byte is kept for the terminator, and a two-byte character that no longer fits can leave
    // one more unused, so the length falls short by 2 at most.
    EXPECT_GE(g_selText.length, kSelTextBufSize - 2);
    EXPECT_EQ(g_selText.bytes[static_cast<std::size_t>(g_selText.length)], 0);
    EXPECT_EQ(g_errorState.code, kErrCustom);

    // `truncated` is still true from the first conversion, so a text that fits must set it back.
    resetErrorState();
    markBlock(paraAt(0), 0, paraAt(0), 100);
    convBlockToSelText();
    EXPECT_FALSE(g_selText.truncated);
    EXPECT_EQ(g_errorState.code, kErrNone);
}

TEST_F(SelTextTest, ReceivedLinesPasteAtTheCursorAndTheUsersScrapSurvives) {
    setDocParas({"startEND"});
    // Puts "start" into the scrap as the user's own copy, which must still be there after the
    // paste.
    markBlock(paraAt(0), 0, paraAt(0), 5);
    ASSERT_TRUE(copyCutBlock(kScrapCopy));
    setCursor(paraAt(0), 5);

    std::vector<TextCode> text;
    for (const char* line : {"one", "two", "three"}) {
        for (const char* c = line; *c; ++c)
            text.push_back(static_cast<TextCode>(*c));
        // The last line gets an end code too, so "END" moves to a paragraph of its own and the
        // cursor lands at its start.
        text.push_back(kCodeParaEnd);
    }
    ASSERT_TRUE(pasteTextAtCursor(text));
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"startone", "two", "three", "END"}));
    EXPECT_EQ(g_editState.cursorPara, paraAt(3));
    EXPECT_EQ(g_editState.cursorIndex, 0);
    ASSERT_FALSE(isScrapEmpty());
    EXPECT_EQ(textOf(paraText(g_scrap.ring->next), g_scrap.ring->next->length), "start");

    // Empty text is refused and reported by the return value.
    EXPECT_FALSE(pasteTextAtCursor({}));
}

} // namespace
} // namespace qel::test
