// The document view drawn through the memory video driver: golden images of the fixture document
// at 100 % and 200 % and with its codes shown, the lines each repaint kind draws (counted from the
// glyphs that reach the driver), interrupted repaints that resume, scroll strips, and marks below
// the view. QEL_UPDATE_GOLDEN=1 rewrites the images under tests/render/golden/.
#include "core/outline_num.h"
#include "render/text_line_draw.h"
#include "tests/support/golden_image.h"
#include "tests/support/render_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace qel::test {
namespace {

constexpr const char* kGoldenFolder = "tests/render/golden";

class ViewRenderTest : public RenderTest {};

TEST_F(ViewRenderTest, FixtureDocumentAtOneHundredPercent) {
    buildFixtureDoc();
    markBlock(paraAt(0), 8, paraAt(0), 20);
    g_config.set(cfg::kMarksShown, 1);
    EXPECT_TRUE(matchesGolden(renderView(), "view_100", kGoldenFolder));
}

TEST_F(ViewRenderTest, FixtureDocumentAtTwoHundredPercent) {
    buildFixtureDoc();
    markBlock(paraAt(0), 8, paraAt(1), 4);
    setZoom(7);
    EXPECT_TRUE(matchesGolden(renderView(), "view_200", kGoldenFolder));
}

TEST_F(ViewRenderTest, FixtureDocumentWithItsCodesShown) {
    buildFixtureDoc();
    g_config.set(cfg::kMarksShown, 3);
    EXPECT_TRUE(matchesGolden(renderView(), "view_codes", kGoldenFolder));
}

// The footnote separator takes its kind's length: 5 cm, 2 cm, a third of the column, the column's
// width, and "빈줄" (a blank line) none at all. Each kind's picture is the blank kind's with its line
// added: the pixels they differ in lie on one row band, dark in the line's picture only.
TEST_F(ViewRenderTest, TheFootnoteSeparatorTakesItsKindsLength) {
    buildFixtureDoc();
    PageSetup& setup = curDocSlot().pageSetup;
    setup.footnoteSeparator = 4;
    const PixelImage blank = renderView();
    std::map<int, int> length;
    for (int kind = 0; kind <= 3; ++kind) {
        SCOPED_TRACE(kind);
        setup.footnoteSeparator = static_cast<uint8_t>(kind);
        const PixelImage lined = renderView();
        int top = lined.height, bottom = -1, left = lined.width, right = -1;
        std::set<uint32_t> under;
        for (int y = 0; y < lined.height; ++y)
            for (int x = 0; x < lined.width; ++x)
                if (lined.at(x, y) != blank.at(x, y)) {
                    under.insert(blank.at(x, y));
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        ASSERT_GE(bottom, 0) << "no separator line drawn";
        EXPECT_EQ(under.size(), 1u) << "the blank kind draws only paper where the line goes";
        EXPECT_LE(bottom - top, 2) << "one line";
        length[kind] = right - left;
    }
    // The column's width is the longest; 5 cm and 2 cm are never longer, a third is shorter.
    EXPECT_GE(length[3], length[0]);
    EXPECT_GT(length[0], length[1]);
    EXPECT_LT(length[2], length[3]);
}

// An outline item is drawn and measured as the text of its label: a line holding an item followed
// by text looks exactly like the line that spells the label out, in a Latin and a Hangul numbering
// style.
TEST_F(ViewRenderTest, OutlineItemsShowTheirLabels) {
    PageSetup setup = makeDefaultPageSetup();
    setup.paperKind = 0;
    setup.paperWidth = 9000;
    setup.paperLength = 4000;
    setup.margins = {450, 450, 600, 600, 600, 600, 0};
    curDocSlot().pageSetup = setup;
    ASSERT_TRUE(loadPageSetup());
    const int shape = internShape(shapeIn("신명조"_jh, 300));
    const int paraShape = internShape(makeDefaultParaShape());

    struct Case {
        int style;
        int level;
        const char* spelled; // what the item numbered alone shows, then the text after it
    };
    for (const Case c : {Case{kOutlineLegal, 2, "1.1.1.끝 end"}, Case{3, 5, "(가)끝 end"}}) {
        SCOPED_TRACE(c.spelled);
        auto render = [&](const std::string& text, bool withItem) {
            ParaNode* para = makeShapedPara(text, shape, paraShape);
            initParaRing(para);
            setDocRing(para);
            g_editState.cursorPara = para;
            g_editState.cursorIndex = 0;
            g_editState.cursorLine = 0;
            if (withItem) {
                OutlineCodeRec item;
                item.kind = kOutlineItem;
                item.style = static_cast<uint8_t>(c.style);
                item.level = static_cast<uint8_t>(c.level);
                writeOutlineCode(item, insertCode(para, 0, kCodeOutline));
            }
            renumberDoc();
            layoutWholeDoc();
            return renderView();
        };
        const PixelImage spelled = render(c.spelled, false);
        const PixelImage labelled = render(std::string(c.spelled).substr(std::string(c.spelled).find("끝")), true);
        EXPECT_EQ(changedArea(spelled, labelled).w, 0) << "the labelled line differs from the spelled one";
        EXPECT_GT(changedArea(render("", false), spelled).w, 0) << "the line shows something";
    }
}

// The glyph puts that reach the driver, and which laid-out line of the main text each falls on.
struct GlyphRecorder {
    static inline std::vector<int> rows; // the y of each 1-bit image put, screen pixels
    static inline int (*realPutBits)(void*, const DrawState*, const uint8_t*, int, int, int, int) = nullptr;

    static void install() {
        rows.clear();
        realPutBits = g_graphics.video.vdPutBits;
        g_graphics.video.vdPutBits = [](void* ctx, const DrawState* st, const uint8_t* bits, int x, int y, int w,
                                        int h) {
            rows.push_back(st->originY + y + h / 2);
            return realPutBits(ctx, st, bits, x, y, w, h);
        };
    }
};

using LineId = std::pair<int, int>; // paragraph number, line

class RepaintKindTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        buildFixtureDoc();
        renderView();
        GlyphRecorder::install();
    }

