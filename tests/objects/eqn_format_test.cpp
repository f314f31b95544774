// Formatting equation boxes in the document: the box's content size and baseline from its script,
// the line heights of a paragraph holding an inline equation, an equation shown as a paragraph,
// and a broken script leaving the stored size alone.
#include "core/bridge/editor_services.h"
#include "core/para_edit.h"
#include "objects/eqn_format.h"
#include "objects/object_services.h"
#include "objects/table_cells.h"
#include "tests/objects/table_fixture.h"

#include <algorithm>

namespace qel::test {
namespace {

class EqnFormatTest : public TableTest {
protected:
    // An equation box with the script, placed as a character at the cursor of a one-paragraph
    // document "ab"; the layout is done again.
    BoxObj* insertEquation(const std::string& script) {
        setDocParas({"ab"});
        g_editState.cursorIndex = 1;
        const int32_t widths[] = {1000};
        BoxObj* box = insTableByWidths(1, 1, widths);
        EXPECT_NE(box, nullptr);
        if (!box)
            return nullptr;
        box->boxKind = kBoxEquation;
        setScript(box, script);
        return box;
    }

    // The paragraph holding the box code (a box stands in a paragraph of its own) and the code.
    ParaNode* findBoxPara(const TextCode** code) {
        ParaNode* para = g_editState.curText;
        do {
            for (int i = 0; i < para->length; i += getCodeLength(paraText(para)[i])) {
                if (paraText(para)[i] == kCodeBox) {
                    *code = paraText(para) + i;
                    return para;
                }
            }
            para = para->next;
        } while (para != g_editState.curText);
        return nullptr;
    }

    void setScript(BoxObj* box, const std::string& script) {
        ParaNode* ring = box->cells[0].text;
        Units units = unitsOf(script);
        ASSERT_TRUE(replaceParaText(ring, 0, ring->length - 1, units.data(), static_cast<int>(units.size())));
        refreshEquationSize(box);
        relayoutAll();
    }
};

TEST_F(EqnFormatTest, TheScriptGivesTheBoxItsHeightAndBaseline) {
    // Base size 250 units. "x": ascent 100 %, descent 0; "x over y": the numerator's top 155 %
    // up, the denominator's bottom 59 % down; "x^2": the script raised half a size, 64 % high.
    // Height = ascent - descent + 20 %.
    struct Case {
        const char* script;
        int height, baseline;
    };
    for (const Case& c : {Case{"x", 300, 250}, Case{"x over y", 585, 388}, Case{"x^2", 335, 285}}) {
        BoxObj* box = insertEquation(c.script);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->contentHeight, c.height) << c.script;
        EXPECT_EQ(box->baseline, c.baseline) << c.script;
        EXPECT_GT(box->contentWidth, 0) << c.script;
        EXPECT_EQ(box->outerHeight, box->contentHeight + frameMarginsV(*box)) << c.script;
    }
    // Two letters are wider than one.
    BoxObj* one = insertEquation("x");
    const int oneWidth = one->contentWidth;
    BoxObj* two = insertEquation("xy");
    EXPECT_GT(two->contentWidth, oneWidth);
}

TEST_F(EqnFormatTest, ABrokenScriptKeepsTheStoredSize) {
    BoxObj* box = insertEquation("x over y");
    ASSERT_NE(box, nullptr);
    const int width = box->contentWidth, height = box->contentHeight, baseline = box->baseline;
    for (const char* broken : {"{x over y", "x over", "left", "scale x"}) {
        setScript(box, broken);
        EXPECT_NE(formatEqnObj(box, nullptr), 0) << broken;
        EXPECT_EQ(box->contentWidth, width) << broken;
        EXPECT_EQ(box->contentHeight, height) << broken;
        EXPECT_EQ(box->baseline, baseline) << broken;
    }
}

TEST_F(EqnFormatTest, ALineWithAnInlineEquationTakesItsAscentAndDescent) {
    BoxObj* box = insertEquation("x over y");
    ASSERT_NE(box, nullptr);
    const TextCode* code = nullptr;
    ParaNode* para = findBoxPara(&code);
    ASSERT_NE(para, nullptr);
    int above = 0, below = 0;
    ASSERT_TRUE(getInlineEqnMetrics(code, &above, &below));
    EXPECT_EQ(above, 388 + box->outerMargins[kFrameTop] + box->innerMargins[kFrameTop]);
    EXPECT_EQ(above + below, box->outerHeight);
    // The letters rise 85 % of 250 and reach 15 % below; the equation is taller both ways.
    int ascent = 0, height = 0;
    measureRunHeight(para, paraText(para), para->length, &ascent, &height);
    EXPECT_EQ(ascent, std::max(above, 212));
    EXPECT_EQ(height, ascent + std::max(below, 38));
    EXPECT_EQ(getLineRec(para, 0)->tallest, height);

    // Letters alone keep the 85/15 split.
    ParaNode* letters = paraAt(0);
    ASSERT_NE(letters, para);
    measureRunHeight(letters, paraText(letters), 1, &ascent, &height);
    EXPECT_EQ(ascent, 212);
    EXPECT_EQ(height, 250);

    // Other anchors and other boxes have no inline metrics.
    box->anchorKind = kAnchorPara;
    EXPECT_FALSE(getInlineEqnMetrics(code, &above, &below));
    box->anchorKind = kAnchorChar;
    box->boxKind = kBoxTable;
    EXPECT_FALSE(getInlineEqnMetrics(code, &above, &below));
    box->boxKind = kBoxEquation;
    EXPECT_FALSE(getInlineEqnMetrics(paraText(letters), &above, &below));
}

TEST_F(EqnFormatTest, AnEquationShownAsAParagraphKeepsItsWidth) {
    BoxObj* box = insertEquation("x over y");
    ASSERT_NE(box, nullptr);
    box->flags |= kFrameFitToLine;
    box->contentWidth = 1700;
    setScript(box, "x over y + z");
    EXPECT_EQ(box->contentWidth, 1700);
    EXPECT_EQ(box->contentHeight, 585);
    EXPECT_EQ(box->baseline, 388);
    // Such an equation is not an inline character: the line counts it by its height.
    const TextCode* code = nullptr;
    ASSERT_NE(findBoxPara(&code), nullptr);
    int above = 0, below = 0;
    EXPECT_FALSE(getInlineEqnMetrics(code, &above, &below));
}

} // namespace
} // namespace qel::test