    // The main-text lines of the first page whose band holds a glyph put since the recorder was
    // cleared.
    std::set<LineId> drawnLines() {
        std::set<LineId> lines;
        const int units = g_graphics.unitsPerPixel;
        for (int row : GlyphRecorder::rows)
            for (const auto& [id, span] : lineSpans())
                if (row * units >= span.first && row * units < span.second)
                    lines.insert(id);
        GlyphRecorder::rows.clear();
        return lines;
    }

    // Every main-text line on the first page with its vertical span in view units.
    std::map<LineId, std::pair<int, int>> lineSpans() {
        std::map<LineId, std::pair<int, int>> spans;
        const ColumnRec& column = getPageTable()[0].columns[0];
        ParaNode* para = column.firstPara;
        int line = column.firstLine;
        while (para) {
            const int top = g_pageGeom.textTop + getLineRec(para, line)->y;
            spans[{para->number, line}] = {top, top + getLineHeight(para, line)};
            if (para == column.lastPara && line == column.lastLine)
                break;
            if (++line >= para->lineCount) {
                line = 0;
                para = para->next->number ? para->next : nullptr;
            }
        }
        return spans;
    }

    std::set<LineId> linesFrom(LineId first, LineId last) {
        std::set<LineId> lines;
        for (const auto& [id, span] : lineSpans())
            if (id >= first && id <= last)
                lines.insert(id);
        return lines;
    }
};

TEST_F(RepaintKindTest, EachKindDrawsExactlyItsLines) {
    ParaNode* first = paraAt(0);
    ASSERT_GE(first->lineCount, 3);
    const LineId end{g_editState.curText->prev->number, g_editState.curText->prev->lineCount - 1};
    struct Case {
        int kind;
        int para;
        int line;
        std::set<LineId> expected;
    };
    const std::vector<Case> cases = {
        {kRepaintFromLine, 0, 1, {{0, 1}}},
        {kRepaintFromPara, 0, 1, linesFrom({0, 1}, {0, first->lineCount - 1})},
        {kRepaintFromPara, 1, 0, linesFrom({1, 0}, {1, paraAt(1)->lineCount - 1})},
        {kRepaintPending, 1, 0, linesFrom({1, 0}, end)},
    };
    for (const Case& c : cases) {
        invalidateView(c.kind, paraAt(c.para), c.line);
        repaintView(false);
        EXPECT_EQ(drawnLines(), c.expected) << "kind " << c.kind << " at " << c.para << ":" << c.line;
        EXPECT_FALSE(isRepaintPending());
    }
}

TEST_F(RepaintKindTest, MarksInTwoParagraphsRepaintFromTheEarlierToTheBottom) {
    const LineId end{g_editState.curText->prev->number, g_editState.curText->prev->lineCount - 1};
    invalidateView(kRepaintFromLine, paraAt(2), 0);
    invalidateView(kRepaintFromLine, paraAt(0), 2);
    repaintView(false);
    EXPECT_EQ(drawnLines(), linesFrom({0, 2}, end));
}

TEST_F(RepaintKindTest, AWaitingKeyInterruptsAndTheNextRepaintGoesOn) {
    static int polls = 0;
    polls = 0;
    g_docUiHooks.keyWaiting = [] { return ++polls == 2; };
    invalidateView(kRepaintView, nullptr, 0);
    repaintView(true);
    const std::set<LineId> before = drawnLines();
    EXPECT_EQ(before, linesFrom({0, 0}, {0, 1}));
    EXPECT_TRUE(isRepaintPending());
    g_docUiHooks.keyWaiting = nullptr;
    repaintView(true);
    const std::set<LineId> after = drawnLines();
    EXPECT_FALSE(isRepaintPending());
    EXPECT_EQ(*after.begin(), (LineId{0, 2}));
    std::set<LineId> all = before;
    all.insert(after.begin(), after.end());
    EXPECT_EQ(all.size(), lineSpans().size());
}

TEST_F(RepaintKindTest, AScrollStripRepaintsOnlyTheStrip) {
    ui->screen.clear(2);
    const PixelImage marked = ui->screen.image();
    invalidateView(kRepaintStripBottom, nullptr, 16);
    for (int y = 0; y < kViewHeight - 16 - 2; ++y)
        for (int x = 0; x < kViewWidth; ++x)
            ASSERT_EQ(ui->screen.image().at(x, y), marked.at(x, y)) << x << "," << y;
    int changed = 0;
    for (int y = kViewHeight - 16; y < kViewHeight; ++y)
        for (int x = 0; x < kViewWidth; ++x)
            changed += ui->screen.image().at(x, y) != marked.at(x, y);
    EXPECT_GT(changed, kViewWidth * 16 / 2);
}

TEST_F(RepaintKindTest, AMarkBelowTheViewDrawsNothingAndClearsThePending) {
    g_docView.height = 40; // the view ends above the last paragraph
    const PixelImage before = ui->screen.image();
    invalidateView(kRepaintFromLine, g_editState.curText->prev, 0);
    repaintView(false);
    EXPECT_TRUE(drawnLines().empty());
    EXPECT_FALSE(isRepaintPending());
    EXPECT_EQ(describeDifference(before, ui->screen.image()), "");
}

TEST_F(RepaintKindTest, NothingIsMarkedWhileNoViewIsKept) {
    g_docView.shown = false;
    invalidateView(kRepaintView, nullptr, 0);
    EXPECT_FALSE(isRepaintPending());
}

} // namespace
} // namespace qel::test
